// The control-name table: the raw 16-bit "#define" scan and its limits.
#include "config/define_table.h"
#include "support/temp_folder.h"
#include "support/file_bytes.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nelvo {
namespace {
using namespace test::files;

namespace fs = std::filesystem;

// The bytes of a UTF-16LE file, without a byte-order mark unless the text has one.

using Pairs = std::vector<std::pair<std::u16string, int32_t>>;

// Turns the entries into plain pairs, so one comparison covers names, numbers, their order and any
// surplus entry.
Pairs pairsOf(const DefineTable& table) {
    Pairs out;
    for (const auto& e : table.entries()) out.emplace_back(e.name, e.number);
    return out;
}

struct ScanCase {
    const char* what;
    std::u16string text;
    Pairs expected;
};

TEST(DefineTable, ScansEveryDefineWithANameAndANumber) {
    // Digits are read up to the first other character, so 0x10 gives 0, and 4294967295, which is
    // 2^32 - 1, wraps to -1. The length 24 in the NUL case keeps what stands behind the NUL: A
    // loses its number, yet the scan goes on and finds B. In "#define #define C 4" the first match
    // takes the second as its name and finds no number; the second match then yields C.
    const ScanCase cases[] = {
        {"a header with a byte-order mark and CRLF lines",
         u"\uFEFF//{{NO_DEPENDENCIES}}\r\n#define IDD_TAMBER_DIALOG 102\r\n#define IDC_BUTTON1 1000\r\n",
         {{u"IDD_TAMBER_DIALOG", 102}, {u"IDC_BUTTON1", 1000}}},
        {"the byte-order mark is an ordinary character before the first #define",
         u"\uFEFF#define A 1", {{u"A", 1}}},
        {"a #define in the middle of a line counts", u"int x; // #define MID 7\n", {{u"MID", 7}}},
        {"tabs and several blanks separate", u"#define\tTAB\t\t  42", {{u"TAB", 42}}},
        {"the name may follow on the next line", u"#define\r\nNEXT 3", {{u"NEXT", 3}}},
        {"signs and the leading digits of the number", u"#define NEG -5 #define POS +6 #define HEX 0x10",
         {{u"NEG", -5}, {u"POS", 6}, {u"HEX", 0}}},
        {"the number wraps as a 32-bit value", u"#define BIG 4294967295", {{u"BIG", -1}}},
        {"upper case is no #define", u"#DEFINE A 1\n#Define B 2", {}},
        {"no number: no entry, the next line still counts", u"#define A\n#define B 2", {{u"B", 2}}},
        {"a word as number gives no entry", u"#define A B\n", {}},
        {"no name at the end of the text", u"x #define ", {}},
        {"a NUL ends the text of one #define", std::u16string(u"#define A\0 1 #define B 2", 24), {{u"B", 2}}},
        {"a name right after #define", u"#defineX 9", {{u"X", 9}}},
        {"scanning resumes right behind #define", u"#define #define C 4", {{u"C", 4}}},
        {"fewer than eight characters hold no entry", u"#define", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pairsOf(DefineTable::parse(utf16le(c.text))), c.expected) << c.what;
    }
}

TEST(DefineTable, AnEightBitFileYieldsNoEntries) {
    // Read as 16-bit units, the bytes of '#' and 'd' (23 64) join into U+6423, so "#define" is not
    // found. The three-byte mark in the second call shifts the pairing by one byte and changes
    // nothing.
    EXPECT_TRUE(DefineTable::parse("#define IDC_BUTTON1 1000\r\n#define IDC_BUTTON2 1001\r\n").entries().empty());
    EXPECT_TRUE(DefineTable::parse("\xEF\xBB\xBF#define IDC_BUTTON1 1000\r\n").entries().empty());
}

TEST(DefineTable, AnOddLastByteIsDropped) {
    // The added "3" is half a character. Taken as a digit it would make the number 123.
    EXPECT_EQ(pairsOf(DefineTable::parse(utf16le(u"#define A 12") + "3")), (Pairs{{u"A", 12}}));
}

TEST(DefineTable, LookupFindsTheFirstEntryWithTheNumber) {
    // FIRST and SECOND share 1036. Both stay in the table, hence the size 3, but the lookup
    // answers with the earlier one.
    const auto table = DefineTable::parse(utf16le(u"#define FIRST 1036\n#define OTHER 1037\n#define SECOND 1036\n"));
    ASSERT_NE(table.find(1036), nullptr);
    EXPECT_EQ(*table.find(1036), u"FIRST");
    EXPECT_EQ(*table.find(1037), u"OTHER");
    EXPECT_EQ(table.find(1038), nullptr);
    EXPECT_EQ(table.entries().size(), 3u);
}

TEST(DefineTable, KeepsAtMost2048EntriesInFileOrder) {
    std::u16string text;
    // Two more than the limit: N0 to N2047 are kept, N2048 and N2049 dropped.
    for (int i = 0; i < 2050; ++i) {
        const std::string line = "#define N" + std::to_string(i) + " " + std::to_string(i) + "\n";
        text.append(line.begin(), line.end());
    }
    const auto table = DefineTable::parse(utf16le(text));
    ASSERT_EQ(table.entries().size(), DefineTable::kMaxEntries);
    EXPECT_EQ(table.entries().front().name, u"N0");
    EXPECT_EQ(table.entries().back().name, u"N2047");
    EXPECT_EQ(table.find(2048), nullptr);
}

TEST(DefineTable, ANameLongerThan127CharactersIsSkippedWhole) {
    const std::u16string longest(127, u'L');
    const std::u16string tooLong(128, u'T');
    const std::u16string veryLong(100000, u'V');
    // A long name is not shortened to 127 characters, or number 2 would be found. AFTER shows that
    // the scan resumes behind the skipped names.
    const auto table = DefineTable::parse(utf16le(u"#define " + longest + u" 1\n#define " + tooLong + u" 2\n#define " +
                                                  veryLong + u" 3\n#define AFTER 4\n"));
    EXPECT_EQ(pairsOf(table), (Pairs{{longest, 1}, {u"AFTER", 4}}));
    EXPECT_EQ(table.find(2), nullptr);
}

TEST(DefineTable, LoadsSettingDefineIniFromTheProgramFolder) {
    const test::TempFolder temp("define", test::TempFolder::Enter::Yes);
    const fs::path& folder = temp.path();

    // No path is passed: the file is looked up below the current directory, which is this test's
    // folder.
    loadDefineTable();
    EXPECT_TRUE(defineTable().entries().empty()) << "a missing file leaves the table empty";

    fs::create_directory(folder / "Setting");
    std::ofstream(folder / "Setting" / "define.ini", std::ios::binary)
        << utf16le(u"\uFEFF#define IDC_STATIC_bright 1006\r\n");
    loadDefineTable();
    ASSERT_NE(defineTable().find(1006), nullptr);
    EXPECT_EQ(*defineTable().find(1006), u"IDC_STATIC_bright");

    // Loading again with the file gone must drop the earlier entries; it also leaves the shared
    // table empty for later tests.
    fs::remove(folder / "Setting" / "define.ini");
    loadDefineTable();
    EXPECT_TRUE(defineTable().entries().empty());
}

// Only a regular file of a sensible size is read: define.ini as a FIFO or as
// a link to /dev/zero gives an empty table at once.
TEST(DefineTable, AFifoOrADeviceInPlaceOfTheFileGivesAnEmptyTable) {
    std::string pattern = (fs::temp_directory_path() / "nelvo-define-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern itself, which from here on holds the real folder
    // name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "define.ini";
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(DefineTable::load(file).entries().empty());
    fs::remove(file);
    // /dev/zero has no end: reading until end of file would never return.
    fs::create_symlink("/dev/zero", file);
    EXPECT_TRUE(DefineTable::load(file).entries().empty());
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace nelvo
