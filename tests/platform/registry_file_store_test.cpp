/*
 * Checks a settings store that holds a tree of keys and typed values in memory and mirrors it to
 * one registry-export text file. A test typically changes a store, then looks at the file's bytes
 * or builds a second store on the same path, which shows what reached the disk apart from what is
 * in memory. Loading happens in the constructor, so tests of damaged files write the file first
 * and capture stderr around the construction. FullDisk replaces the write step to make saves fail
 * on demand, and PermissionsEnforced lets a read-only folder stop root too. Resource limits,
 * environment variables and the termination flag belong to the process, so the tests that change
 * them put them back.
 */
#include "platform/linux/registry_file_store.h"
#include "base/termination.h"
#include "support/temp_folder.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace nelvo {
namespace {
using namespace test::files;

namespace fs = std::filesystem;

// Three levels deep, so creating this key also has to create its two parents.
const std::u16string kTamberRoot = u"Software\\VeskAP\\Tamber";

// Pairs a type with bytes without checking that they fit, which gives the tests values such as a
// one-byte Sz or a three-byte Dword.
RegValue raw(RegType type, std::vector<uint8_t> data) {
    RegValue v;
    v.type = type;
    v.data = std::move(data);
    return v;
}

// Texts of this file are BMP only.
std::string utf8(std::u16string_view s) {
    // Encodes one UTF-16 unit at a time, so a surrogate pair would come out as two three-byte
    // sequences, which is not valid UTF-8. Text outside the BMP therefore must not go through here
    // when the result is written to a file.
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: é is 0xE9, which gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
            // 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4 + 6 + 6 bits: 日 is 0x65E5, which gives E6 97 A5.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Puts a CR before each LF without looking at what stands there already, so the input must use
// bare LF; CRLF text would get a second CR.
std::u16string crlf(std::u16string_view s) {
    std::u16string out;
    for (char16_t c : s) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// Root ignores file permissions; this thread stops doing so while it lives
// (capabilities are per thread), so a read-only folder refuses writes.
class PermissionsEnforced {
public:
    // For a user other than root there is nothing to drop. For root, the capabilities are read
    // first and then set again without the three that bypass file permissions. If either call
    // fails, active_ stays false and effective() tells the test so.
    PermissionsEnforced() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 of the interface spreads the capability bits over two 32-bit words, hence cap
        // / 32 for the word and cap % 32 for the bit. Only the effective set is reduced; the
        // permitted set keeps the bits, and without them there the destructor could not raise them
        // again.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Must run on the thread that built the object, because the saved set is put back on the
    // calling thread.
    ~PermissionsEnforced() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    // False when the process is root and the capabilities could not be dropped. A read-only folder
    // would then still accept writes, so a test has to skip itself.
    bool effective() const { return ::geteuid() != 0 || active_; }

private:
    // Zero-initialized, so the pid field is 0, which means the calling thread. The same header
    // serves the read, the reduction and the restoring.
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// The fixture has no store member because the tests differ in what must exist on disk before a
// store is built. The folder "nelvo" is not made here either: a test that writes the file itself
// creates it first, and in the others the store has to.
class RegistryFileStoreTest : public ::testing::Test {
protected:
    std::string fileText() const { return readBytes(file_); }

    // Folders the tests lock are opened again when it goes.
    test::TempFolder temp_{"registry"};
    // A reference into temp_, and file_ is built from it in turn, so these three members must keep
    // this order of declaration.
    const fs::path& dir_ = temp_.path();
    fs::path file_ = dir_ / "nelvo" / "registry.reg";
};

TEST_F(RegistryFileStoreTest, ValuesReadBackExactlyAfterReloading) {
    // The explicit length keeps the NUL in the string; built from the bare literal, it would end
    // at the first one.
    const std::u16string nul(u"a\0b", 3);
    const std::u16string terminated(u"ab\0", 3);
    // Text is written in quotes where a line of the file can hold it, otherwise as hex(1) with its
    // UTF-16LE bytes: "a\nb" becomes 61,00,0a,00,62,00. A NUL, a line break, a lone surrogate and
    // an odd byte count all take the hex form. The "terminated" row shows that a stored terminator
    // survives: three units give exactly six bytes. A Dword that is not four bytes long falls back
    // to hex(4).
    struct Case {
        std::u16string name;
        RegValue value;
        const char* line;  // as it must appear in the file
    } cases[] = {
        {u"profile", RegValue::dword(12), "\"profile\"=dword:0000000c"},
        {u"max", RegValue::dword(0xFFFFFFFF), "\"max\"=dword:ffffffff"},
        {u"InstallStatus", RegValue::sz(u"None"), "\"InstallStatus\"=\"None\""},
        {u"empty", RegValue::sz(u""), "\"empty\"=\"\""},
        {u"odd", raw(RegType::Sz, {0x41}), "\"odd\"=hex(1):41"},
        {u"nul", RegValue::sz(nul), "\"nul\"=hex(1):61,00,00,00,62,00"},
        {u"terminated", RegValue::sz(terminated), "\"terminated\"=hex(1):61,00,62,00,00,00"},
        {u"quotes", RegValue::sz(u"C:\\\"x\"\\"), "\"quotes\"=\"C:\\\\\\\"x\\\"\\\\\""},
        {u"text", RegValue::sz(u"Zoë Ωμέγα 日本"), "\"text\"=\"Zoë Ωμέγα 日本\""},
        {u"pair", RegValue::sz(u"\U0001F600"), "\"pair\"=\"\U0001F600\""},
        {u"lone", raw(RegType::Sz, {0x00, 0xD8}), "\"lone\"=hex(1):00,d8"},
        {u"newline", RegValue::sz(u"a\nb"), "\"newline\"=hex(1):61,00,0a,00,62,00"},
        {u"na\"me\\x", RegValue::dword(1), "\"na\\\"me\\\\x\"=dword:00000001"},
        {u"", RegValue::dword(7), "@=dword:00000007"},
        {u"short", raw(RegType::Dword, {1, 2, 3}), "\"short\"=hex(4):01,02,03"},
        {u"binary", raw(static_cast<RegType>(3), {0xDE, 0xAD}), "\"binary\"=hex:de,ad"},
        {u"long", RegValue::sz(std::u16string(60, u'\n')), nullptr},
    };
    {
        // This store is gone before the file is read, so the text below is its final state.
        RegistryFileStore store(file_);
        ASSERT_TRUE(store.createKey(kTamberRoot));
        for (const auto& c : cases) ASSERT_TRUE(store.setValue(kTamberRoot, c.name, c.value)) << utf8(c.name);
    }
    const std::string text = fileText();
    RegistryFileStore reloaded(file_);
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.name));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, c.name), c.value);
        if (c.line) {
            // The line breaks on both sides force a match of a whole line, so a longer line that
            // merely contains the expected text does not count.
            EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
        }
    }
    // Long data continue on further lines, as exported, within 80 columns.
    std::istringstream lines(text);
    // The "long" value is 60 line feeds, so 120 bytes. At three characters a byte that is about
    // 360 characters, which cannot fit on fewer than five lines of 80 columns. Continuation lines
    // are recognized by their two leading spaces.
    int continued = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        continued += line.starts_with("  ");
    }
    EXPECT_GE(continued, 3);
}

TEST_F(RegistryFileStoreTest, FileKeepsTheExportLayoutAndTheOrderOfCreation) {
    RegistryFileStore store(file_);
    ASSERT_TRUE(store.createKey(kTamberRoot));
    ASSERT_TRUE(store.setValue(kTamberRoot, u"InstallStatus", RegValue::sz(u"None")));
    ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(1)));
    // Normal is created before HighPerformance, the reverse of alphabetical order, so a store that
    // sorted its keys would fail the comparison below.
    ASSERT_TRUE(store.createKey(kTamberRoot + u"\\Normal"));
    ASSERT_TRUE(store.createKey(kTamberRoot + u"\\HighPerformance"));
    ASSERT_TRUE(store.setValue(kTamberRoot + u"\\Normal", u"brightness", RegValue::dword(5)));
    // A changed value keeps its place, so successive files differ only there.
    ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(2)));
    // The empty path is the root, HKEY_CURRENT_USER itself. It exists without createKey, and its
    // values come out in the first section although they are set last.
    ASSERT_TRUE(store.setValue(u"", u"top", RegValue::dword(3)));

    // Compares the whole file byte for byte. Keys without values still get a section of their own,
    // since otherwise they would be lost on reloading, and a blank line ends each section.
    EXPECT_EQ(fileText(),
              "Windows Registry Editor Version 5.00\n"
              "; The current user's settings, written as UTF-8 without a byte-order mark.\n"
              "\n"
              "[HKEY_CURRENT_USER]\n"
              "\"top\"=dword:00000003\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\VeskAP]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber]\n"
              "\"InstallStatus\"=\"None\"\n"
              "\"profile\"=dword:00000002\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\Normal]\n"
              "\"brightness\"=dword:00000005\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\HighPerformance]\n"
              "\n");
    RegistryFileStore reloaded(file_);
    EXPECT_EQ(reloaded.queryValue(u"", u"top"), RegValue::dword(3));
    EXPECT_TRUE(reloaded.keyExists(kTamberRoot + u"\\HighPerformance"));
}

TEST_F(RegistryFileStoreTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    RegistryFileStore store(file_);
    ASSERT_TRUE(store.createKey(kTamberRoot));
    EXPECT_TRUE(store.keyExists(u"SOFTWARE\\veskap\\tAMBER"));
    // Has to find the three existing keys despite the different case and add just Normal below
    // them. A second branch spelled this way would show up in the searches of the file text below.
    ASSERT_TRUE(store.createKey(u"software\\VESKAP\\tamber\\Normal"));
    ASSERT_TRUE(store.setValue(u"SOFTWARE\\VeskAP\\TAMBER", u"Profile", RegValue::dword(1)));
    ASSERT_TRUE(store.setValue(kTamberRoot, u"PROFILE", RegValue::dword(2)));
    EXPECT_EQ(store.queryValue(u"software\\veskap\\tamber", u"profile"), RegValue::dword(2));

    // Letters beyond ASCII fold too; different letters stay different.
    ASSERT_TRUE(store.createKey(u"Ärger\\Мир\\ΩΜΕΓΑ\\Łódź"));
    EXPECT_TRUE(store.keyExists(u"äRGER\\мИР\\ωμεγα\\łÓDŹ"));
    // The capital of ÿ is U+0178, far from U+00FF, so this pair does not fold by the fixed offset
    // that works for most Latin-1 letters.
    ASSERT_TRUE(store.setValue(u"Ärger", u"ÿ", RegValue::dword(3)));
    EXPECT_EQ(store.queryValue(u"ärger", u"Ÿ"), RegValue::dword(3));
    // Folding case does not strip accents: Ä is not A, and ÿ is not y.
    EXPECT_FALSE(store.keyExists(u"Arger"));
    EXPECT_FALSE(store.queryValue(u"Ärger", u"y"));
    ASSERT_TRUE(store.createKey(u"I"));
    EXPECT_FALSE(store.keyExists(u"ı"));

    const std::string text = fileText();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\Normal]\n"), std::string::npos);
    // The first spelling "Profile" stays while the value is the one set through "PROFILE".
    EXPECT_NE(text.find("\"Profile\"=dword:00000002\n"), std::string::npos);
    EXPECT_EQ(text.find("PROFILE"), std::string::npos);
    EXPECT_EQ(text.find("SOFTWARE"), std::string::npos);
    EXPECT_EQ(text.find("VESKAP"), std::string::npos);

    RegistryFileStore reloaded(file_);
    EXPECT_EQ(reloaded.queryValue(u"SOFTWARE\\VESKAP\\TAMBER", u"pRoFiLe"), RegValue::dword(2));
    EXPECT_TRUE(reloaded.keyExists(u"ärger\\мир\\ωμεγα\\ŁÓDŹ"));
}

TEST_F(RegistryFileStoreTest, ChangesToMissingKeysAndInvalidNamesAreRefusedWithoutWriting) {
    RegistryFileStore store(file_);
    // setValue does not create the key it is given. The refusal comes before a save, so there is
    // still no file.
    EXPECT_FALSE(store.setValue(kTamberRoot, u"profile", RegValue::dword(1)));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_FALSE(store.keyExists(u"Software"));
    EXPECT_FALSE(store.queryValue(kTamberRoot, u"profile"));

    // The first three paths have an empty component at the start, the end or in the middle. A line
    // break would split the key's line in the file, and a lone surrogate has no UTF-8 form, so
    // neither could be read back.
    for (const std::u16string& bad :
         {std::u16string(u"\\Software"), std::u16string(u"Software\\"), std::u16string(u"a\\\\b"),
          std::u16string(u"a\nb"), std::u16string(u"a\tb"), std::u16string(1, char16_t(0xD800))})
        EXPECT_FALSE(store.createKey(bad)) << utf8(bad);
    EXPECT_FALSE(fs::exists(file_));

    ASSERT_TRUE(store.createKey(kTamberRoot));
    EXPECT_TRUE(store.keyExists(u"Software"));
    EXPECT_TRUE(store.keyExists(u"Software\\VeskAP"));
    const std::string before = fileText();
    // A backslash is missing from this list on purpose of the rule: it separates keys in a path
    // but is an ordinary character in a value name, where the file escapes it. The explicit length
    // of 2 keeps the NUL in the name.
    for (const std::u16string& bad : {std::u16string(u"a\nb"), std::u16string(u"a\rb"),
                                      std::u16string(u"x\0", 2), std::u16string(1, char16_t(0xDC00))})
        EXPECT_FALSE(store.setValue(kTamberRoot, bad, RegValue::dword(1))) << utf8(bad);
    EXPECT_EQ(fileText(), before);
}

TEST_F(RegistryFileStoreTest, FileIsPrivateAndNoTemporaryFileRemains) {
    // Two folder levels are missing here, so the modes of both created folders can be checked.
    file_ = dir_ / "config" / "nelvo" / "registry.reg";
    RegistryFileStore store(file_);
    EXPECT_EQ(store.path(), file_);
    ASSERT_TRUE(store.createKey(kTamberRoot));
    // Saves repeatedly, so that a temporary file left behind by any of the saves would appear in
    // the listing at the end.
    for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(i)));

    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits with set-uid, set-gid and sticky,
    // so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const fs::path& folder : {dir_ / "config", dir_ / "config" / "nelvo"}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_EQ(namesIn(file_.parent_path()), std::set<std::string>{"registry.reg"});
}

TEST_F(RegistryFileStoreTest, HandWrittenFilesInEveryEncodingAreRead) {
    // Gathers what a person or another tool may write: a child before its parent, DWORD in
    // capitals, fewer than eight digits, hex data over several lines, a value deleted with "=-"
    // and a key deleted with "[-...]" in another case. The last section names Tamber again in
    // lower case, and its "Profile" = d, spaces included, replaces the earlier C, so 13 is
    // expected and not 12.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\n"
        u"\n"
        u"; written by hand; the child comes before its parents\n"
        u"[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber\\Normal]\n"
        u"\"brightness\"=dword:00000005\n"
        u"\n"
        u"[HKEY_CURRENT_USER\\Software\\VeskAP\\Tamber]\n"
        u"\"InstallStatus\"=\"Séries 7 \\\"β\\\" C:\\\\\"\n"
        u"\"profile\"=DWORD:0000000C\n"
        u"@=\"default\"\n"
        u"\"blob\"=hex:00,01,\\\n"
        u"  02,03\n"
        u"\"stamp\"=hex(1):4e,00,6f,\\\n"
        u"  00,6e\n"
        u"\"Gone\"=dword:1\n"
        u"\"gone\"=-\n"
        u"\n"
        u"[HKEY_CURRENT_USER\\Software\\Old]\n"
        u"\"x\"=dword:1\n"
        u"[HKEY_CURRENT_USER\\Software\\Old\\Child]\n"
        u"\n"
        u"[-HKEY_CURRENT_USER\\Software\\OLD]\n"
        u"\n"
        u"[hkey_current_user\\software\\veskap\\tamber]\n"
        u"\t\"Profile\" = dword:d  \n";
    // The same text in three encodings, so one set of expectations serves them all. UTF-8 is
    // accepted with or without a byte-order mark.
    const struct {
        const char* name;
        std::string bytes;
    } encodings[] = {
        {"UTF-8", utf8(text)},
        {"UTF-8 with BOM and CRLF", "\xEF\xBB\xBF" + utf8(crlf(text))},
        {"UTF-16LE with BOM and CRLF", utf16leWithBom(crlf(text))},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        fs::create_directories(file_.parent_path());
        writeBytes(file_, e.bytes);
        testing::internal::CaptureStderr();
        {
            RegistryFileStore store(file_);
            // The capture ends right after the construction: a file that is well formed, however
            // unusual, must load without a message.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(store.queryValue(kTamberRoot + u"\\normal", u"brightness"), RegValue::dword(5));
            EXPECT_EQ(store.queryValue(kTamberRoot, u"InstallStatus"), RegValue::sz(u"Séries 7 \"β\" C:\\"));
            EXPECT_EQ(store.queryValue(kTamberRoot, u"profile"), RegValue::dword(13));
            EXPECT_EQ(store.queryValue(kTamberRoot, u""), RegValue::sz(u"default"));
            EXPECT_EQ(store.queryValue(kTamberRoot, u"blob"), raw(static_cast<RegType>(3), {0, 1, 2, 3}));
            // Five bytes are not whole UTF-16 units, yet the value comes back as its raw bytes,
            // neither padded nor cut.
            EXPECT_EQ(store.queryValue(kTamberRoot, u"stamp"), raw(RegType::Sz, {0x4E, 0, 0x6F, 0, 0x6E}));
            EXPECT_FALSE(store.queryValue(kTamberRoot, u"gone"));
            EXPECT_FALSE(store.keyExists(u"Software\\Old"));
            // Deleting a key takes its subkeys with it.
            EXPECT_FALSE(store.keyExists(u"Software\\Old\\Child"));
            // The next change writes the whole tree back in the store's own form.
            ASSERT_TRUE(store.setValue(kTamberRoot, u"profileAC", RegValue::dword(1)));
        }
        const std::string rewritten = fileText();
        // The hand-written text has a blank line after the header and the store writes a comment
        // there, so this shows that the file really was rewritten.
        EXPECT_TRUE(rewritten.starts_with("Windows Registry Editor Version 5.00\n;"));
        EXPECT_NE(rewritten.find("\"profile\"=dword:0000000d\n"), std::string::npos) << rewritten;
        // Parents are written before their children, although this file listed the child first.
        EXPECT_LT(rewritten.find("\\Tamber]"), rewritten.find("\\Tamber\\Normal]"));
        RegistryFileStore reloaded(file_);
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"InstallStatus"), RegValue::sz(u"Séries 7 \"β\" C:\\"));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"stamp"), raw(RegType::Sz, {0x4E, 0, 0x6F, 0, 0x6E}));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profileAC"), RegValue::dword(1));
    }
}

// A file that is not a settings file at all is moved aside whole.
TEST_F(RegistryFileStoreTest, UnparseableFilesAreMovedAsideUnchanged) {
    // h is a valid header, and k adds a valid key. The invalid UTF-8 case joins k's key line to a
    // damaged header, which shows that good content does not save a file whose first line is
    // wrong.
    const std::string h = "Windows Registry Editor Version 5.00\n\n";
    const std::string k = h + "[HKEY_CURRENT_USER\\Software]\n";
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"no header", "[HKEY_CURRENT_USER\\Software]\n"},
        {"other version", "Windows Registry Editor Version 4.00\n"},
        {"invalid UTF-8 in the header", "Windows Registry Editor Version 5.00\xFF\n" + k.substr(h.size())},
        {"lone UTF-16 surrogate in the header", utf16leWithBom(u"Windows Registry Editor Version 5.00\xD800\n")},
    };
    // The suffix is a local date and time in the form YYYYMMDD-HHMMSS.
    const std::regex asideName(R"(registry\.reg\.corrupt-\d{8}-\d{6})");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A folder for each case, so that the listing below holds the files of this case alone.
        const fs::path folder = dir_ / std::to_string(n++);
        const fs::path file = folder / "registry.reg";
        fs::create_directories(folder);
        writeBytes(file, c.bytes);
        testing::internal::CaptureStderr();
        RegistryFileStore store(file);
        const std::string message = testing::internal::GetCapturedStderr();

        // The file is moved here, not copied, so its old name is free. A file with a good header
        // and some bad lines is treated differently: it is copied aside and rewritten.
        EXPECT_FALSE(fs::exists(file));
        const auto names = namesIn(folder);
        ASSERT_EQ(names.size(), 1u);
        const std::string aside = *names.begin();
        EXPECT_TRUE(std::regex_match(aside, asideName)) << aside;
        EXPECT_EQ(readBytes(folder / aside), c.bytes);
        // The message has to give both the old path and the new one, so that the user can find the
        // original.
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find((folder / aside).string()), std::string::npos) << message;
        EXPECT_FALSE(store.keyExists(u"Software"));
    }
}

// A line that cannot be read is dropped and named, every value that reads is
// kept (in memory and in the rewritten file), and the original is copied aside.
TEST_F(RegistryFileStoreTest, ALineThatCannotBeReadIsDroppedAndTheRestKept) {
    const std::string h = "Windows Registry Editor Version 5.00\n\n";
    const std::string k = h + "[HKEY_CURRENT_USER\\Software]\n\"kept\"=dword:00000007\n";
    // Each text is wrong in a way that a lenient parser might half accept: nine digits must not be
    // cut to eight, and HKEY_CURRENT_USERS must not match by its prefix. Where a foreign or
    // invalid key line is followed by a value, the value has to go too and must not land in the
    // key before it. The NUL is added as a char because a literal converted to a string would end
    // there, and "\xFF" "02" is split because the escape would otherwise swallow the digits.
    const struct {
        const char* why;
        std::string bad;
    } cases[] = {
        {"a comment after a value", "\"a\"=dword:00000001 ; the old value\n"},
        {"value outside a key", "[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=dword:1\n"},
        {"hive prefix only", "[HKEY_CURRENT_USERS\\Software]\n"},
        {"empty key name", "[HKEY_CURRENT_USER\\a\\\\b]\n"},
        {"trailing backslash", "[HKEY_CURRENT_USER\\]\n"},
        {"no closing bracket", "[HKEY_CURRENT_USER\\a\n"},
        {"deleting everything", "[-HKEY_CURRENT_USER]\n"},
        {"nine dword digits", "\"a\"=dword:123456789\n"},
        {"dword not hex", "\"a\"=dword:xyz\n"},
        {"empty dword", "\"a\"=dword:\n"},
        {"unterminated text", "\"a\"=\"abc\n"},
        {"unknown escape", "\"a\"=\"a\\nb\"\n"},
        {"words after text", "\"a\"=\"x\" y\n"},
        {"unterminated name", "\"a=dword:1\n"},
        {"bare name", "profile=dword:1\n"},
        {"no value", "\"a\"\n"},
        {"bad hex digit", "\"a\"=hex:1g\n"},
        {"three hex digits", "\"a\"=hex:123\n"},
        {"empty hex item", "\"a\"=hex:01,,02\n"},
        {"bad hex type", "\"a\"=hex(z):01\n"},
        {"unknown type", "\"a\"=qword:1\n"},
        {"continued at the end", "\"a\"=hex:01,\\\n"},
        {"a key path over the cap", "[HKEY_CURRENT_USER\\" + std::string(1025, 'k') + "]\n\"a\"=dword:1\n"},
        // One byte that is not UTF-8 drops only its line.
        {"an invalid UTF-8 byte in a text", "\"a\"=\"x\xFFy\"\n"},
        {"an invalid UTF-8 byte in a name", "\"\xFF\"=dword:1\n"},
        {"an encoded surrogate", "\"a\"=\"\xED\xA0\x80\"\n"},
        {"an overlong form", "\"a\"=\"\xC0\xAF\"\n"},
        {"beyond U+10FFFF", "\"a\"=\"\xF4\x90\x80\x80\"\n"},
        {"a sequence cut by the line's end", "\"a\"=\"x\xE2\x82\n"},
        {"a NUL byte", std::string("\"a") + '\0' + "\"=dword:1\n"},
        {"a continued value running into a bad line", "\"a\"=hex:01,\\\n\xFF" "02\n"},
    };
    const std::regex asideName(R"(registry\.reg\.corrupt-\d{8}-\d{6})");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path folder = dir_ / std::to_string(n++);
        const fs::path file = folder / "registry.reg";
        fs::create_directories(folder);
        // The bad line(s) between two good values of the same key.
        const std::string bytes = k + c.bad + "[HKEY_CURRENT_USER\\Software]\n\"after\"=dword:00000009\n";
        // The key line is repeated before "after" because some cases name another key, and "after"
        // would then not belong to Software.
        writeBytes(file, bytes);
        testing::internal::CaptureStderr();
        RegistryFileStore store(file);
        const std::string message = testing::internal::GetCapturedStderr();

        EXPECT_EQ(store.queryValue(u"Software", u"kept"), RegValue::dword(7));
        EXPECT_EQ(store.queryValue(u"Software", u"after"), RegValue::dword(9));
        // No part of the bad line may come through under this name, neither a shortened number nor
        // a value from another section.
        EXPECT_FALSE(store.queryValue(u"Software", u"a"));
        EXPECT_NE(message.find("line 5"), std::string::npos) << message;
        // The original whole beside the file, which holds what was read.
        const auto names = namesIn(folder);
        // The two files are the rewritten registry.reg and the copy set aside. The set is sorted,
        // so the copy is whichever end is not registry.reg.
        ASSERT_EQ(names.size(), 2u);
        const std::string aside = *names.begin() == "registry.reg" ? *names.rbegin() : *names.begin();
        EXPECT_TRUE(std::regex_match(aside, asideName)) << aside;
        EXPECT_EQ(readBytes(folder / aside), bytes);
        EXPECT_NE(message.find((folder / aside).string()), std::string::npos) << message;
        testing::internal::CaptureStderr();
        // No change was made through the first store, so loading alone must have rewritten the
        // file without the bad lines. If it had not, each start would report them and make another
        // copy.
        RegistryFileStore reread(file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the rewritten file reads cleanly";
        EXPECT_EQ(reread.queryValue(u"Software", u"kept"), RegValue::dword(7));
        EXPECT_EQ(reread.queryValue(u"Software", u"after"), RegValue::dword(9));
    }
}

// The same in a UTF-16 file: a lone surrogate or an odd last byte costs its line only.
TEST_F(RegistryFileStoreTest, AUtf16LineThatIsNotWellFormedIsDroppedAlone) {
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"kept\"=dword:00000007\n";
    // In the first case the bad line stands between two good ones. In the second, one extra byte
    // follows the last line break and makes half a unit, which counts as a line of its own.
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"lone surrogate", utf16leWithBom(text + u"\"a\"=\"\xD800\"\n\"after\"=dword:00000009\n")},
        {"odd last byte", utf16leWithBom(text + u"\"after\"=dword:00000009\n") + "x"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path file = dir_ / std::to_string(n++) / "registry.reg";
        fs::create_directories(file.parent_path());
        writeBytes(file, c.bytes);
        testing::internal::CaptureStderr();
        RegistryFileStore store(file);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.queryValue(u"Software", u"kept"), RegValue::dword(7));
        EXPECT_EQ(store.queryValue(u"Software", u"after"), RegValue::dword(9));
        // The count of exactly 1 shows that the damage did not spread to the neighbouring lines.
        EXPECT_NE(message.find("1 line that cannot be read (line"), std::string::npos) << message;
        EXPECT_EQ(namesIn(file.parent_path()).size(), 2u) << "the original copied aside";
    }
}

// Files beyond the caps: the first 10 000 values of a key and the first
// 10 000 keys of a file are kept, the rest dropped and counted, and the change
// that would go beyond a cap is refused.
TEST_F(RegistryFileStoreTest, ValuesAndKeysBeyondTheCapsAreDroppedAndTheRestKept) {
    // The sizes follow the store's constants, but the expected messages and names such as v9999
    // and K10000 spell out 10000, so a changed cap has to be changed here as well.
    constexpr std::size_t kValues = RegistryFileStore::kMaxValuesPerKey;
    constexpr std::size_t kKeys = RegistryFileStore::kMaxKeys;
    // The value is i % 10, a single digit that reads the same in decimal and hex: v9999 holds 9.
    auto valueLine = [](std::size_t i) { return "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n"; };
    {
        // One key three values over, a value set again, and a small key after it.
        std::string bytes = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Big]\n";
        // Writes v0 to v10002. The first 10,000 stay, and v10000, v10001 and v10002 are the three
        // reported.
        for (std::size_t i = 0; i < kValues + 3; ++i) bytes += valueLine(i);
        // v0 comes again when the key is already full: it replaces a value and so must be taken.
        // Small shows that the cap counts per key and that reading goes on after it.
        bytes += "\"v0\"=dword:00000005\n[HKEY_CURRENT_USER\\Small]\n\"a\"=dword:1\n";
        writeBytes(dir_ / "values.reg", bytes);
        testing::internal::CaptureStderr();
        RegistryFileStore store(dir_ / "values.reg");
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find((dir_ / "values.reg").string()), std::string::npos) << message;
        EXPECT_NE(message.find("3 values beyond the 10000 a key may hold (in HKEY_CURRENT_USER\\Big)"),
                  std::string::npos) << message;
        EXPECT_EQ(store.queryValue(u"Big", u"v0"), RegValue::dword(5)) << "a value set again is no new one";
        EXPECT_EQ(store.queryValue(u"Big", u"v9999"), RegValue::dword(9));
        EXPECT_FALSE(store.queryValue(u"Big", u"v10000"));
        EXPECT_EQ(store.queryValue(u"Small", u"a"), RegValue::dword(1));
        // The original aside, and a rewritten file that reads without a word.
        std::size_t aside = 0;
        // Adds a bool for each name, so aside is the number of copies made.
        for (const auto& name : namesIn(dir_)) aside += name.starts_with("values.reg.corrupt-");
        EXPECT_EQ(aside, 1u);
        testing::internal::CaptureStderr();
        RegistryFileStore reread(dir_ / "values.reg");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(reread.queryValue(u"Big", u"v9999"), RegValue::dword(9));

        // A full key takes no new value, but its values still change.
        EXPECT_FALSE(store.setValue(u"Big", u"new", RegValue::dword(1)));
        // The batch path has to respect the same cap as a single setValue.
        EXPECT_FALSE(store.applyChanges({{u"Big", u"new", RegValue::dword(1)}}));
        EXPECT_TRUE(store.setValue(u"Big", u"v1", RegValue::dword(7)));
        EXPECT_TRUE(store.setValue(u"Small", u"b", RegValue::dword(2)));
    }
    {
        // Three keys over: dropped with their values.
        std::string bytes = "Windows Registry Editor Version 5.00\n\n";
        // Writes K0 to K10002 with one value each, so the cap on values stays out of play. K10000
        // to K10002 are dropped, which gives the three keys and three values in the message.
        for (std::size_t i = 0; i < kKeys + 3; ++i)
            bytes += "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n" + valueLine(i);
        writeBytes(dir_ / "keys.reg", bytes);
        testing::internal::CaptureStderr();
        RegistryFileStore store(dir_ / "keys.reg");
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("3 key lines beyond the 10000 keys a file may hold (with 3 values)"),
                  std::string::npos) << message;
        // K0 to K9999 fill the cap exactly, so the root is not counted as one of the keys.
        EXPECT_EQ(store.queryValue(u"K9999", u"v9999"), RegValue::dword(9));
        EXPECT_FALSE(store.keyExists(u"K10000"));
        EXPECT_FALSE(store.createKey(u"K10000"));
        // K1 exists, but Sub would be a new key. Creating K1 again adds nothing and therefore
        // succeeds below.
        EXPECT_FALSE(store.createKey(u"K1\\Sub"));
        EXPECT_FALSE(store.applyChanges({{u"K10000", std::nullopt, {}}}));
        EXPECT_TRUE(store.createKey(u"K1"));
        EXPECT_TRUE(store.setValue(u"K1", u"more", RegValue::dword(3)));
    }
}

// A termination request stops the reading; the store then starts empty and
// never writes over the file.
TEST_F(RegistryFileStoreTest, ATerminationRequestStopsTheLoadAndLeavesTheFileAlone) {
    std::string bytes = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n";
    // 9000 values stay below the cap for a key, so nothing but the termination request can cut
    // this load short.
    for (int i = 0; i < 9000; ++i) bytes += "\"v" + std::to_string(i) + "\"=dword:00000001\n";
    fs::create_directories(file_.parent_path());
    writeBytes(file_, bytes);
    requestTermination();
    testing::internal::CaptureStderr();
    {
        RegistryFileStore store(file_);
        const std::string message = testing::internal::GetCapturedStderr();
        // The flag is shared by the whole process, so it must not outlast this load. Clearing it
        // before createKey also shows that the refusal comes from the unfinished load and not from
        // a flag that is still set.
        clearTerminationRequest();
        EXPECT_NE(message.find("was not read to its end: Nelvo is ending"), std::string::npos) << message;
        EXPECT_FALSE(store.keyExists(u"Software"));
        EXPECT_FALSE(store.createKey(kTamberRoot));
    }
    // Read after the store has ended, because its last save must not replace the half-read file
    // either.
    EXPECT_EQ(fileText(), bytes);
    EXPECT_EQ(namesIn(file_.parent_path()), std::set<std::string>{"registry.reg"});
}

TEST_F(RegistryFileStoreTest, MovingAsideNeverReplacesAnEarlierCorruptFile) {
    fs::create_directories(file_.parent_path());
    // Earlier files under every name the next few seconds could give.
    std::set<std::string> decoys;
    const std::time_t now = std::time(nullptr);
    // Takes seven names, from one second ago to five seconds ahead. The store has to be built
    // within that span for its own stamp to meet a name in use.
    for (std::time_t t = now - 1; t <= now + 5; ++t) {
        std::tm tm{};
        // Local time, as in the store's stamp; with UTC the names would miss each other wherever
        // the zone has an offset.
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        const std::string name = std::string("registry.reg.corrupt-") + stamp;
        // Each file holds its own name, so an overwritten or exchanged file is noticed when it is
        // read back.
        writeBytes(file_.parent_path() / name, "earlier " + name);
        decoys.insert(name);
    }
    writeBytes(file_, "not a settings file\n");

    testing::internal::CaptureStderr();
    {
        RegistryFileStore store(file_);
        const std::string message = testing::internal::GetCapturedStderr();
        auto names = namesIn(file_.parent_path());
        // Once the earlier files are checked and taken out of the set, just the newly moved file
        // is left.
        for (const auto& d : decoys) {
            EXPECT_EQ(readBytes(file_.parent_path() / d), "earlier " + d);
            names.erase(d);
        }
        ASSERT_EQ(names.size(), 1u);
        const std::string aside = *names.begin();
        // With the plain stamp already in use, the name gets ".1" added.
        EXPECT_TRUE(std::regex_match(aside, std::regex(R"(registry\.reg\.corrupt-\d{8}-\d{6}\.1)"))) << aside;
        EXPECT_EQ(readBytes(file_.parent_path() / aside), "not a settings file\n");
        EXPECT_NE(message.find((file_.parent_path() / aside).string()), std::string::npos) << message;

        // The store starts empty and writes a new file beside the moved one.
        ASSERT_TRUE(store.createKey(kTamberRoot));
        ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(4)));
        EXPECT_EQ(readBytes(file_.parent_path() / aside), "not a settings file\n");
    }
    RegistryFileStore reloaded(file_);
    EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profile"), RegValue::dword(4));
}

TEST_F(RegistryFileStoreTest, FileThatCannotBeReadIsLeftAloneAndNeverReplaced) {
    // Reading a folder as a file fails for root too, so this case needs no change of permissions.
    fs::create_directories(file_);  // a folder where the file should be
    writeBytes(file_ / "inside", "kept");
    testing::internal::CaptureStderr();
    RegistryFileStore store(file_);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(file_.string()), std::string::npos) << message;

    // Nothing is known about what stands at the path, so a save could destroy it. The change is
    // refused outright and does not enter the tree, unlike a change whose save fails.
    EXPECT_FALSE(store.createKey(kTamberRoot));
    EXPECT_FALSE(store.keyExists(kTamberRoot));
    EXPECT_EQ(readBytes(file_ / "inside"), "kept");
    EXPECT_EQ(namesIn(file_.parent_path()), std::set<std::string>{"registry.reg"});
}

TEST_F(RegistryFileStoreTest, UnwritableFolderFailsOnceAndKeepsTheChangesForTheNextSave) {
    RegistryFileStore store(file_);
    ASSERT_TRUE(store.createKey(kTamberRoot));
    ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(1)));
    const std::string before = fileText();
    const fs::path folder = file_.parent_path();
    // Read and search permission remain, so the existing file can still be read, but no entry can
    // be made in the folder, and a save needs its temporary file there.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        PermissionsEnforced enforced;
        if (!enforced.effective()) GTEST_SKIP() << "file permissions cannot be enforced here";
        testing::internal::CaptureStderr();
        // False here means that the change is not on disk. It is still taken into the tree, as the
        // queries after this block show.
        EXPECT_FALSE(store.setValue(kTamberRoot, u"profile", RegValue::dword(2)));
        EXPECT_FALSE(store.setValue(kTamberRoot, u"profileAC", RegValue::dword(2)));
        EXPECT_FALSE(store.createKey(kTamberRoot + u"\\Normal"));
        const std::string message = testing::internal::GetCapturedStderr();
        // One report for the run of failures, naming the folder.
        EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
        // Three changes failed and there is one line break in the output, so the second and third
        // failure were silent.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    // Kept in memory, not on disk.
    EXPECT_EQ(store.queryValue(kTamberRoot, u"profile"), RegValue::dword(2));
    EXPECT_EQ(store.queryValue(kTamberRoot, u"profileAC"), RegValue::dword(2));
    EXPECT_TRUE(store.keyExists(kTamberRoot + u"\\Normal"));
    // saved() tells whether the disk has caught up with the tree.
    EXPECT_FALSE(store.saved());
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"registry.reg"});

    // The next save, even of a value already held, writes them all.
    fs::permissions(folder, fs::perms::owner_all);
    // The value is already 2 in memory. A store that skipped equal values without looking at
    // unsaved changes would write nothing here and leave the other two changes off the disk.
    EXPECT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(2)));
    EXPECT_TRUE(store.saved());
    RegistryFileStore reloaded(file_);
    EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profile"), RegValue::dword(2));
    EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profileAC"), RegValue::dword(2));
    EXPECT_TRUE(reloaded.keyExists(kTamberRoot + u"\\Normal"));
}

TEST_F(RegistryFileStoreTest, FolderThatCannotBeCreatedFails) {
    file_ = dir_ / "blocked" / "nelvo" / "registry.reg";
    // Built before "blocked" exists, so the load simply finds no file and the failure belongs to
    // the save. A file in the place of a parent folder stops root as well.
    RegistryFileStore store(file_);
    writeBytes(dir_ / "blocked", "a file, not a folder");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.createKey(kTamberRoot));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("blocked"), std::string::npos);
    EXPECT_FALSE(store.saved());
    EXPECT_FALSE(fs::exists(file_));
}

// A disk that fills up in the middle of a save: the old file stays whole.
TEST_F(RegistryFileStoreTest, SaveFailingMidwayLeavesTheOldFileIntact) {
    // No retry while the limit holds: a write beyond it would raise SIGXFSZ.
    RegistryFileStore store(file_, {.write = {}, .firstRetry = std::chrono::hours(1)});
    ASSERT_TRUE(store.createKey(kTamberRoot));
    ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(1)));
    const std::string before = fileText();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // The limit lies 100 bytes above the present file, while the new value adds at least 400, so
    // the write starts well and breaks off partway.
    limited.rlim_cur = before.size() + 100;
    // Beyond the limit the kernel sends SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead. It must be ignored before the limit is set and
    // handled again only after the limit is lifted.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    testing::internal::CaptureStderr();
    // The result is kept and checked later, because a failing check prints, and output that goes
    // to a file would fall under the same limit.
    const bool stored = store.setValue(kTamberRoot, u"InstallStatus", RegValue::sz(std::u16string(400, u'x')));
    testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(stored);
    EXPECT_TRUE(store.queryValue(kTamberRoot, u"InstallStatus")) << "kept for the next save";
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(namesIn(file_.parent_path()), std::set<std::string>{"registry.reg"});
    // A fresh store reads the disk, where the value must be missing although the first store still
    // holds it.
    EXPECT_FALSE(RegistryFileStore(file_).queryValue(kTamberRoot, u"InstallStatus"));
}

// A disk that is full, then has room again: the writes fail while the flag is set.
class FullDisk {
public:
    // The write function keeps a pointer to this object, and the store may call it from its retry
    // thread and in its last save. The FullDisk must therefore be declared before the store and
    // outlive it.
    RegistryFileStore::Options options(std::chrono::milliseconds firstRetry,
                                       std::chrono::milliseconds longestRetry = std::chrono::minutes(1)) {
        RegistryFileStore::Options o;
        o.write = [this](const fs::path& target, const std::string& bytes, std::string& why) {
            // Counted before the check for space, so failed tries count as well.
            ++attempts;
            if (full) {
                why = "No space left on device";
                return false;
            }
            fs::create_directories(target.parent_path());
            writeBytes(target, bytes);
            return true;
        };
        o.firstRetry = firstRetry;
        o.longestRetry = longestRetry;
        return o;
    }
    // Atomic because the test thread sets and reads these while the store's retry thread may be
    // inside the write function.
    std::atomic<bool> full{false};
    std::atomic<int> attempts{0};
};

// Waits for the condition for up to 30 s.
template <class F>
bool eventually(F condition) {
    // The steady clock does not jump when the system time is set. The limit turns a condition that
    // stays false into a failed check instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A change made while the disk is full stays in the tree, and the next save,
// a retry or the store's end writes the whole tree with it; the recovery is
// said once.
TEST_F(RegistryFileStoreTest, AChangeMadeWhileTheDiskIsFullIsSavedWithTheRest) {
    test::TempFolder cwd("registry-log", test::TempFolder::Enter::Yes);  // the log goes here
    // Outside the blocks below, so that it outlives the three stores that write through it.
    FullDisk disk;
    {
        // The next save: retries far off, so only the change saves.
        RegistryFileStore store(file_, disk.options(std::chrono::hours(1)));
        ASSERT_TRUE(store.createKey(kTamberRoot));
        ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(1)));
        disk.full = true;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.setValue(kTamberRoot, u"brightness", RegValue::dword(5)));
        // A batch whose save fails is also kept in the tree, including the key it creates. This
        // differs from a batch with an invalid change, of which nothing is kept.
        EXPECT_FALSE(store.applyChanges({{kTamberRoot + u"\\Normal", std::nullopt, {}},
                                         {kTamberRoot + u"\\Normal", u"CPU", RegValue::dword(2)}}));
        const std::string failed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.queryValue(kTamberRoot, u"brightness"), RegValue::dword(5)) << "as the window shows it";
        EXPECT_FALSE(RegistryFileStore(file_).queryValue(kTamberRoot, u"brightness"));
        // Two changes failed, but one line was printed for the run of failures.
        EXPECT_EQ(std::count(failed.begin(), failed.end(), '\n'), 1) << failed;
        EXPECT_NE(failed.find("No space left on device"), std::string::npos) << failed;

        disk.full = false;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(2)));
        // The second successful save has to be silent; the exact comparison below would show a
        // repeated message.
        EXPECT_TRUE(store.setValue(kTamberRoot, u"profileAC", RegValue::dword(3)));
        const std::string again = testing::internal::GetCapturedStderr();
        EXPECT_EQ(again, "nelvo: the settings are saved again in " + file_.string() + "\n");
        RegistryFileStore reloaded(file_);
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"brightness"), RegValue::dword(5));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot + u"\\Normal", u"CPU"), RegValue::dword(2));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profile"), RegValue::dword(2));
        EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profileAC"), RegValue::dword(3));
    }
    const std::string log = readBytes(cwd / "tamber.log");
    EXPECT_NE(log.find("\tSettings saved again\r\n"), std::string::npos) << log;
    // The first and the last occurrence are the same one, so the line is in the log once.
    EXPECT_EQ(log.find("\tSettings saved again\r\n"), log.rfind("\tSettings saved again\r\n")) << "once";

    {
        // A retry: with no further change, the thread saves once there is room.
        RegistryFileStore store(file_, disk.options(std::chrono::milliseconds(1), std::chrono::milliseconds(4)));
        disk.full = true;
        // Reset before the change, so the count holds the try made by setValue itself and the
        // retries after it. Waiting for 4 therefore means at least three retries.
        disk.attempts = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.setValue(kTamberRoot, u"HDoff", RegValue::dword(600)));
        EXPECT_TRUE(eventually([&] { return disk.attempts >= 4; })) << "retried while the disk stays full";
        disk.full = false;
        // Nothing is changed after the disk has room again, so just the retry thread can bring
        // saved() to true.
        EXPECT_TRUE(eventually([&] { return store.saved(); }));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(RegistryFileStore(file_).queryValue(kTamberRoot, u"HDoff"), RegValue::dword(600));
        // This store loaded the brightness saved in the first block, and saving its tree must not
        // lose it.
        EXPECT_EQ(RegistryFileStore(file_).queryValue(kTamberRoot, u"brightness"), RegValue::dword(5));
    }
    {
        // The end of the run: the store's last save.
        RegistryFileStore store(file_, disk.options(std::chrono::hours(1)));
        disk.full = true;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.setValue(kTamberRoot, u"sleeping", RegValue::dword(900)));
        // There is room again before the store ends, but the next retry is an hour away, so the
        // value can reach the file only through the save made as the store is destroyed.
        disk.full = false;
    }
    // Taken after the block, so that anything the store prints while it ends is captured too.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(RegistryFileStore(file_).queryValue(kTamberRoot, u"sleeping"), RegValue::dword(900));
}

TEST_F(RegistryFileStoreTest, ConcurrentWritersLeaveEveryValueInTheFile) {
    constexpr uint32_t kEach = 40;
    RegistryFileStore store(file_);
    ASSERT_TRUE(store.createKey(u"Software\\Shared"));
    // Each thread writes to a key of its own and also to a shared one, so the saves compete over
    // the whole tree as well as within one key.
    auto writer = [&](int id) {
        const std::u16string own = u"Software\\T" + std::u16string(1, char16_t(u'0' + id));
        EXPECT_TRUE(store.createKey(own));
        for (uint32_t i = 0; i < kEach; ++i) {
            // The two letters make 40 distinct names that differ by more than case: i = 0 gives
            // vAa, i = 25 gives vZa and i = 27 gives vBb.
            const std::u16string name = u"v" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                        std::u16string(1, char16_t(u'a' + i / 26));
            EXPECT_TRUE(store.setValue(own, name, RegValue::dword(i)));
            // Once a change is reported, every later file holds it: no save
            // may be built from a tree older than the one it replaces.
            EXPECT_EQ(RegistryFileStore(file_).queryValue(own, name), RegValue::dword(i));
            // The thread's digit starts the name, so the threads do not overwrite each other in
            // the shared key. The value carries it too: i = 5 on thread 2 gives 2005 under 2vFa.
            EXPECT_TRUE(store.setValue(u"Software\\Shared", char16_t(u'0' + id) + name,
                                       RegValue::dword(i + 1000 * id)));
            EXPECT_TRUE(store.queryValue(own, name).has_value());
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();

    // With both threads finished, a fresh store has to find the 160 values in the file, so no save
    // dropped what the other thread had written.
    RegistryFileStore reloaded(file_);
    for (int id : {1, 2}) {
        const std::u16string own = u"Software\\T" + std::u16string(1, char16_t(u'0' + id));
        for (uint32_t i = 0; i < kEach; ++i) {
            const std::u16string name = u"v" + std::u16string(1, char16_t(u'A' + i % 26)) +
                                        std::u16string(1, char16_t(u'a' + i / 26));
            EXPECT_EQ(reloaded.queryValue(own, name), RegValue::dword(i));
            EXPECT_EQ(reloaded.queryValue(u"Software\\Shared", char16_t(u'0' + id) + name),
                      RegValue::dword(i + 1000 * id));
        }
    }
    EXPECT_EQ(namesIn(file_.parent_path()), std::set<std::string>{"registry.reg"});
}

TEST(RegistryFileStoreDefaultPath, FollowsXdgConfigHome) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copied at once, since setenv may invalidate what getenv returned. Afterwards the pointers
    // serve just to tell whether the variables were set.
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = home ? home : "";

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    EXPECT_EQ(RegistryFileStore::defaultPath(), fs::path("/srv/config/nelvo/registry.reg"));
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored, as relative paths must be
    EXPECT_EQ(RegistryFileStore::defaultPath(), fs::path("/home/someone/.config/nelvo/registry.reg"));
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty variable counts as unset; taken literally, it would lead to a path without a base
    // folder.
    EXPECT_EQ(RegistryFileStore::defaultPath(), fs::path("/home/someone/.config/nelvo/registry.reg"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryFileStore::defaultPath(), fs::path("/home/someone/.config/nelvo/registry.reg"));

    // There is no else here because the variable has just been unset. HOME was set above, so it
    // has to be removed again if it was missing before.
    if (xdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (home) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

}  // namespace
}  // namespace nelvo

namespace nelvo {
namespace {

// A settings file kept elsewhere and linked in (as profile files may be) is
// saved through the link, which stays; also one whose target does not exist yet.
TEST_F(RegistryFileStoreTest, SavesWriteThroughASymbolicLink) {
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "target not made yet");
        const fs::path elsewhere = dir_ / (targetExists ? "kept" : "later") / "settings.reg";
        fs::create_directories(elsewhere.parent_path());
        fs::create_directories(file_.parent_path());
        // Removes the link left by the first round; fs::remove does not follow it, so the target
        // stays.
        fs::remove(file_);
        // In the second round the link points at nothing, so the store has to start empty and
        // create the target on its first save.
        if (targetExists) writeBytes(elsewhere, "Windows Registry Editor Version 5.00\n");
        // A relative link, as a dotfile manager makes them.
        fs::create_symlink(fs::relative(elsewhere, file_.parent_path()), file_);
        {
            RegistryFileStore store(file_);
            ASSERT_TRUE(store.createKey(kTamberRoot));
            ASSERT_TRUE(store.setValue(kTamberRoot, u"profile", RegValue::dword(3)));
        }
        // Renaming a new file over this path would replace the link with a plain file and cut it
        // off from the target.
        EXPECT_TRUE(fs::is_symlink(file_));
        EXPECT_NE(readBytes(elsewhere).find("\"profile\"=dword:00000003"), std::string::npos);
        EXPECT_EQ(RegistryFileStore(file_).queryValue(kTamberRoot, u"profile"), RegValue::dword(3));
    }
}

// The temporary files of saves killed midway are removed at the next start.
TEST_F(RegistryFileStoreTest, TemporariesOfEndedProcessesAreRemovedAtStart) {
    fs::create_directories(file_.parent_path());
    // Forking yields a process id that was really in use and has ended. The child leaves with
    // _exit, so it runs none of the test program's exit handlers. The wait matters as well: until
    // it is reaped, the child remains as a zombie and its id still looks alive.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string dead = ".registry.reg." + std::to_string(ended) + ".3.tmp";
    // The parent of the test program is still running, so a temporary file with its id may belong
    // to a save in progress.
    const std::string live = ".registry.reg." + std::to_string(::getppid()) + ".0.tmp";
    // The process has ended, but the name belongs to another settings file in the same folder,
    // which this store must leave alone.
    const std::string other = ".other.reg." + std::to_string(ended) + ".1.tmp";
    for (const std::string& name : {dead, live, other}) writeBytes(file_.parent_path() / name, "partial");

    RegistryFileStore store(file_);
    // The clean-up happens in the constructor. registry.reg is not in the list because building a
    // store on a missing file does not create it.
    EXPECT_EQ(namesIn(file_.parent_path()), (std::set<std::string>{live, other}))
        << "only the ended process's temporary of this file goes";
}

TEST_F(RegistryFileStoreTest, ABatchIsOneSaveAndAllOrNothing) {
    RegistryFileStore store(file_);
    // An entry without a value name creates its key. The keys stand before the values set in them,
    // since a value cannot go into a missing key.
    const std::vector<RegChange> changes = {
        {kTamberRoot, std::nullopt, {}},
        {kTamberRoot, u"profile", RegValue::dword(2)},
        {kTamberRoot + u"\\Normal", std::nullopt, {}},
        {kTamberRoot + u"\\Normal", u"CPU", RegValue::dword(4)},
    };
    ASSERT_TRUE(store.applyChanges(changes));
    RegistryFileStore reloaded(file_);
    EXPECT_EQ(reloaded.queryValue(kTamberRoot, u"profile"), RegValue::dword(2));
    EXPECT_EQ(reloaded.queryValue(kTamberRoot + u"\\Normal", u"CPU"), RegValue::dword(4));

    const std::string before = fileText();
    // The first change is valid by itself and the second names a missing key. The profile must
    // then stay at 2 in memory as well as on disk.
    EXPECT_FALSE(store.applyChanges({{kTamberRoot, u"profile", RegValue::dword(3)},
                                     {kTamberRoot + u"\\Missing", u"CPU", RegValue::dword(1)}}));
    EXPECT_EQ(store.queryValue(kTamberRoot, u"profile"), RegValue::dword(2)) << "none of a failed batch";
    EXPECT_EQ(fileText(), before);
}

}  // namespace
}  // namespace nelvo
