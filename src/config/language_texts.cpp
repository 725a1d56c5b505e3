#include "config/language_texts.h"

#include <mutex>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/global_state.h"
#include "base/wide_format.h"
#include "config/data_path.h"
#include "config/define_table.h"
#include "config/profile_file.h"
#include "platform/ports/platform.h"
#include "platform/ports/system_info.h"

namespace nelvo {

namespace {

constexpr char16_t kLanguageIni[] = u".\\Language\\Language.ini";
constexpr char16_t kFallbackSection[] = u"0409";

template <std::size_t N>
void storeText(char16_t (&buffer)[N], std::u16string_view text) {
    const std::size_t size = text.size() < N ? text.size() : N - 1;
    text.copy(buffer, size);
    buffer[size] = u'\0';
}

std::mutex tooltipMutex;
TooltipControl tooltips;

// The language file parsed once, and again only when it changes: a lookup
// costs a stat, not a read and a parse.
struct LanguageCache {
    std::mutex mutex;
    bool loaded = false;
    std::filesystem::path file;
    std::optional<FileStamp> stamp;
    ProfileFile texts;
};

LanguageCache& languageCache() {
    static LanguageCache cache;
    return cache;
}

}  // namespace

void ChooseLanguage() {
    const std::filesystem::path ini = dataPath(kLanguageIni);
    const std::u16string recorded = getProfileString(ini, u"Language", u"default", u"", kLanguageTextChars);
    SystemInfo* system = platform().systemInfo;
    const uint16_t langId = system ? system->defaultLangId() : 0;
    const std::u16string code = formatWideArgs(u"%04x", langId);

    // Equal or not, the section read is the one named by the code; only a
    // change is written back.
    std::u16string language = getProfileString(ini, code, u"Language", u"", kLanguageNameChars);
    std::u16string manual = getProfileString(ini, code, u"UserMenual", u"", kLanguageNameChars);
    if (recorded != code) writeProfileString(ini, u"Language", u"default", code);
    if (language.empty()) {
        language = getProfileString(ini, kFallbackSection, u"Language", u"", kLanguageNameChars);
        manual = getProfileString(ini, kFallbackSection, u"UserMenual", u"", kLanguageNameChars);
    }
    storeText(globalState.LanguageName, language);
    storeText(globalState.UserManualName, manual);
}

std::filesystem::path languageTextFile() {
    std::u16string name(globalState.LanguageName);
    name += u".ini";
    return dataPath(name);
}

std::u16string GetLanguageText(std::u16string_view key) {
    const std::filesystem::path file = languageTextFile();
    const std::optional<FileStamp> stamp = fileStamp(file);
    LanguageCache& cache = languageCache();
    std::lock_guard lock(cache.mutex);
    if (!cache.loaded || cache.file != file || cache.stamp != stamp) {
        std::string bytes;
        // A file past the cap is not a language file: every text is empty.
        const bool read = readWholeFile(file, bytes, kMaxLanguageFileBytes) == FileReadStatus::Ok;
        cache.texts = read ? ProfileFile::fromBytes(std::move(bytes)) : ProfileFile{};
        cache.file = file;
        cache.stamp = stamp;
        cache.loaded = true;
    }
    return cache.texts.getString(u"dynamic", key, u"", kLanguageTextChars);
}

std::optional<std::u16string> controlCaption(int32_t controlNumber) {
    const std::u16string* name = defineTable().find(controlNumber);
    if (!name) return std::nullopt;
    return GetLanguageText(*name);
}

void createTooltips() {
    // The texts are looked up before the lock: the lookup reads files.
    std::vector<Tooltip> tools;
    tools.reserve(std::size(kTooltipKeys));
    for (const TooltipKey& entry : kTooltipKeys) {
        tools.push_back({entry.control, entry.key ? GetLanguageText(entry.key) : std::u16string(entry.fixedText)});
    }
    std::lock_guard lock(tooltipMutex);
    tooltips.created = true;
    tooltips.active = true;
    tooltips.maxTipWidth = kTooltipMaxWidth;
    tooltips.tools = std::move(tools);
}

TooltipControl tooltipControl() {
    std::lock_guard lock(tooltipMutex);
    return tooltips;
}

bool setToolText(int32_t control, std::u16string_view text) {
    std::lock_guard lock(tooltipMutex);
    for (Tooltip& tool : tooltips.tools) {
        if (tool.control == control) {
            tool.text.assign(text);
            return true;
        }
    }
    return false;
}

}  // namespace nelvo
