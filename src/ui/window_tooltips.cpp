/*
 * Keeps the platform's tooltip port in step with the window model. Installing hands over the tools
 * once and records each rectangle in the UI state's tooltipRects; later syncs walk that record, so
 * a tool that was not installed is not moved. The power-source text goes to both the model and the
 * port.
 */
#include "ui/window_tooltips.h"

#include <array>
#include <map>

#include "base/wide_format.h"
#include "config/language_texts.h"
#include "platform/ports/platform.h"
#include "platform/ports/tooltips.h"
#include "ui/control_ids.h"
#include "ui/tooltips.h"
#include "ui/ui_state.h"

namespace nelvo {

namespace {

std::map<int, ToolRect>& portRects() { return uiState().tooltipRects; }

ToolRect toolRectOf(const ControlState* c) {
    if (!c || !c->windowVisible) return {};
    // Width and height become right and bottom edges: x 10 with width 30 gives a right edge of 40.
    return {c->rect.x, c->rect.y, c->rect.x + c->rect.width, c->rect.y + c->rect.height};
}

}  // namespace

void installWindowTooltips() {
    Tooltips* port = platform().tooltips;
    const WindowSnapshot controls = windowModel().snapshot();
    const TooltipControlState& control = controls.tooltipControl();
    if (!control.created) return;
    for (const ControlState& c : controls.controls()) {
        if (!c.hasTool) continue;
        const ToolRect rect = toolRectOf(&c);
        port->addTool(c.id, rect, c.toolText);
        portRects()[c.id] = rect;
    }
    port->activate(control.active);
}

void syncWindowTooltipRects(const WindowSnapshot& controls) {
    Tooltips* port = platform().tooltips;
    for (auto& [id, held] : portRects()) {
        const ToolRect rect = toolRectOf(controls.find(id));
        // The port is called just for a changed rectangle; held refers into the map, so storing it
        // below updates the record.
        if (rect == held) continue;
        port->setToolRect(id, rect);
        held = rect;
    }
}

std::u16string powerSourceTooltipText(std::u16string_view sourceKey) {
    const std::u16string format = GetLanguageText(u"pwrSource");
    const std::u16string source = GetLanguageText(sourceKey);
    const std::array<FormatArg, 1> args{FormatArg(std::u16string_view(source))};
    return formatWide(format, args, kLanguageTextChars);
}

void setPowerSourceTooltip(std::u16string_view sourceKey) {
    const std::u16string text = powerSourceTooltipText(sourceKey);
    setToolText(kPowerSourceIcon, text);
    platform().tooltips->updateText(kPowerSourceIcon, text);
}

}  // namespace nelvo
