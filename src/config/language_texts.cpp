#include "config/language_texts.h"

#include <mutex>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/global_state.h"
#include "base/user_folders.h"
#include "base/wide_format.h"
#include "base/write_log.h"
#include "config/builtin_english_texts.h"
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

// Language.ini as the program sees it: the shipped file in the program
// folder, under the user's own Language.ini, which holds only what the
// program rewrote where the program folder could not be written. A key of
// the user's file wins; every other key (new languages of a newer
// installation included) comes from the shipped file.
class LanguageChoices {
public:
    LanguageChoices()
        : shipped_(dataPath(kLanguageIni)),
          shippedFile_(ProfileFile::load(shipped_)),
          userFile_(ProfileFile::load(userLanguageIni())) {}

    std::u16string get(std::u16string_view section, std::u16string_view key, std::size_t maxChars) const {
        const ProfileFile& file = userFile_.find(section, key) ? userFile_ : shippedFile_;
        return file.getString(section, key, u"", maxChars);
    }

    // Where the choice is kept: the user's file once it holds it, else the
    // shipped file, else (a read-only program folder) a new user's file.
    void set(std::u16string_view section, std::u16string_view key, std::u16string_view value) const {
        const std::filesystem::path user = userLanguageIni();
        if (userFile_.find(section, key)) {
            writeProfileString(user, section, key, value);
            return;
        }
        if (writeProfileString(shipped_, section, key, value) || user.empty()) return;
        if (makeUserFolder(user.parent_path())) writeProfileString(user, section, key, value);
    }

private:
    std::filesystem::path shipped_;
    ProfileFile shippedFile_;
    ProfileFile userFile_;
};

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

// The file's texts, or why they cannot be used: a file the program cannot
// read, or one without a [dynamic] section of texts (empty, cut short before
// it, or not a language file at all).
std::optional<ProfileFile> readLanguageFile(const std::filesystem::path& file, std::u16string& why) {
    std::string bytes;
    switch (readWholeFile(file, bytes, kMaxLanguageFileBytes)) {
    case FileReadStatus::Ok: break;
    case FileReadStatus::Missing: why = u"it is missing"; return std::nullopt;
    case FileReadStatus::CannotOpen: why = u"it cannot be opened or is not a regular file"; return std::nullopt;
    case FileReadStatus::ReadFailed: why = u"reading it failed"; return std::nullopt;
    case FileReadStatus::TooLarge: why = u"it is larger than 4 MB"; return std::nullopt;
    }
    if (bytes.empty()) {
        why = u"it is empty";
        return std::nullopt;
    }
    ProfileFile texts = ProfileFile::fromBytes(std::move(bytes));
    if (texts.hasEntries(u"dynamic")) return texts;
    why = u"it holds no [dynamic] texts (damaged?)";
    return std::nullopt;
}

}  // namespace

std::filesystem::path userLanguageIni() {
    const std::filesystem::path folder = userConfigFolder();
    return folder.empty() ? folder : folder / "Language.ini";
}

void ChooseLanguage() {
    const LanguageChoices ini;
    const std::u16string recorded = ini.get(u"Language", u"default", kLanguageTextChars);
    const uint16_t langId = platform().systemInfo->defaultLangId();
    const std::u16string code = formatWideArgs(u"%04x", langId);

    // Equal or not, the section read is the one named by the code; only a
    // change is written back.
    std::u16string language = ini.get(code, u"Language", kLanguageNameChars);
    std::u16string manual = ini.get(code, u"UserMenual", kLanguageNameChars);
    if (recorded != code) ini.set(u"Language", u"default", code);
    if (language.empty()) {
        language = ini.get(kFallbackSection, u"Language", kLanguageNameChars);
        manual = ini.get(kFallbackSection, u"UserMenual", kLanguageNameChars);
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
        std::u16string why;
        if (std::optional<ProfileFile> texts = readLanguageFile(file, why)) {
            cache.texts = std::move(*texts);
        } else {
            // A window without a word helps nobody: English it is, said once
            // for this file as it stands.
            WriteLog(u"Language file %s: %s; using the built-in English texts", file.u16string(), why);
            cache.texts = ProfileFile::fromBytes(kBuiltInEnglishTexts);
        }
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

}  // namespace nelvo
