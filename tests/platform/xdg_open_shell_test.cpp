// Opening a document starts the opener directly with the file's absolute path
// as one argument, leaves no zombie, and gives it a normal signal mask.
#include "platform/linux/xdg_open_shell.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nelvo {
namespace {

namespace fs = std::filesystem;

class XdgOpenShellTest : public ::testing::Test {
protected:
    XdgOpenShellTest() {
        // Writes each argument on a line, then its blocked-signal mask and its
        // process group, into opened.txt beside itself (complete or not at
        // all). Awk, as a shell would clear the mask it was started with.
        opener = folder / "fake-opener";
        std::ofstream(opener) << "#!/usr/bin/awk -f\n"
                                 "BEGIN {\n"
                                 "  out = \"" << (folder / "opened.txt").string() << "\"\n"
                                 "  tmp = out \".tmp\"\n"
                                 "  for (i = 1; i < ARGC; i++) print \"arg \" ARGV[i] > tmp\n"
                                 "  while ((getline line < \"/proc/self/status\") > 0)\n"
                                 "    if (line ~ /^SigBlk/) print line > tmp\n"
                                 "  getline stat < \"/proc/self/stat\"; split(stat, f, \" \")\n"
                                 "  print \"pgid \" f[5] > tmp\n"
                                 "  close(tmp)\n"
                                 "  system(\"mv '\" tmp \"' '\" out \"'\")\n"
                                 "  exit\n"
                                 "}\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    // The opener's report, once it has written it.
    std::vector<std::string> report() {
        const fs::path out = folder / "opened.txt";
        for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Children of this process that have ended and not been waited for.
    static int zombies() {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            int parent = 0;
            rest >> state >> parent;
            if (parent == ::getpid() && state == 'Z') ++count;
        }
        return count;
    }

    test::TempFolder temp{"shell", test::TempFolder::Enter::Yes};
    const fs::path& folder = temp.path();
    fs::path opener;
};

TEST_F(XdgOpenShellTest, StartsTheOpenerWithTheAbsolutePathAsItsOnlyArgument) {
    // Nothing in the name may act as a command or split it.
    const std::string name = "Nelvo User Manual; touch INJECTED $(touch INJECTED2) `touch INJECTED3`.pdf";
    std::ofstream(folder / name) << "%PDF";
    // The program blocks its session signals; the opener must not inherit that.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    XdgOpenShell shell(opener.string());
    const bool started = shell.open(name);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(started);

    const std::vector<std::string> lines = report();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "arg " + (folder / name).string());
    EXPECT_EQ(lines[1], "SigBlk:\t0000000000000000");
    EXPECT_NE(lines[2], "pgid " + std::to_string(::getpgrp())) << "the viewer has its own process group";
    EXPECT_FALSE(fs::exists(folder / "INJECTED"));
    EXPECT_FALSE(fs::exists(folder / "INJECTED2"));
    EXPECT_FALSE(fs::exists(folder / "INJECTED3"));

    // The opener has ended; it is reaped, not left as a zombie.
    int left = zombies();
    for (int i = 0; i < 500 && left > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = zombies();
    }
    EXPECT_EQ(left, 0);
}

TEST_F(XdgOpenShellTest, ReportsWhatItCouldNotStart) {
    std::ofstream(folder / "manual.pdf") << "%PDF";
    XdgOpenShell shell(opener.string());
    EXPECT_FALSE(shell.open("missing manual.pdf")) << "a missing file is not handed on";
    EXPECT_FALSE(shell.open(""));
    XdgOpenShell noOpener((folder / "no-such-opener").string());
    EXPECT_FALSE(noOpener.open("manual.pdf"));
    EXPECT_FALSE(fs::exists(folder / "opened.txt"));
}

}  // namespace
}  // namespace nelvo
