// NelvoHelp: which manual a locale gets, and the built program opening it with
// xdg-open from wherever it is started.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "help/manual_choice.h"
#include "help/open_request.h"
#include "support/temp_folder.h"

namespace nelvo {
namespace {

namespace fs = std::filesystem;

// Each row goes through both steps: messagesLocale picks the first non-empty of the three
// variables, then manualForLocale compares its language and country. "pt_BR.ISO-8859-1@latin"
// matches because what follows the country is ignored, while "pt_BRX" does not, so a plain prefix
// test would be wrong.
TEST(ManualChoice, LocaleDecidesTheManual) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::string_view manual;
    };
    const Case cases[] = {
        {nullptr, nullptr, "pt_BR", kBrazilianManual},
        {nullptr, nullptr, "pt_BR.UTF-8", kBrazilianManual},
        {nullptr, nullptr, "pt_BR.ISO-8859-1@latin", kBrazilianManual},
        {nullptr, nullptr, "pt_PT.UTF-8", kGeneralManual},
        {nullptr, nullptr, "pt", kGeneralManual},
        {nullptr, nullptr, "pt_BRX", kGeneralManual},
        {nullptr, nullptr, "en_US.UTF-8", kGeneralManual},
        {nullptr, nullptr, "zh_TW.UTF-8", kGeneralManual},
        {nullptr, nullptr, "C", kGeneralManual},
        {nullptr, nullptr, "C.UTF-8", kGeneralManual},
        {nullptr, nullptr, nullptr, kGeneralManual},
        // LC_ALL, then LC_MESSAGES, then LANG; an empty variable counts as unset.
        {"en_US.UTF-8", nullptr, "pt_BR.UTF-8", kGeneralManual},
        {"pt_BR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", kBrazilianManual},
        {nullptr, "pt_BR.UTF-8", "en_US.UTF-8", kBrazilianManual},
        {nullptr, "C", "pt_BR.UTF-8", kGeneralManual},
        {"", "", "pt_BR.UTF-8", kBrazilianManual},
    };
    for (const Case& c : cases) {
        std::string_view locale = messagesLocale(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(manualForLocale(locale), c.manual)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

TEST(ManualChoice, OpenCommandKeepsThePathOneArgument) {
    EXPECT_EQ(openCommand("/opt/nelvo/Nelvo User Manual.pdf"),
              (std::vector<std::string>{"xdg-open", "/opt/nelvo/Nelvo User Manual.pdf"}));
    // A name a shell would act on stays plain text in one argument.
    EXPECT_EQ(openCommand("/tmp/a;$(rm -rf x) `b`.pdf").at(1), "/tmp/a;$(rm -rf x) `b`.pdf");
}

TEST(ManualChoice, ProgramFolderMustBeAnEnterableDirectory) {
    const fs::path dir = fs::temp_directory_path();
    EXPECT_TRUE(canEnterFolder(dir));
    EXPECT_FALSE(canEnterFolder(dir / "nelvo-no-such-folder"));
    EXPECT_FALSE(canEnterFolder("/proc/self/exe"));  // a file
}

// A copy of the built NelvoHelp in a folder of its own, a fake xdg-open that
// records its arguments, and a current directory elsewhere.
class NelvoHelpRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The space in the folder's name makes every run check that the manual's path arrives as
        // one argument.
        temp_.copy(fs::path(NELVO_PROGRAM_DIR) / "NelvoHelp", "program folder/NelvoHelp");
        temp_.folder("elsewhere");
        // The script writes to a .part file and then renames it, because recorded() reads as soon
        // as the final name exists and must not see half a record. The first line is the argument
        // count.
        const fs::path opener = temp_.write("bin/xdg-open",
                                            "#!/bin/sh\n"
                                            "{ echo \"$#\"; printf '%s\\n' \"$@\"; } > \"$NELVO_TEST_RECORD.part\"\n"
                                            "mv \"$NELVO_TEST_RECORD.part\" \"$NELVO_TEST_RECORD\"\n");
        fs::permissions(opener, fs::perms::owner_all);
    }

    struct Run {
        int exitCode = -1;
        std::string output;
    };

    // Runs NelvoHelp with `env` (besides PATH and the record file) and
    // arguments it must ignore; its exit code, or -1 when it did not end.
    Run run(const std::vector<std::string>& env, const std::string& path) {
        std::vector<std::string> envStrings = env;
        envStrings.push_back("PATH=" + path);
        envStrings.push_back("NELVO_TEST_RECORD=" + (root_ / "record").string());
        std::vector<char*> envp;
        // Pointers are taken only after the last push_back: a growing vector moves its strings,
        // and pointers to short ones would dangle.
        for (std::string& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exe = (program_ / "NelvoHelp").string();
        std::string args[] = {exe, "--help", "-x", "other manual.pdf"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
        // Both paths are built before fork, so the child needs only plain system calls before
        // execve.
        const std::string outPath = (root_ / "out").string();
        const std::string cwd = (root_ / "elsewhere").string();

        pid_t pid = ::fork();
        if (pid == 0) {
            int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // 126 here and 127 after a failed execve keep setup failures apart from the 0 the
            // tests expect.
            if (out < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        Run result;
        int status = 0;
        // Polls up to 1000 times, 10 ms apart, about 10 seconds. On the last pass the child is
        // killed and reaped, so it does not outlive the test, and exitCode stays -1; a child ended
        // by a signal gives -1 as well.
        for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (i == 999) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return result;
            }
        }
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        std::ostringstream text;
        text << std::ifstream(outPath).rdbuf();
        result.output = text.str();
        return result;
    }

    // The fake xdg-open's arguments, one per line after their count; empty
    // when it was not started within a few seconds (NelvoHelp does not wait).
    std::string recorded() {
        // Waits up to 500 x 10 ms, 5 seconds. If the file never appears, the stream inserts
        // nothing and the result is an empty string.
        for (int i = 0; i < 500 && !fs::exists(root_ / "record"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ostringstream text;
        text << std::ifstream(root_ / "record").rdbuf();
        return text.str();
    }

    // The fake comes first so that it wins over an installed xdg-open; the system folders stay
    // because the script needs mv.
    std::string fakePath() const { return (root_ / "bin").string() + ":/usr/bin:/bin"; }

    // The order of these three members matters: root_ refers to the path of temp_ and program_ is
    // built from root_, so each must be initialised after the one above.
    test::TempFolder temp_{"help"};
    const fs::path& root_ = temp_.path();
    const fs::path program_ = root_ / "program folder";
};

TEST_F(NelvoHelpRun, OpensTheManualOfTheLocaleByItsAbsolutePath) {
    struct Case {
        std::vector<std::string> env;
        bool manualPresent;
        std::string_view manual;
    };
    const Case cases[] = {
        {{"LANG=pt_BR.UTF-8"}, true, kBrazilianManual},
        {{"LANG=pt_PT.UTF-8"}, true, kGeneralManual},
        {{"LANG=pt_BR.UTF-8", "LC_ALL=en_US.UTF-8"}, true, kGeneralManual},
        // A missing manual is still asked for (the viewer says it is missing) and is no failure.
        {{}, false, kGeneralManual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.empty() ? "no locale" : c.env.front());
        // A record left by the case before would satisfy recorded() at once and hide a missing
        // start.
        fs::remove(root_ / "record");
        fs::remove(program_ / kGeneralManual);
        fs::remove(program_ / kBrazilianManual);
        if (c.manualPresent) {
            std::ofstream(program_ / kGeneralManual) << "%PDF-1.4\n";
            std::ofstream(program_ / kBrazilianManual) << "%PDF-1.4\n";
        }
        Run r = run(c.env, fakePath());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "");
        // The count 1 proves that the path, with the space in "program folder", stayed whole, and
        // that NelvoHelp's own arguments were not passed on.
        EXPECT_EQ(recorded(), "1\n" + (program_ / c.manual).string() + "\n");
    }
}

TEST_F(NelvoHelpRun, WithoutXdgOpenItSaysSoAndStillEndsWithZero) {
    // An existing but empty folder as the whole PATH makes the lookup fail even where xdg-open is
    // installed. NelvoHelp itself is started by its full path and does not need PATH.
    fs::create_directories(root_ / "empty");
    Run r = run({}, (root_ / "empty").string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("cannot start xdg-open"), std::string::npos) << r.output;
}

TEST(NelvoHelpProgramFolder, HoldsBothManualsBesideNelvoHelp) {
#ifndef NELVO_MANUALS_BUILT
    GTEST_SKIP() << "configured without the manuals";
#endif
    for (std::string_view manual : {kGeneralManual, kBrazilianManual}) {
        std::ifstream file(fs::path(NELVO_PROGRAM_DIR) / manual, std::ios::binary);
        // Starts as five zero bytes: if the file is missing or shorter, zeros remain and the
        // comparison fails.
        std::string head(5, '\0');
        file.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-") << manual;
    }
}

}  // namespace
}  // namespace nelvo
