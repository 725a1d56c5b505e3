// The language choice, text lookups, control captions, the tooltips, and the
// shipped language files against every key the program looks up.
#include "config/language_texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "base/global_state.h"
#include "base/wide_format.h"
#include "base/wide_text.h"
#include "config/builtin_english_texts.h"
#include "config/define_table.h"
#include "config/profile_file.h"
#include "platform/ports/platform.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"
#include "support/file_bytes.h"
#include "ui/dialog_layout.h"
#include "ui/main_window.h"
#include "ui/tooltips.h"
#include "ui/window_model.h"
#include "support/program_state.h"

namespace nelvo {
namespace {
using namespace test::files;

namespace fs = std::filesystem;

// A program folder with a Language folder as the current directory, a system
// language, and a fresh record.
class LanguageTextsTest : public ::testing::Test {
protected:
    // The platform must be in place before a test calls ChooseLanguage, which takes the system's
    // language code from it. The two folders are made here because write() creates files but no
    // folders.
    void SetUp() override {
        test::resetGlobalState();
        platform_.systemInfo = &system_;
        setPlatform(&platform_);
        fs::create_directory(folder_ / "Language");
        fs::create_directory(folder_ / "Setting");
        // The user's own Language.ini lies in the test's folder, never the real home.
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) previousConfig_ = config;
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }
    void TearDown() override {
        if (previousConfig_) ::setenv("XDG_CONFIG_HOME", previousConfig_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        // platform_ is a member and is destroyed after TearDown, so the global pointer to it is
        // withdrawn while the object still exists.
        setPlatform(nullptr);
        test::resetGlobalState();
        loadDefineTable();  // leaves the program's table empty for other tests
    }
    // Replaces the whole file with exactly these bytes. The stream is a temporary, closed at the
    // end of the statement, so the content is on disk before the next call reads it.
    void write(const fs::path& relative, const std::string& bytes) {
        std::ofstream(folder_ / relative, std::ios::binary) << bytes;
    }
    fs::path languageIni() const { return folder_ / "Language" / "Language.ini"; }
    // Reads the program folder's file, not the user's own. The fallback "<missing>" tells an
    // absent key from an empty value.
    std::u16string recordedDefault() const {
        return getProfileString(languageIni(), u"Language", u"default", u"<missing>", 255);
    }
    std::u16string languageName() const { return globalState.LanguageName; }
    std::u16string manualName() const { return globalState.UserManualName; }

    test::FakeSystemInfo system_;
    Platform platform_;
    test::TempFolder temp_{"language", test::TempFolder::Enter::Yes};
    // Refers into temp_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const fs::path& folder_ = temp_.path();
    // Empty when the variable was not set, so that TearDown removes it again instead of leaving it
    // set to an empty string.
    std::optional<std::string> previousConfig_;
};

// The sections differ on purpose: 0409 has a path with a backslash, 0416 one with a slash, and
// 0404 names a manual but no language file. The recorded code is 0409, so a test with another
// system language sees it rewritten.
constexpr char kLanguageIni[] =
    "[Language]\r\ndefault=0409\r\n"
    "[0409]\r\nLanguage=Language\\English\r\nUserMenual=Nelvo User Manual.pdf\r\n"
    "[0416]\r\nLanguage=Language/Portuguese\r\nUserMenual=Nelvo User Manual_PT.pdf\r\n"
    "[0404]\r\nUserMenual=Manual_TW.pdf\r\n";

TEST_F(LanguageTextsTest, ANewSystemLanguageIsChosenAndRecordedOnce) {
    write("Language/Language.ini", kLanguageIni);
    // 0x0416 becomes the text "0416", which differs from the recorded "0409": the code is written
    // to the file, and both names come from section [0416].
    system_.langId = 0x0416;
    ChooseLanguage();
    EXPECT_EQ(languageName(), u"Language/Portuguese");
    EXPECT_EQ(manualName(), u"Nelvo User Manual_PT.pdf");
    EXPECT_EQ(recordedDefault(), u"0416");

    // The second start finds the code recorded and writes nothing.
    const std::string before = readBytes(languageIni());
    // The time is checked besides the bytes because writing the same code again would leave the
    // bytes equal.
    const auto stamp = fs::last_write_time(languageIni());
    // Clears the names of the first run, so the ones checked below must have been read by the
    // second.
    test::resetGlobalState();
    ChooseLanguage();
    EXPECT_EQ(languageName(), u"Language/Portuguese");
    EXPECT_EQ(manualName(), u"Nelvo User Manual_PT.pdf");
    EXPECT_EQ(readBytes(languageIni()), before);
    EXPECT_EQ(fs::last_write_time(languageIni()), stamp);
}

TEST_F(LanguageTextsTest, TheRecordedCodeIsComparedExactly) {
    // "0409" is recorded; the system's 0x0409 is the same code: nothing written.
    write("Language/Language.ini", kLanguageIni);
    const std::string before = readBytes(languageIni());
    ChooseLanguage();
    EXPECT_EQ(languageName(), u"Language\\English");
    EXPECT_EQ(readBytes(languageIni()), before);

    // An upper-case hexadecimal code differs from the lower-case one and is rewritten.
    write("Language/Language.ini", "[Language]\r\ndefault=0C0A\r\n[0c0a]\r\nLanguage=Spanish\r\n");
    // The code is compared as text in four lower-case hexadecimal digits. 0x0C0A gives "0c0a",
    // which is not the recorded "0C0A" although the number is the same. For 0409 the case of
    // letters plays no part.
    system_.langId = 0x0C0A;
    ChooseLanguage();
    EXPECT_EQ(recordedDefault(), u"0c0a");
    EXPECT_EQ(languageName(), u"Spanish");
}

TEST_F(LanguageTextsTest, AMissingDefaultKeyIsWrittenWithTheSectionLeftAsItWas) {
    write("Language/Language.ini", "[Language]\r\n[0416]\r\nLanguage=Portuguese\r\nUserMenual=PT.pdf\r\n");
    system_.langId = 0x0416;
    ChooseLanguage();
    // The key goes into the [Language] section that is already there. The two names read next show
    // that section [0416] behind it survived the insertion.
    EXPECT_EQ(recordedDefault(), u"0416");
    EXPECT_EQ(languageName(), u"Portuguese");
    EXPECT_EQ(manualName(), u"PT.pdf");
}

TEST_F(LanguageTextsTest, WithoutALanguageFileNameBothValuesComeFrom0409) {
    write("Language/Language.ini", kLanguageIni);
    // The pair is taken whole from [0409] when the code's own section gives no language file. For
    // 0x0404 this means that Manual_TW.pdf is passed over, so the manual does not differ in
    // language from the texts.
    const struct {
        const char* what;
        uint16_t langId;
    } cases[] = {
        {"a section without Language (its UserMenual is not kept)", 0x0404},
        {"no section for the code", 0x0411},
    };
    for (const auto& c : cases) {
        system_.langId = c.langId;
        ChooseLanguage();
        EXPECT_EQ(languageName(), u"Language\\English") << c.what;
        EXPECT_EQ(manualName(), u"Nelvo User Manual.pdf") << c.what;
        // The system's own code is recorded although the names come from 0409: 0x0411 leaves
        // "0411" in the file. The next start then finds its code unchanged.
        EXPECT_EQ(recordedDefault(), formatWideArgs(u"%04x", c.langId)) << c.what;
    }
}

TEST_F(LanguageTextsTest, WithoutLanguageIniTheBuiltInEnglishTextsAreShown) {
    // A leftover character: ChooseLanguage must clear the name when it finds none, not leave the
    // old one standing.
    globalState.LanguageName[0] = u'X';
    ChooseLanguage();
    EXPECT_EQ(languageName(), u"");
    EXPECT_EQ(manualName(), u"");
    EXPECT_EQ(GetLanguageText(u"Show"), u"Open Nelvo");
    // A usable English.ini changes nothing, since without Language.ini no name points to it. Its
    // text "Show" differs from the built-in "Open Nelvo", so the result tells which source was
    // used.
    write("Language/English.ini", "[dynamic]\r\nShow=Show\r\n");
    EXPECT_EQ(GetLanguageText(u"Show"), u"Open Nelvo") << "the bare extension names no language file";
}

// A language file that cannot be used gives the built-in English texts, and
// the log says which file and why, once for the file as it stands.
TEST_F(LanguageTextsTest, AnUnusableLanguageFileGivesTheBuiltInEnglishTextsAndSaysWhy) {
    write("Language/Language.ini", kLanguageIni);
    ChooseLanguage();
    // Two cases hold a Show entry that must not be used: one has it in the wrong section, the
    // other ahead of the padding that pushes the file past the cap. The second shows that a file
    // too large is refused as a whole and not read up to the limit.
    const struct {
        const char* what;
        std::string bytes;  // empty with `missing`
        bool missing;
        const char* said;
    } cases[] = {
        {"empty", "", false, "English.ini: it is empty; using the built-in English texts"},
        {"no texts", "[other]\r\nShow=x\r\n[dynamic]\r\n; cut here", false,
         "English.ini: it holds no [dynamic] texts (damaged?); using the built-in English texts"},
        {"past the cap", "[dynamic]\r\nShow=Huge\r\n;" + std::string(kMaxLanguageFileBytes, 'x'), false,
         "English.ini: it is larger than 4 MB; using the built-in English texts"},
        {"missing", "", true, "English.ini: it is missing; using the built-in English texts"},
    };
    for (const auto& c : cases) {
        // A fresh log for each case, so that a message found in it was caused by this case. The
        // language file goes too, which the "missing" case relies on.
        fs::remove(folder_ / "tamber.log");
        fs::remove(folder_ / "Language" / "English.ini");
        if (!c.missing) write("Language/English.ini", c.bytes);
        EXPECT_EQ(GetLanguageText(u"Show"), u"Open Nelvo") << c.what;
        // A second lookup in the same unusable file: it must give a built-in text again without
        // adding another message to the log.
        EXPECT_EQ(GetLanguageText(u"IDC_BUTTON_Apply"), u"Apply") << c.what;
        std::ifstream in(folder_ / "tamber.log", std::ios::binary);
        const std::string log(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(log.find(c.said), std::string::npos) << c.what << ": " << log;
        // The first and the last place of the message are the same only if it occurs once.
        EXPECT_EQ(log.find(c.said), log.rfind(c.said)) << c.what << ": said once";
    }
}

// The built-in texts are the shipped English file's.
TEST(BuiltInEnglishTexts, AreTheShippedEnglishFilesTexts) {
    const ProfileFile shipped = ProfileFile::load(fs::path(NELVO_SOURCE_DIR) / "data" / "Language" / "English.ini");
    ASSERT_TRUE(shipped.exists());
    const ProfileFile builtIn = ProfileFile::fromBytes(kBuiltInEnglishTexts);
    // The built-in texts are walked as lines to get at their keys, while the values on both sides
    // come from the ProfileFile lookup, so both are parsed by the same rules.
    std::istringstream lines(kBuiltInEnglishTexts);
    int keys = 0;
    for (std::string line; std::getline(lines, line);) {
        // The first '=' ends the key. Lines without one, such as the section header, hold no text
        // to compare.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::u16string key = fromUtf8(line.substr(0, eq));
        EXPECT_EQ(builtIn.find(u"dynamic", key), shipped.find(u"dynamic", key)) << line;
        ++keys;
    }
    // The loop above knows just the keys that the built-in texts hold; this one starts from the
    // keys the program looks up, so one that the shipped file has and the built-in texts lack is
    // found as well. A key missing on both sides compares equal here; the test of the shipped
    // files looks for that.
    for (const LanguageKeyUse& use : kLanguageKeysUsed)
        EXPECT_EQ(builtIn.find(u"dynamic", use.key), shipped.find(u"dynamic", use.key)) << toUtf8(use.key);
    // Guards against a loop that passes because it found hardly anything to compare.
    EXPECT_GT(keys, 100);
}

TEST_F(LanguageTextsTest, NamesAreCutAt127Characters) {
    // Longer than the 127 characters that are kept. The file also has no [Language] section, and
    // the names are still read.
    const std::string longName(200, 'n');
    write("Language/Language.ini", "[0409]\r\nLanguage=" + longName + "\r\nUserMenual=" + longName + "\r\n");
    ChooseLanguage();
    EXPECT_EQ(languageName(), std::u16string(127, u'n'));
    EXPECT_EQ(manualName(), std::u16string(127, u'n'));
}

TEST_F(LanguageTextsTest, TextsComeFromTheDynamicSectionOfTheChosenFile) {
    write("Language/Language.ini", kLanguageIni);
    // The Show in [other] stands first, so a lookup that ignored sections would return "wrong
    // section". The 300 characters of Long exceed the 255 that a lookup returns.
    write("Language/English.ini",
          "[other]\r\nShow=wrong section\r\n"
          "[dynamic]\r\nShow=Show\r\nIDC_BUTTON_default=Default\r\nLVDS_10=Panel (T)\r\n"
          "brightnessLevel=level %d\r\nEmpty=\r\nLong=" + std::string(300, 'l') + "\r\n");
    // Stored as UTF-16 with a byte-order mark, while English.ini holds single bytes, so both
    // encodings pass through the same lookup.
    write("Language/Portuguese.ini", utf16leWithBom(u"[dynamic]\r\nShow=Mostrar\r\nQuit=Sair ção\r\n"));
    ChooseLanguage();
    const struct {
        const char16_t* key;
        std::u16string expected;
    } english[] = {
        {u"Show", u"Show"},
        {u"IDC_BUTTON_default ", u"Default"},  // the key's trailing blank
        {u"LVDS_10 ", u"Panel (T)"},
        {u"brightnessLevel", u"level %d"},
        {u"Empty", u""},
        {u"Missing", u""},
        {u"Long", std::u16string(255, u'l')},
    };
    // An empty value and an absent key both give an empty text, so a caller cannot tell them apart
    // by the result.
    for (const auto& c : english) EXPECT_EQ(GetLanguageText(c.key), c.expected) << toUtf8(c.key);

    system_.langId = 0x0416;  // a path with '/' and a UTF-16 text file
    // English texts have been looked up by now. After the second choice the lookups must follow
    // the new name and not go on with the texts parsed before.
    ChooseLanguage();
    EXPECT_EQ(GetLanguageText(u"Show"), u"Mostrar");
    EXPECT_EQ(GetLanguageText(u"Quit"), u"Sair ção");
    EXPECT_EQ(languageTextFile(), folder_ / "Language" / "Portuguese.ini");
}

// An installed, read-only program folder keeps the recorded language in the
// user's own Language.ini: once that holds a key, the key is read and written
// there; everything else still comes from the shipped file.
TEST_F(LanguageTextsTest, TheUsersLanguageIniWinsForTheKeysItHolds) {
    write("Language/Language.ini", kLanguageIni);
    write("Language/Portuguese.ini", "[dynamic]\r\nShow=Mostrar\r\n");
    // Both levels are made at once, since the config folder does not exist yet either.
    fs::create_directories(folder_ / "config" / "nelvo");
    // This file holds the recorded code and a manual for 0416, but no Language key there. The
    // choice is made key by key: the code is rewritten here, the manual comes from here, and the
    // language file name still comes from the shipped file.
    write("config/nelvo/Language.ini", "[Language]\r\ndefault=0409\r\n[0416]\r\nUserMenual=Meu manual.pdf\r\n");
    EXPECT_EQ(userLanguageIni(), folder_ / "config" / "nelvo" / "Language.ini");
    system_.langId = 0x0416;
    ChooseLanguage();
    EXPECT_EQ(getProfileString(userLanguageIni(), u"Language", u"default", u"", 255), u"0416");
    EXPECT_EQ(recordedDefault(), u"0409") << "the shipped file is left alone";
    EXPECT_EQ(languageName(), u"Language/Portuguese");
    EXPECT_EQ(manualName(), u"Meu manual.pdf");
    EXPECT_EQ(GetLanguageText(u"Show"), u"Mostrar");
}

// The file is parsed once and read again only when it changes; a file past
// the cap is no language file.
TEST_F(LanguageTextsTest, TheFileIsParsedOnceAndAgainOnlyWhenItChanges) {
    write("Language/Language.ini", kLanguageIni);
    write("Language/English.ini", "[dynamic]\r\nShow=Show\r\n");
    ChooseLanguage();
    EXPECT_EQ(GetLanguageText(u"Show"), u"Show");

    // Same size, same time, same file: the parsed texts stay.
    const fs::path file = folder_ / "Language" / "English.ini";
    // Kept so that it can be put back after the change below.
    const auto time = fs::last_write_time(file);
    {
        // Opening for reading and writing does not truncate, so a single byte changes and the size
        // stays. The section line takes 11 bytes and the key 4, which puts offset 15 on the '='.
        // With that overwritten, a new read would no longer find Show, so the answer "Show" must
        // come from the texts parsed earlier.
        std::fstream same(file, std::ios::in | std::ios::out | std::ios::binary);
        same.seekp(15);
        same << "W";
    }
    // Must come after the stream has closed, because writing moves the time; hence the inner
    // block.
    fs::last_write_time(file, time);
    EXPECT_EQ(GetLanguageText(u"Show"), u"Show") << "not read again";

    // "Display" is longer than "Show", so the size differs even if both writes fall into the same
    // tick of the file time.
    write("Language/English.ini", "[dynamic]\r\nShow=Display\r\n");
    EXPECT_EQ(GetLanguageText(u"Show"), u"Display") << "a changed file is read again";

    // The file was usable a moment ago. Neither the earlier "Display" nor the "Huge" ahead of the
    // padding may be returned now.
    write("Language/English.ini", "[dynamic]\r\nShow=Huge\r\n;" + std::string(kMaxLanguageFileBytes, 'x'));
    EXPECT_EQ(GetLanguageText(u"Show"), u"Open Nelvo") << "past the cap: the built-in texts";
}

TEST_F(LanguageTextsTest, CaptionsComeThroughTheFirstNameOfTheControlNumber) {
    write("Language/Language.ini", kLanguageIni);
    write("Language/English.ini", "[dynamic]\r\nIDC_CHECK_LCD=Power off the panel\r\nIDC_SECOND=second\r\n");
    write("Setting/define.ini",
          utf16leWithBom(u"#define IDC_CHECK_LCD 1036\r\n#define IDC_SECOND 1036\r\n#define IDC_NO_TEXT 1037\r\n"));
    loadDefineTable();
    ChooseLanguage();
    // The number leads to a name in the control-name table and the name to a text in [dynamic].
    // 1036 has two names there; the first one counts, so the caption is not "second".
    EXPECT_EQ(controlCaption(1036), std::optional<std::u16string>(u"Power off the panel"));
    EXPECT_EQ(controlCaption(1037), std::optional<std::u16string>(u"")) << "named, but the text is missing";
    EXPECT_EQ(controlCaption(1038), std::nullopt) << "not in the table: the control keeps its caption";
}

TEST_F(LanguageTextsTest, TooltipsHoldOneToolPerControlWithItsText) {
    write("Language/Language.ini", kLanguageIni);
    write("Language/English.ini",
          "[dynamic]\r\nPower Saving Mode.=Power saving\r\nLANoffItem=Network off\r\nLVDS_10=Panel (T)\r\n");
    ChooseLanguage();
    // The window model is shared by the whole test program, so its controls are reset here and
    // again at the end.
    test::resetWindowControls();
    createTooltips();
    const WindowSnapshot window = windowModel().snapshot();
    EXPECT_TRUE(window.tooltipControl().created);
    EXPECT_TRUE(window.tooltipControl().active);
    EXPECT_EQ(window.tooltipControl().maxTipWidth, 250);
    // A control whose text is missing from the file still gets its tool, with an empty text.
    // Several controls may share one text, as 1039, 1040 and 1044 do, and 1047 shows "Power
    // Source" although this file has no such entry.
    const std::vector<std::pair<int32_t, std::u16string>> expected = {
        {1000, u"Power saving"}, {1001, u""}, {1002, u""}, {1003, u""}, {1004, u""}, {1005, u""},
        {1036, u""}, {1037, u""}, {1038, u""}, {1039, u"Network off"}, {1040, u"Network off"},
        {1041, u""}, {1042, u"Panel (T)"}, {1044, u"Network off"}, {1046, u""}, {1047, u"Power Source"},
        {1048, u"Power saving"}};
    std::vector<std::pair<int32_t, std::u16string>> actual;
    // Collects each control that has a tool, so a tool too many fails the comparison just as a
    // missing one does.
    for (const ControlState& c : window.controls())
        if (c.hasTool) actual.emplace_back(c.id, c.toolText);
    EXPECT_EQ(actual, expected);

    EXPECT_TRUE(setToolText(1047, u"Power Source: AC"));
    // 1023 is not in the list above. The call reports failure and must not create a tool, which
    // the last check confirms.
    EXPECT_FALSE(setToolText(1023, u"no tool"));
    EXPECT_EQ(windowModel().read(&ControlTable::toolText, 1047), u"Power Source: AC");
    EXPECT_FALSE(windowModel().read(&ControlTable::hasTool, 1023));
    test::resetWindowControls();
}

// The window's own texts once the language is chosen: the labels and check
// boxes named in the control-name table, Apply, Cancel and Default, and the
// version label.
TEST_F(LanguageTextsTest, WindowTextsComeFromTheChosenLanguage) {
    write("Language/Language.ini", kLanguageIni);
    system_.langId = 0x0416;
    write("Language/Portuguese.ini",
          utf16leWithBom(u"[dynamic]\r\nIDC_CHECK_LCD=Desligar a tela\r\nIDC_ROW=Brilho\r\n"
                  u"IDC_BUTTON_Apply=Aplicar\r\nIDC_BUTTON_Cancel=Cancelar\r\nIDC_BUTTON_default=Padr\u00e3o\r\n"));
    write("Setting/define.ini", utf16leWithBom(u"#define IDC_CHECK_LCD 1036\r\n#define IDC_ROW 1006\r\n"
                                        u"#define IDC_NO_TEXT 1037\r\n#define IDC_BUTTON_HighP 1002\r\n"));
    loadDefineTable();
    ChooseLanguage();
    test::resetWindowControls();
    // copy() writes no NUL at the end, so the text ends where it should because SetUp has reset
    // the record. The counts 6 and 5 are the lengths of the two texts.
    std::u16string(u"NV12-A").copy(globalState.versionSeries, 6);
    std::u16string(u"1.0.0").copy(globalState.PWMversion, 5);
    // Captions need both the control-name table and the chosen language, so this comes after
    // loadDefineTable and ChooseLanguage. The calls write to the window model, from which the
    // snapshot is then taken.
    applyControlCaptions();
    setCommitButtonCaptions();
    setVersionLabel();

    const WindowSnapshot window = windowModel().snapshot();
    EXPECT_EQ(window.text(1036), u"Desligar a tela");
    EXPECT_EQ(window.text(1006), u"Brilho");
    EXPECT_EQ(window.text(1037), u"") << "named, but the language file lacks it";
    // 1038 is not in the define.ini written above, so it keeps the caption of the dialog
    // description. 1037 is named there and ends up empty instead.
    EXPECT_EQ(window.text(1038), findDialogControl(1038)->resourceText) << "not named: the resource caption";
    EXPECT_EQ(window.text(1050), u"Aplicar");
    EXPECT_EQ(window.text(1051), u"Cancelar");
    EXPECT_EQ(window.text(1052), u"Padr\u00e3o");
    // The label joins versionSeries and PWMversion with a blank and a comma between them.
    EXPECT_EQ(window.text(1061), u"NV12-A ,1.0.0");
    test::resetWindowControls();
}

// ---------------------------------------------------------------------------
// The shipped language files.

// The printf conversions of a format text, each as '%' and its letter ("%d%s").
std::u16string conversionsOf(std::u16string_view text) {
    // Collects the conversions in the order in which they stand, because that is the order in
    // which a caller passes its arguments. "%s\n %2d" gives "%s%d".
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        // j runs over flags, width, precision and the length letters l and h, so that "%02d" and
        // "%ld" both count as "%d".
        size_t j = i + 1;
        while (j < text.size() && std::u16string_view(u"-0#+ 0123456789.lh").find(text[j]) != std::u16string_view::npos) ++j;
        // A '%' with no letter behind it up to the end of the text, as in "100%", adds nothing.
        if (j >= text.size()) break;
        if (text[j] != u'%') {
            out += u'%';
            // printf treats i and d alike, so a translation may use either one.
            out += text[j] == u'i' ? u'd' : text[j];
        }
        // Goes on behind the conversion letter. For "%%" this steps over the second '%', which
        // would otherwise start a conversion of its own: "%%d" would wrongly give "%d".
        i = j;
    }
    return out;
}

TEST(LanguageKeysUsed, ConversionsOfTheCheckerMatchTheFormatter) {
    EXPECT_EQ(conversionsOf(u"Battery Charge :%d%%"), u"%d");
    EXPECT_EQ(conversionsOf(u"%s\\n %2d hour(s) %02d min(s)"), u"%s%d%d");
    EXPECT_EQ(conversionsOf(u"100%% full"), u"");
}

TEST(LanguageKeysUsed, EachKeyIsListedOnce) {
    std::set<std::u16string> seen;
    // insert() reports false for a key that is already in the set, which is how a repeated key is
    // found. The filled set then serves the check of the tooltip keys.
    for (const auto& use : kLanguageKeysUsed) EXPECT_TRUE(seen.insert(use.key).second) << toUtf8(use.key);
    for (const auto& tip : kTooltipKeys) {
        // An entry of the tooltip table may have a null key; it looks up no language text, so
        // there is nothing to be listed.
        if (tip.key) {
            EXPECT_TRUE(seen.count(tip.key)) << "tooltip key not listed: " << toUtf8(tip.key);
        }
    }
}

struct ShippedLanguage {
    std::string code;
    fs::path textFile;
};

// The language sections of Language.ini that name a text file.
std::vector<ShippedLanguage> shippedLanguages(const fs::path& dataFolder) {
    const fs::path ini = dataFolder / "Language" / "Language.ini";
    // The sections have to be found first, and getProfileString answers just for a section whose
    // name is known. So the raw text is searched for the headers here, and the values are then
    // read through getProfileString.
    const std::string bytes = readBytes(ini);
    std::u16string text;
    // FF FE is the byte-order mark of UTF-16LE. Without it the file is taken as UTF-8.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        // Starts behind the mark and leaves out an odd last byte. The low byte comes first: 2D 4E
        // gives U+4E2D. Without the casts to unsigned char, a byte from 80 up could be negative
        // and set the upper bits as well.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
    } else {
        text = fromUtf8(bytes);
    }
    std::vector<ShippedLanguage> out;
    std::istringstream lines(toUtf8(text));
    for (std::string line; std::getline(lines, line);) {
        // getline removes the line feed but leaves the carriage return, which would hide the
        // closing bracket from the test below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string section = line.substr(1, line.size() - 2);
            // This section holds the recorded code and is not a language.
            if (section == "Language") continue;
            const std::u16string name = getProfileString(ini, fromUtf8(section), u"Language", u"", 127);
            std::u16string path = name + u".ini";
            // A backslash is an ordinary character in a POSIX file name, so "Language\English.ini"
            // would name a single file and not one in a folder.
            for (char16_t& c : path) c = c == u'\\' ? u'/' : c;
            out.push_back({section, dataFolder / toUtf8(path)});
        }
    }
    return out;
}

// Controls whose caption comes from the language file and stays as it is:
// the row captions, "Battery Status :", "CPU Load :", the switch check box and
// the device check boxes.
constexpr int32_t kCaptionedControls[] = {1006, 1007, 1008, 1009, 1010, 1011, 1017, 1021, 1060,
                                          1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044};

TEST(ShippedLanguageFiles, HoldEveryKeyWithTheConversionsItsCallersPass) {
    const fs::path data = fs::path(NELVO_SOURCE_DIR) / "data";
    if (!fs::exists(data / "Language" / "Language.ini")) {
        GTEST_SKIP() << "data/Language/Language.ini is not in the tree yet";
    }
    const auto languages = shippedLanguages(data);
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(languages.empty()) << "Language.ini names no language file";
    const DefineTable controls = DefineTable::load(data / "Setting" / "define.ini");

    for (const auto& language : languages) {
        SCOPED_TRACE("[" + language.code + "] " + language.textFile.string());
        const ProfileFile file = ProfileFile::load(language.textFile);
        // Ends the whole test at the first file that cannot be read; the checks on single keys
        // below carry on after a failure.
        ASSERT_TRUE(file.exists());
        for (const auto& use : kLanguageKeysUsed) {
            const auto text = file.find(u"dynamic", use.key);
            if (!text) {
                // Recorded without stopping, so one run names all the missing keys of a file. The
                // continue keeps the checks below from using an empty result.
                ADD_FAILURE() << "missing key \"" << toUtf8(use.key) << "\"";
                continue;
            }
            // A lookup cuts a text that is too long, so a translation has to fit as a whole.
            EXPECT_LE(text->size(), kLanguageTextChars) << toUtf8(use.key);
            // The order counts as well: a translation that swaps "%s" and "%d" would hand the
            // formatter the wrong kind of argument. Keys listed without conversions are not
            // compared.
            if (*use.conversions != u'\0') {
                EXPECT_EQ(toUtf8(conversionsOf(*text)), toUtf8(use.conversions))
                    << "key \"" << toUtf8(use.key) << "\": " << toUtf8(*text);
            }
        }
        for (int32_t control : kCaptionedControls) {
            const std::u16string* name = controls.find(control);
            if (!name) continue;  // keeps the caption of the dialog description
            // Checks just that the key is there; an empty caption text is accepted.
            EXPECT_TRUE(file.find(u"dynamic", *name)) << "caption key \"" << toUtf8(*name) << "\" of control "
                                                      << control;
        }
    }
}

}  // namespace
}  // namespace nelvo
