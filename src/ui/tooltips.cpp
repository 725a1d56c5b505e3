/*
 * Looks up one text per entry of kTooltipKeys, then adds all the tools to the window model in a
 * single update. Texts and table are matched by index, so both loops have to run in the table's
 * order.
 */
#include "ui/tooltips.h"

#include <iterator>
#include <string>
#include <vector>

#include "config/language_texts.h"
#include "ui/window_model.h"

namespace nelvo {

void createTooltips() {
    // The texts are looked up before the model's lock: the lookup reads files.
    std::vector<std::u16string> texts;
    texts.reserve(std::size(kTooltipKeys));
    for (const TooltipKey& entry : kTooltipKeys)
        texts.push_back(entry.key ? GetLanguageText(entry.key) : std::u16string(entry.fixedText));

    windowModel().update([&texts](ControlTable& t) {
        t.setTooltipControl({.created = true, .active = true, .maxTipWidth = kTooltipMaxWidth});
        for (std::size_t i = 0; i < texts.size(); ++i) t.addTool(kTooltipKeys[i].control, std::move(texts[i]));
    });
}

bool setToolText(int32_t control, std::u16string_view text) {
    // The view becomes a string of its own before the model's update runs.
    return windowModel().update(&ControlTable::setToolText, control, std::u16string(text));
}

}  // namespace nelvo
