/*
 * Writes small list files, has them parsed into player names, and checks those names both in
 * memory and in the log. It then sets a fake process list against the loaded names and checks the
 * detector's result together with the shared running flag. The loaded list outlives a single call
 * and changes when a load runs, so a test loads its own list before detecting. The platform
 * pointer, the list and the flag are shared beyond this fixture, which is why it puts them back
 * afterwards.
 */
#include "monitor/dvd_detection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/platform.h"
#include "platform/ports/process_list.h"
#include "support/fake_process_list.h"
#include "support/temp_folder.h"
#include "support/file_bytes.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {
using namespace test::files;

using Names = std::vector<std::u16string>;

// The bytes of a UTF-16LE text (no mark added).

// A list file as the installation ships it: the mark, then the entries.
std::string listFile(std::u16string_view entries) { return utf16le(u"\uFEFF") + utf16le(entries); }

class DvdDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = &platform();
        fakes_.processList = &processes_;
        // The platform is handed over by address, so a test can swap a port in fakes_ later and
        // the detector sees it.
        setPlatform(&fakes_);
    }
    void TearDown() override {
        // Leaves no list behind for other tests.
        std::filesystem::remove_all("MediaList.txt");
        // Must follow the removal: loading with no file present is what empties the list kept in
        // memory.
        loadPlayerList();
        setPlatform(previous_);
        monitorState().dvdPlayerRunning = false;
    }

    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before a load reads it. Binary mode keeps line ends and NULs as given.
    void writeList(const std::string& bytes) { std::ofstream("MediaList.txt", std::ios::binary) << bytes; }
    Names load(const std::string& bytes) {
        writeList(bytes);
        loadPlayerList();
        return playerListNames();
    }
    // The names the log shows, in order.
    Names loggedNames() {
        // A missing log gives an empty string and so no names.
        std::ifstream in("tamber.log", std::ios::binary);
        std::string log(std::istreambuf_iterator<char>(in), {});
        Names names;
        const std::string mark = "\tDVDplayerList ";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
            size_t begin = at + mark.size();
            // A name runs up to the next CRLF, so one that itself contains a line break comes back
            // cut short.
            names.push_back(fromUtf8(log.substr(begin, log.find("\r\n", begin) - begin)));
        }
        return names;
    }

    // Declared first, so it is destroyed last, after the fakes.
    test::TempFolder dir_{"dvd", test::TempFolder::Enter::Yes};
    test::FakeProcessList processes_;
    Platform fakes_;
    Platform* previous_ = nullptr;
};

// --- The list file ---

struct ListCase {
    const char* what;
    // Raw bytes, mark included, so that a case can leave the mark out or break it.
    std::string bytes;
    Names expected;
};

TEST_F(DvdDetectionTest, ReadsTheListFileAsTheInstallationWritesIt) {
    // The rows pin down the parser: one character is skipped at the start, a name ends at a comma,
    // and two characters are skipped after it whatever they are. In "a.exe,b.exe," the skip eats
    // "b." and leaves "exe"; with LF alone it eats the LF and "b" and leaves ".exe". In the 8-bit
    // row the first comma pairs with the CR after it into 0x0D2C, which is no comma.
    const ListCase cases[] = {
        {"empty file", "", {}},
        {"mark only", listFile(u""), {}},
        {"two players", listFile(u"vlc,\r\nmpv,\r\n"), {u"vlc", u"mpv"}},
        {"no trailing comma: the last name is ignored", listFile(u"vlc,\r\nmpv"), {u"vlc"}},
        {"no mark: the first character is taken as one", utf16le(u"vlc,\r\nmpv,\r\n"), {u"lc", u"mpv"}},
        {"no separators: two characters skipped", listFile(u"a.exe,b.exe,"), {u"a.exe", u"exe"}},
        {"LF only: one character too many skipped", listFile(u"a.exe,\nb.exe,\n"), {u"a.exe", u".exe"}},
        {"blank line: kept in the next name", listFile(u"vlc,\r\n\r\nmpv,\r\n"), {u"vlc", u"\r\nmpv"}},
        {"empty entry", listFile(u"vlc,\r\n,\r\nmpv,\r\n"), {u"vlc", u"", u"mpv"}},
        {"8-bit file: no UTF-16 comma", "\xEF\xBB\xBFvlc,\r\nmpv,\r\n", {}},
        {"odd last byte dropped", listFile(u"vlc,\r\n") + "x", {u"vlc"}},
        {"text ends at a NUL", listFile(u"vlc,\r\n") + std::string("\0\0", 2) + utf16le(u"mpv,\r\n"), {u"vlc"}},
        {"other scripts kept", listFile(u"\u64AD\u653E\u5668.exe,\r\n"), {u"\u64AD\u653E\u5668.exe"}},
    };
    for (const ListCase& c : cases) {
        // Names logged by the previous case would otherwise be counted again.
        std::filesystem::remove("tamber.log");
        EXPECT_EQ(load(c.bytes), c.expected) << c.what;
        // A name with a line break spans log lines; the others are one line each.
        bool oneLineEach = true;
        for (const auto& name : c.expected) oneLineEach &= name.find(u'\n') == std::u16string::npos;
        if (oneLineEach) {
            EXPECT_EQ(loggedNames(), c.expected) << c.what;
        }
    }
}

TEST_F(DvdDetectionTest, ShippedListReadsAsPlainNames) {
    const std::filesystem::path shipped = std::filesystem::path(NELVO_SOURCE_DIR) / "data" / "MediaList.txt";
    std::ifstream in(shipped, std::ios::binary);
    ASSERT_TRUE(in) << shipped;
    Names names = load(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), u"vlc");
    for (const auto& name : names) {
        EXPECT_FALSE(name.empty());
        // A blank line in the shipped file would show up here, as CR and LF at the start of the
        // next name.
        EXPECT_EQ(name.find_first_of(u",\r\n"), std::u16string::npos) << toUtf8(name);
    }
}

TEST_F(DvdDetectionTest, MissingOrUnreadableListLeavesItEmpty) {
    load(listFile(u"vlc,\r\n"));
    ASSERT_EQ(playerListNames(), Names{u"vlc"});

    std::filesystem::remove("MediaList.txt");
    loadPlayerList();  // replaces the earlier list
    EXPECT_TRUE(playerListNames().empty());

    // A FIFO would block a plain read; it is refused at once.
    ASSERT_EQ(::mkfifo("MediaList.txt", 0600), 0);
    loadPlayerList();
    EXPECT_TRUE(playerListNames().empty());
    // The name has to be free, or creating the directory below would throw.
    std::filesystem::remove("MediaList.txt");

    std::filesystem::create_directory("MediaList.txt");
    loadPlayerList();
    EXPECT_TRUE(playerListNames().empty());
}

TEST_F(DvdDetectionTest, NameLongerThanTheRoomIsCut) {
    std::u16string longName(300, u'x');
    Names names = load(listFile(longName + u",\r\nvlc,\r\n"));
    ASSERT_EQ(names.size(), 2u);
    // The surplus is dropped up to the comma, so the next name still starts in the right place.
    EXPECT_EQ(names[0], std::u16string(kPlayerNameMaxChars, u'x'));
    EXPECT_EQ(names[1], u"vlc");
    EXPECT_EQ(loggedNames(), names);
}

TEST_F(DvdDetectionTest, OnlyTheFirst4096BytesAreRead) {
    // Seven characters an entry: 292 whole entries fit in the 2047 characters
    // after the mark; the 293rd is cut off before its comma.
    std::u16string sevenEach;
    // Numbers from 100 to 499 keep three digits, so the entry length stays constant.
    for (int i = 0; i < 400; ++i) sevenEach += u"p" + fromUtf8(std::to_string(100 + i)) + u",\r\n";
    Names names = load(listFile(sevenEach));
    ASSERT_EQ(names.size(), 292u);
    // Entry 292 has i = 291, hence 391. The three characters left over, "p39", have no comma and
    // are ignored.
    EXPECT_EQ(names.back(), u"p391");
}

TEST_F(DvdDetectionTest, TheMostEntriesAFileCanHoldAllFit) {
    // Empty entries are the shortest: 683 of them fill 4096 bytes.
    std::u16string entries;
    for (int i = 0; i < 1000; ++i) entries += u",\r\n";
    Names names = load(listFile(entries));
    EXPECT_EQ(names.size(), kPlayerListCapacity);
    // 682 entries of three characters take 2046 of the 2047 after the mark; the last one is a
    // comma, which completes entry 683. A larger read size would need a larger capacity.
    EXPECT_EQ(kPlayerListCapacity, 683u);
    EXPECT_EQ(loggedNames().size(), kPlayerListCapacity);
}

// --- Detection ---

struct DetectCase {
    const char* what;
    std::u16string list;  // entries of the list file
    Names running;
    bool expected;
};

TEST_F(DvdDetectionTest, DetectsListedPlayers) {
    // A process matches when its whole name begins an entry, so "play" matches "player.exe" but
    // "vlc-wrapper" does not match "vlc". The built-in player goes by length instead: 14
    // characters pass, 15 do not, and 18 fail even when listed.
    const DetectCase cases[] = {
        {"exact name", u"vlc,\r\nmpv,\r\n", {u"bash", u"mpv"}, true},
        {"case ignored", u"vlc.exe,\r\n", {u"VLC.EXE"}, true},
        {"a beginning of an entry counts", u"player.exe,\r\n", {u"play"}, true},
        {"longer than the entry", u"vlc,\r\n", {u"vlc-wrapper"}, false},
        {"not listed", u"vlc,\r\n", {u"mpv", u"bash"}, false},
        {"no process", u"vlc,\r\n", {}, false},
        {"only ASCII letters fold", u"\u00C4player,\r\n", {u"\u00E4player"}, false},
        {"PowerDVD with any list", u"vlc,\r\n", {u"PowerDVD.exe"}, true},
        {"PowerDVD, 14 characters", u"vlc,\r\n", {u"powerdvd10.EXE"}, true},
        {"PowerDVD, 15 characters", u"vlc,\r\n", {u"PowerDVD10x.exe"}, false},
        {"PowerDVD, 18 characters, even when listed", u"PowerDVDRemote.exe,\r\n", {u"PowerDVDRemote.exe"}, false},
        {"empty list: nothing counts", u"", {u"PowerDVD.exe", u"vlc"}, false},
    };
    for (const DetectCase& c : cases) {
        load(listFile(c.list));
        processes_.run(c.running);
        EXPECT_EQ(detectDvdPlayer(), c.expected) << c.what;
        EXPECT_EQ(monitorState().dvdPlayerRunning.load(), c.expected) << c.what;
    }
}

TEST_F(DvdDetectionTest, ProcessesThatCannotBeExaminedArePassedOver) {
    load(listFile(u"vlc,\r\n"));
    // An empty name is formally the beginning of any entry, so it must be passed over explicitly.
    processes_.table = {{8, std::nullopt}, {12, u""}, {16, u"vlc"}};
    EXPECT_TRUE(detectDvdPlayer());
    processes_.table = {{8, std::nullopt}, {12, u""}};
    EXPECT_FALSE(detectDvdPlayer());
}

TEST_F(DvdDetectionTest, StopsAtTheFirstPlayer) {
    load(listFile(u"vlc,\r\n"));
    processes_.run({u"vlc", u"bash", u"mpv"});
    EXPECT_TRUE(detectDvdPlayer());
    // The count shows that the two processes after the match were not looked at.
    EXPECT_EQ(processes_.examined, 1);
}

TEST_F(DvdDetectionTest, UnreadableProcessListCountsAsAPlayer) {
    load(listFile(u""));  // even with an empty list
    processes_.failing = true;
    // The process list must be asked for before an empty player list can settle the answer.
    EXPECT_TRUE(detectDvdPlayer());
    EXPECT_TRUE(monitorState().dvdPlayerRunning);
    processes_.failing = false;
    EXPECT_FALSE(detectDvdPlayer());
    EXPECT_FALSE(monitorState().dvdPlayerRunning);
}

TEST_F(DvdDetectionTest, FlagFollowsThePlayerAndAMissingProcessListFindsNone) {
    load(listFile(u"vlc,\r\n"));
    processes_.run({u"vlc"});
    EXPECT_TRUE(detectDvdPlayer());
    processes_.run({});
    EXPECT_FALSE(detectDvdPlayer());
    EXPECT_FALSE(monitorState().dvdPlayerRunning);

    processes_.run({u"vlc"});
    // An absent port means no player, unlike a failing one, which counts as a player.
    fakes_.processList = null_port::processList();
    EXPECT_FALSE(detectDvdPlayer());
}

}  // namespace
}  // namespace nelvo
