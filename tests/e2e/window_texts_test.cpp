// The main window's texts on the running program come from the language file
// the system language chooses: the control captions, the Apply, Cancel and
// Default captions, the version label, the tooltips and the user manual.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "config/define_table.h"
#include "config/profile_file.h"
#include "control/ui_state_report.h"
#include "support/program_runner.h"
#include "ui/tooltips.h"

namespace nelvo::test {
namespace {

// The installed machine.ini with another system language.
std::string machineIniWithLanguage(const std::string& langId) {
    std::ifstream in(std::string(NELVO_PROGRAM_DIR) + "/machine.ini", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const size_t at = text.find("\nlang_id=");
    const size_t end = text.find('\n', at + 1);
    return text.substr(0, at) + "\nlang_id=" + langId + text.substr(end);
}

// The ui state line of one control ("1036 checkbox ..."), or empty.
std::string stateLine(const std::string& state, int control) {
    std::istringstream lines(state);
    const std::string prefix = std::to_string(control) + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// Labels whose text another feature writes after start-up (status figures,
// slider values, the version): their captions are replaced on purpose.
const std::set<int> kWrittenLater = {1014, 1016, 1017, 1019, 1022, 1029, 1030, 1031, 1032, 1033, 1034, 1061};

struct Language {
    const char* langId;
    const char16_t* section;  // of Language.ini
};

TEST(WindowTexts, EveryCaptionTooltipAndTheManualComeFromTheLanguageFile) {
    for (const Language& language : {Language{"0x0409", u"0409"}, Language{"0x0416", u"0416"}}) {
        SCOPED_TRACE(language.langId);
        ProgramRunner runner(machineIniWithLanguage(language.langId));
        const pid_t pid = runner.start();
        ASSERT_TRUE(runner.waitReady()) << runner.output();
        const CommandResult ui = runner.sim({"ui", "state"});
        EXPECT_EQ(runner.sim({"quit"}).exitCode, 0);
        EXPECT_EQ(runner.waitExit(pid), 0);
        ASSERT_EQ(ui.exitCode, 0) << ui.output;
        const std::string& state = ui.output;

        const std::filesystem::path folder = runner.programDir();
        const ProfileFile languages = ProfileFile::load(folder / "Language" / "Language.ini");
        std::u16string textFile = languages.getString(language.section, u"Language", u"", 255);
        for (char16_t& c : textFile)
            if (c == u'\\') c = u'/';
        const ProfileFile texts = ProfileFile::load(folder / (std::filesystem::path(textFile).string() + ".ini"));
        ASSERT_TRUE(texts.exists()) << std::filesystem::path(textFile).string();
        auto text = [&](std::u16string_view key) { return quotedText(texts.getString(u"dynamic", key, u"", 255)); };

        // Captions of the labels and check boxes, by their names in define.ini.
        const DefineTable names = DefineTable::load(folder / "Setting" / "define.ini");
        int captions = 0;
        for (int control = 1000; control <= 1061; ++control) {
            const std::string line = stateLine(state, control);
            if (!(has(line, " label ") || has(line, " checkbox ")) || kWrittenLater.contains(control)) continue;
            const std::u16string* name = names.find(control);
            ASSERT_NE(name, nullptr) << control;
            EXPECT_TRUE(has(line, " text=" + text(*name))) << line;
            ++captions;
        }
        EXPECT_GE(captions, 20);

        // Apply, Cancel and Default; the version from the options file and the script.
        EXPECT_TRUE(has(stateLine(state, 1050), "text=" + text(u"IDC_BUTTON_Apply"))) << state;
        EXPECT_TRUE(has(stateLine(state, 1051), "text=" + text(u"IDC_BUTTON_Cancel"))) << state;
        EXPECT_TRUE(has(stateLine(state, 1052), "text=" + text(u"IDC_BUTTON_default "))) << state;
        EXPECT_TRUE(std::regex_search(stateLine(state, 1061), std::regex("text=\"NV12-A ,[0-9.]+\"")))
            << stateLine(state, 1061);

        // The tooltips, one per tool, and the manual the help button opens.
        for (const TooltipKey& tool : kTooltipKeys) {
            const std::string tip = tool.key ? text(tool.key) : quotedText(tool.fixedText);
            EXPECT_TRUE(has(stateLine(state, tool.control), "tip=" + tip)) << stateLine(state, tool.control);
        }
        EXPECT_TRUE(has(stateLine(state, 1046),
                        "manual=" + quotedText(languages.getString(language.section, u"UserMenual", u"", 255))))
            << stateLine(state, 1046);
    }
}

}  // namespace
}  // namespace nelvo::test
