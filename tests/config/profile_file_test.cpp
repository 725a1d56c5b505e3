/*
 * Checks how INI-style profile files are read and changed, and how program paths are mapped to
 * file system paths. Most tests walk a table: a case's text is turned into bytes, written into the
 * fixture's temporary folder and read or changed through the profile functions. Reading cases
 * compare the decoded value, writing cases the raw bytes of the whole file and the names left in
 * the folder. The permission test runs its write in a child process when started as root. The path
 * tests need no fixture and compare with the current folder.
 */
#include "config/profile_file.h"

#include "config/data_path.h"
#include "support/temp_folder.h"
#include "support/file_bytes.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace nelvo {
namespace {
using namespace test::files;

namespace fs = std::filesystem;

// The file forms the reader has to tell apart. Utf16LeNoBom carries no mark, so it can be
// recognised only from the bytes of the text itself.
enum class Enc { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf16LeNoBom };

const char* encName(Enc enc) {
    switch (enc) {
        case Enc::Utf8: return "UTF-8";
        case Enc::Utf8Bom: return "UTF-8 with BOM";
        case Enc::Utf16LeBom: return "UTF-16LE with BOM";
        case Enc::Utf16BeBom: return "UTF-16BE with BOM";
        case Enc::Utf16LeNoBom: return "UTF-16LE without BOM";
    }
    // Reached only for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new encoding lacks its name.
    return "?";
}

// The test's own encoder: valid UTF-16 in, the file's bytes out.
std::string encodeAs(std::u16string_view text, Enc enc) {
    std::string out;
    if (enc == Enc::Utf8 || enc == Enc::Utf8Bom) {
        if (enc == Enc::Utf8Bom) out = "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // Joins a surrogate pair into one code point; ++i consumes the low half, which is why
            // the input has to be valid. For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x10000
            // plus 0x200 gives 0x1F600.
            if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                // Two bytes hold 5 + 6 bits: U+00E9 becomes C3 A9, the bytes expected in the
                // byte-order mark case of kWriteCases.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                // Three bytes hold 4 + 6 + 6 bits: U+4E2D becomes E4 B8 AD. The reader test for a
                // cut sequence ends its file after the first two of these bytes.
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                // Four bytes hold 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    // Utf16LeNoBom matches neither line, so its output starts directly with the text, low byte
    // first.
    if (enc == Enc::Utf16LeBom) out = "\xFF\xFE";
    if (enc == Enc::Utf16BeBom) out = "\xFE\xFF";
    for (char16_t c : text) {
        // Works on code units, so a surrogate pair needs no joining here: its halves are written
        // one after the other. U+4E2D gives lo 2D and hi 4E.
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        if (enc == Enc::Utf16BeBom) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    }
    return out;
}

std::u16string withCrLf(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        // Expects bare LF in the text; a CRLF already there would become CR CR LF.
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// Runs `action` with an ordinary user's permissions: as root, permission bits
// do not stop writes, so the action runs in a child process that has become
// "nobody". nullopt when that is not possible here.
std::optional<bool> asOrdinaryUser(const std::function<bool()>& action) {
    // Without root the permission bits already apply, so no child is needed and the action runs in
    // this process.
    if (::geteuid() != 0) return action();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups, and leftover root groups could still grant access. Exit code 2 is kept for a
        // failed switch, so it cannot be mistaken for the action's answer of 1 or 0. _exit skips
        // the exit handlers and stream buffers copied from the test process.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(action() ? 1 : 0);
    }
    int status = 0;
    // A child ended by a signal has no exit code to trust, so it counts as no answer, like a
    // failed switch. Only this code comes back from the child: changes it makes to variables are
    // lost, changes to files remain.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reachable by the unprivileged child of asOrdinaryUser.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    test::TempFolder temp_{"profile"};
    const fs::path& folder_ = temp_.path();
};

// ---------------------------------------------------------------- reading

const std::u16string kOptionsText = uR"(Orphan=before any section
[EC]
SlientPort=100
  brightnessport  =  101	
; KBPort=5
   # AudioPort=6
LANport
VIDport="  spaced  "
LVDSport='12'
Mixed="unbalanced'
Empty=
[ec]
SlientPort=999
Extra=only in the second [ec]
[OPTIONS]
KBsec1=300
KBsec1=301
InstallStatus=Mitte ümlaut 中文 😀
Note=1 ; not a comment
=nameless
[ Spaced Section ]
key=in spaced
[dynamic]
IDC_BUTTON_default =Default
LVDS_10 = Panel
Tail=no line end)";

// One lookup in kOptionsText. The fifth value may be left out and is then 255.
struct ReadCase {
    const char* what;
    std::u16string section;
    std::u16string key;
    std::optional<std::u16string> expected;  // nullopt: the default
    // Counted in UTF-16 code units, so an emoji takes two. The InstallStatus text has 16 units
    // before its emoji: a limit of 17 would keep half the pair and gives 16 units, while 18 keeps
    // the pair.
    std::size_t maxChars = 255;
};

// Repeated names in the text have differing values, so a wrong choice is visible: SlientPort is
// 100 in the first [EC] and 999 in the second. Extra stands only in the second and has to be
// missing, which shows that equal sections are not merged.
const ReadCase kReadCases[] = {
    {"plain key", u"EC", u"SlientPort", u"100"},
    {"names match without regard to case; the first section wins", u"ec", u"SLIENTPORT", u"100"},
    {"only the first matching section is searched", u"EC", u"Extra", std::nullopt},
    {"blanks around names and values are ignored", u"EC", u"BrightnessPort", u"101"},
    {"';' comment line", u"EC", u"KBPort", std::nullopt},
    {"'#' comment line after blanks", u"EC", u"AudioPort", std::nullopt},
    {"line without '=' is no key", u"EC", u"LANport", std::nullopt},
    {"double quotes removed, blanks inside kept", u"EC", u"VIDport", u"  spaced  "},
    {"single quotes removed", u"EC", u"LVDSport", u"12"},
    {"unequal quotes kept", u"EC", u"Mixed", u"\"unbalanced'"},
    {"empty value is a value", u"EC", u"Empty", u""},
    {"duplicate key: the first wins", u"OPTIONS", u"KBsec1", u"300"},
    {"non-ASCII text, with a surrogate pair", u"OPTIONS", u"InstallStatus", u"Mitte ümlaut 中文 😀"},
    {"';' after a value belongs to the value", u"OPTIONS", u"Note", u"1 ; not a comment"},
    {"missing key", u"OPTIONS", u"TaskWaitSec", std::nullopt},
    {"empty key name asked for", u"OPTIONS", u"", std::nullopt},
    {"missing section", u"version", u"series", std::nullopt},
    {"entries before the first section belong to none", u"EC", u"Orphan", std::nullopt},
    {"blanks inside the brackets", u"spaced section", u"key", u"in spaced"},
    {"names asked for are trimmed too", u" dynamic ", u"IDC_BUTTON_default ", u"Default"},
    {"key with trailing blank", u"dynamic", u"LVDS_10 ", u"Panel"},
    {"last line without line end", u"dynamic", u"Tail", u"no line end"},
    {"cut to maxChars", u"OPTIONS", u"InstallStatus", u"Mitte", 5},
    {"a cut never splits a surrogate pair", u"OPTIONS", u"InstallStatus", u"Mitte ümlaut 中文 ", 17},
    {"the whole pair fits", u"OPTIONS", u"InstallStatus", u"Mitte ümlaut 中文 😀", 18},
    {"maxChars 0", u"EC", u"SlientPort", u"", 0},
    {"the default is cut too", u"EC", u"missing", u"<de", 3},
};

// This text occurs nowhere in kOptionsText, so a result equal to it cannot have been read from the
// file.
const std::u16string kDefault = u"<default>";

TEST_F(ProfileFileTest, ReadsTextsInEveryEncodingAndLineEnd) {
    const fs::path file = folder_ / "options12.ini";
    for (Enc enc : {Enc::Utf8, Enc::Utf8Bom, Enc::Utf16LeBom, Enc::Utf16BeBom, Enc::Utf16LeNoBom}) {
        for (bool crlf : {false, true}) {
            // Five encodings with two line ends give ten forms of the same text, and each has to
            // yield identical results.
            writeBytes(file, encodeAs(crlf ? withCrLf(kOptionsText) : kOptionsText, enc));
            const ProfileFile parsed = ProfileFile::load(file);
            for (const ReadCase& c : kReadCases) {
                SCOPED_TRACE(std::string(c.what) + ", " + encName(enc) + (crlf ? ", CRLF" : ", LF"));
                // The limit applies to the default as well: with 3 it becomes "<de", with 255 it
                // stays whole.
                const std::u16string expected = c.expected ? *c.expected : kDefault.substr(0, c.maxChars);
                // Checked both through the function that takes the path and through the file
                // parsed once above, so the two ways of reading cannot drift apart.
                EXPECT_EQ(getProfileString(file, c.section, c.key, kDefault, c.maxChars), expected);
                EXPECT_EQ(parsed.getString(c.section, c.key, kDefault, c.maxChars), expected);
            }
        }
    }
}

TEST_F(ProfileFileTest, MissingFileGivesTheDefaults) {
    const fs::path file = folder_ / "options99.ini";
    EXPECT_EQ(getProfileString(file, u"OPTIONS", u"InstallStatus", u"None", 255), u"None");
    EXPECT_EQ(getProfileInt(file, u"EC", u"SlientPort", 0), 0);
    // A negative default shows that the number is handed back as given and not replaced by 0.
    EXPECT_EQ(getProfileInt(file, u"EC", u"SlientPort", -5), -5);
    EXPECT_FALSE(ProfileFile::load(file).exists());
    // A folder in place of the file reads as missing too.
    EXPECT_EQ(getProfileString(folder_, u"EC", u"x", u"d", 255), u"d");
}

struct IntCase {
    const char16_t* key;
    int32_t expected;
};

TEST_F(ProfileFileTest, ReadsIntegersFromTheLeadingDecimalDigits) {
    const std::u16string text = uR"([n]
plain=42
neg=-17
plus=+8
lead=   	12
quoted=" 7"
trail=12abc
alpha=abc
empty=
blank=   
signonly=-
spaceAfterSign=- 5
max=2147483647
negMin=-2147483648
wrapToMinusOne=4294967295
wrapToZero=4294967296
wrapLong=99999999999
hex=0x1F
fraction=3.9
)";
    // 77 is the default and is expected for a missing key and for a value that is empty or blank.
    // Text without leading digits, such as abc or a lone sign, gives 0 instead. Too large numbers
    // keep their low 32 bits: 99999999999 minus 23 times 4294967296 leaves 1215752191, and
    // 4294967295 becomes -1. In the quoted value the quotes go first, then the blank before the 7
    // is skipped.
    const IntCase cases[] = {
        {u"plain", 42}, {u"neg", -17}, {u"plus", 8}, {u"lead", 12}, {u"quoted", 7},
        {u"trail", 12}, {u"alpha", 0}, {u"empty", 77}, {u"blank", 77}, {u"signonly", 0},
        {u"spaceAfterSign", 0}, {u"max", INT32_MAX}, {u"negMin", INT32_MIN}, {u"wrapToMinusOne", -1},
        {u"wrapToZero", 0}, {u"wrapLong", 1215752191}, {u"hex", 0}, {u"fraction", 3}, {u"missing", 77},
    };
    const fs::path file = folder_ / "numbers.ini";
    for (Enc enc : {Enc::Utf8, Enc::Utf16LeBom}) {
        writeBytes(file, encodeAs(withCrLf(text), enc));
        for (const IntCase& c : cases) {
            SCOPED_TRACE(std::string(encName(enc)) + ", key " + encodeAs(c.key, Enc::Utf8));
            // The section is [n] in the file, so this lookup also relies on names matching without
            // regard to case.
            EXPECT_EQ(getProfileInt(file, u"N", c.key, 77), c.expected);
        }
        EXPECT_EQ(getProfileInt(file, u"missing", u"plain", 77), 77);
    }
}

TEST_F(ProfileFileTest, UndecodableBytesReadAsReplacementCharacters) {
    const std::string bytes =
        "[a]\n"
        "bad=\xFF\xFEok\xC3\n"        // stray bytes, a lead byte without its continuation
        "overlong=\xC0\xAF\n"         // an overlong '/' is no character
        "surrogate=\xED\xA0\x80\n"    // UTF-8 may not encode surrogates
        "after=fine\n"
        "cut=\xE4\xB8";               // a sequence cut by the end of the file
    const ProfileFile profile = ProfileFile::fromBytes(bytes);
    // Each undecodable byte becomes one U+FFFD: FF and FE give two, the lone C3 a third. The line
    // feed after C3 is not swallowed as its continuation, so the next key still starts on its own
    // line.
    EXPECT_EQ(profile.find(u"a", u"bad"), u"\uFFFD\uFFFDok\uFFFD");
    EXPECT_EQ(profile.find(u"a", u"overlong"), u"\uFFFD\uFFFD");
    EXPECT_EQ(profile.find(u"a", u"surrogate"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(profile.find(u"a", u"after"), u"fine");
    // E4 B8 are the first two bytes of a three-byte character and still count as two separate bad
    // bytes, not as one cut character.
    EXPECT_EQ(profile.find(u"a", u"cut"), u"\uFFFD\uFFFD");

    // UTF-16 with a lone surrogate and an odd byte at the end.
    const std::string wide = encodeAs(u"[a]\r\nlone=x", Enc::Utf16LeBom) + std::string("\x00\xD8", 2) + "!";
    // The bytes 00 D8 are the unit D800 in little-endian order. It is kept as it is, unlike bad
    // UTF-8, and the single byte after it does not show up in the value.
    EXPECT_EQ(ProfileFile::fromBytes(wide).find(u"a", u"lone"), u"x\xD800");
}

// Random bytes built from the characters that matter to the parser: nothing
// may crash, and a value written is the value read back.
TEST_F(ProfileFileTest, ArbitraryBytesNeverBreakReadingOrWriting) {
    static const char kAlphabet[] = "[]=;#\r\n \t\"'aA\x00\xFF\xFE\xEF\xBB\xBF\xC3\x80\xD8";
    // The length is passed because the alphabet contains a NUL, at which a plain conversion would
    // stop; minus 1 leaves out the closing NUL of the literal.
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    // A fixed seed gives the same sequence in each run, so the round named in a failure can be
    // repeated.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const std::size_t size = next() % 64;
        // The shift drops the lowest bits, which repeat in short cycles in a generator that wraps
        // at a power of two.
        for (std::size_t i = 0; i < size; ++i) bytes += alphabet[(next() >> 8) % alphabet.size()];
        SCOPED_TRACE("round " + std::to_string(round));
        const ProfileFile profile = ProfileFile::fromBytes(bytes);
        (void)profile.getInt(u"a", u"a", 0);
        (void)profile.getString(u"A", u"a", u"", 3);
        // withValue hands back the new bytes and touches no file. Writing has to succeed whatever
        // the old bytes were, even if they hold no section or already contain the key.
        const auto written = profile.withValue(u"a", u"a", u"v1");
        ASSERT_TRUE(written.has_value());
        // Parsing the result again shows that the entry written is the one a lookup finds first,
        // also among duplicates and broken lines.
        EXPECT_EQ(ProfileFile::fromBytes(*written).find(u"a", u"a"), u"v1");
    }
}

// ---------------------------------------------------------------- writing

struct WriteCase {
    const char* what;
    // No file and an empty file are separate cases, though both are expected to end as the same
    // new file.
    std::optional<std::string> before;  // nullopt: no file
    std::u16string section;
    std::u16string key;
    std::u16string value;
    std::string after;
};

// Added lines take the line end the file already uses, and a last line without one gets it first:
// CRLF text ending in x=1 becomes x=1, k=v, both ended by CRLF. Replacing 0409 also drops the
// blank behind it, while the blanks around '=' stay. Values with outer blanks or quotes get an
// extra pair of quotes because reading trims blanks and removes one pair.
const WriteCase kWriteCases[] = {
    {"replace in place keeps the key's spelling, the spacing, comments and line ends",
     "; stamp\r\n[Language]\r\n  Default = 0409 \r\n; note\r\nother=1\r\n", u"language", u"default", u"0416",
     "; stamp\r\n[Language]\r\n  Default = 0416\r\n; note\r\nother=1\r\n"},
    {"the first matching section and key are replaced; LF stays LF", "[A]\nk=1\nk=2\n[a]\nk=3\n", u"a", u"K",
     u"9", "[A]\nk=9\nk=2\n[a]\nk=3\n"},
    {"an empty value is replaced", "[A]\nk=\nz=1\n", u"A", u"k", u"v", "[A]\nk=v\nz=1\n"},
    {"a new key follows the section's last entry, before the next section's blank line and comment",
     "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", u"A", u"new", u"v",
     "[A]\r\nx=1\r\nnew=v\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
    {"a new key in an empty section follows its header", "[A]\n\n[B]\n", u"A", u"k", u"v", "[A]\nk=v\n\n[B]\n"},
    {"a new key after a last line without line end", "[A]\r\nx=1", u"A", u"k", u"v", "[A]\r\nx=1\r\nk=v\r\n"},
    {"a new section goes to the end after a blank line", "[A]\r\nx=1\r\n", u"B", u"k", u"v",
     "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
    {"a new section after a last line without line end", "[A]\nx=1", u"B", u"k", u"v", "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new section after a blank last line adds no second one", "[A]\nx=1\n\n", u"B", u"k", u"v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"entries before the first section are not searched", "k=1\n[A]\n", u"A", u"k", u"2", "k=1\n[A]\nk=2\n"},
    {"a UTF-8 byte-order mark is kept", "\xEF\xBB\xBF[A]\r\nx=1\r\n", u"A", u"x", u"é",
     "\xEF\xBB\xBF[A]\r\nx=\xC3\xA9\r\n"},
    {"undecodable bytes elsewhere are kept byte for byte", "[A]\nbad=\xFF\xC3\nk=1\n", u"A", u"k", u"2",
     "[A]\nbad=\xFF\xC3\nk=2\n"},
    {"a new file is UTF-8 with CRLF", std::nullopt, u"Language", u"default", u"0416",
     "[Language]\r\ndefault=0416\r\n"},
    {"an empty file is written as a new one", "", u"Language", u"default", u"0416",
     "[Language]\r\ndefault=0416\r\n"},
    {"names are trimmed", "[A]\n", u" A ", u" k\t", u"v", "[A]\nk=v\n"},
    {"a value with outer blanks is quoted", "[A]\n", u"A", u"k", u" padded ", "[A]\nk=\" padded \"\n"},
    {"a quoted value is quoted again", "[A]\n", u"A", u"k", u"'q'", "[A]\nk=\"'q'\"\n"},
};

TEST_F(ProfileFileTest, WritesChangeOnlyTheLineConcerned) {
    const fs::path file = folder_ / "Language.ini";
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file of the one before; for the case with no earlier
        // content it has to be really absent.
        fs::remove(file);
        if (c.before) writeBytes(file, *c.before);
        ASSERT_TRUE(writeProfileString(file, c.section, c.key, c.value));
        EXPECT_EQ(readBytes(file), c.after);
        // Reading back has to return the value passed in, not the text in the file: the line k="
        // padded " gives the blanks without the quotes.
        EXPECT_EQ(getProfileString(file, c.section, c.key, u"<missing>", 255), c.value);
        EXPECT_EQ(namesIn(folder_), std::set<std::string>{"Language.ini"}) << "a temporary file was left";
    }
}

TEST_F(ProfileFileTest, WritesKeepTheFileEncoding) {
    const fs::path file = folder_ / "Language.ini";
    for (Enc enc : {Enc::Utf16LeBom, Enc::Utf16BeBom, Enc::Utf16LeNoBom, Enc::Utf8Bom}) {
        SCOPED_TRACE(encName(enc));
        writeBytes(file, encodeAs(u"[Language]\r\ndefault=0409\r\n[0409]\r\nLanguage=Language\\English\r\n", enc));
        ASSERT_TRUE(writeProfileString(file, u"Language", u"default", u"0416"));
        // This second write adds a section with text outside ASCII, so the new lines have to be
        // encoded like the old ones, including the surrogate pair.
        ASSERT_TRUE(writeProfileString(file, u"0416", u"Language", u"Language\\Português 😀"));
        EXPECT_EQ(readBytes(file), encodeAs(u"[Language]\r\ndefault=0416\r\n[0409]\r\nLanguage=Language\\English\r\n"
                                            u"\r\n[0416]\r\nLanguage=Language\\Português 😀\r\n",
                                            enc));
    }
    // An odd byte at the end of a UTF-16 file stays at the end.
    writeBytes(file, encodeAs(u"[A]\r\nk=1\r\n", Enc::Utf16LeBom) + "!");
    ASSERT_TRUE(writeProfileString(file, u"A", u"k", u"2"));
    // The odd byte is not half of a character to be completed; the new value goes in before it.
    EXPECT_EQ(readBytes(file), encodeAs(u"[A]\r\nk=2\r\n", Enc::Utf16LeBom) + "!");
}

TEST_F(ProfileFileTest, WriteKeepsTheModeAndWritesThroughALink) {
    const fs::path file = folder_ / "options12.ini";
    writeBytes(file, "[A]\nk=1\n");
    // Mode 0640 differs from the 0644 that a newly created file gets under the common umask 022,
    // so a lost mode shows.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("options12.ini", folder_ / "link.ini");

    ASSERT_TRUE(writeProfileString(folder_ / "link.ini", u"A", u"k", u"2"));
    // Replacing the link by name would leave a regular file here and k=1 in the target, so both
    // the link and the target's bytes are checked.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.ini"));
    EXPECT_EQ(readBytes(file), "[A]\nk=2\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(folder_), (std::set<std::string>{"link.ini", "options12.ini"}));
}

TEST_F(ProfileFileTest, RefusedWritesLeaveTheFileAsItWas) {
    const fs::path file = folder_ / "Language.ini";
    const std::string before = "[A]\r\nk=1\r\n";
    writeBytes(file, before);
    struct Refused {
        const char* what;
        std::u16string section, key, value;
    };
    // These would not read back as written. The value with a line break would add a second entry
    // b=c, and the key k=x with the value v would read as key k with the value x=v. A section of
    // one blank is empty after trimming. The NUL case gives its length of 3, or the text would end
    // at the NUL.
    const Refused refused[] = {
        {"empty section", u" ", u"k", u"v"},
        {"empty key", u"A", u"", u"v"},
        {"line break in the value", u"A", u"k", u"a\r\nb=c"},
        {"line break in the key", u"A", u"k\nx", u"v"},
        {"NUL in the value", u"A", u"k", std::u16string(u"a\0b", 3)},
        {"']' in the section", u"A]x", u"k", u"v"},
        {"'=' in the key", u"A", u"k=x", u"v"},
        {"key that would read as a comment", u"A", u";k", u"v"},
        {"key that would read as a section", u"A", u"[k]", u"v"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(writeProfileString(file, r.section, r.key, r.value));
        EXPECT_EQ(readBytes(file), before);
    }
    // The missing folder is not created either, as the list of names below shows.
    EXPECT_FALSE(writeProfileString(folder_ / "no such folder" / "x.ini", u"A", u"k", u"v"));
    EXPECT_FALSE(writeProfileString(folder_, u"A", u"k", u"v")) << "a folder is no profile file";
    EXPECT_EQ(namesIn(folder_), std::set<std::string>{"Language.ini"});
}

// An ordinary user cannot replace the file: the folder is read-only, or the
// file is write-protected in a writable folder. The file stays as it was and
// no temporary file is left beside it.
TEST_F(ProfileFileTest, WriteFailsWhereTheUserMayNotWriteAndLeavesTheFile) {
    struct Case {
        const char* name;
        fs::perms file;
        fs::perms folder;
    };
    // In the second case the folder is writable, and renaming a new file over an old one needs
    // write permission only on the folder. The refusal therefore has to follow from the file's own
    // mode.
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const Case cases[] = {
        {"read-only folder", readable | fs::perms::owner_write,
         readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec},
        {"write-protected file", readable, fs::perms::all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the folder read-only, which would stop an ordinary user
        // from removing and creating the file.
        fs::permissions(folder_, fs::perms::all);
        const fs::path file = folder_ / "Language.ini";
        const std::string before = "[Language]\r\ndefault=0409\r\n";
        fs::remove(file);
        writeBytes(file, before);
        fs::permissions(file, c.file);
        // The modes are narrowed only once the content is in place, as the file could not be
        // created in a read-only folder.
        fs::permissions(folder_, c.folder);

        const auto written = asOrdinaryUser([&] { return writeProfileString(file, u"Language", u"default", u"0416"); });
        // No value means the user could not be switched, which says nothing about the write, so
        // the test is skipped; false means the write was refused, as expected.
        if (!written) GTEST_SKIP() << "cannot run as an ordinary user here";
        EXPECT_FALSE(*written);
        EXPECT_EQ(readBytes(file), before);
        EXPECT_EQ(namesIn(folder_), std::set<std::string>{"Language.ini"});
    }
}

// ---------------------------------------------------------------- data paths

TEST(DataPath, MapsBackslashesAndResolvesAgainstTheCurrentFolder) {
    const fs::path here = fs::current_path();
    // Paths compare element by element, so the leading "." has to be gone from the result.
    EXPECT_EQ(dataPath(u".\\Setting\\options12.ini"), here / "Setting" / "options12.ini");
    EXPECT_EQ(dataPath(u"Setting\\define.ini"), here / "Setting" / "define.ini");
    EXPECT_EQ(dataPath(u"Language/English.ini"), here / "Language" / "English.ini");
    EXPECT_EQ(dataPath(u"/opt/nelvo/tamber.log"), fs::path("/opt/nelvo/tamber.log"));
    EXPECT_EQ(dataPath(u"\\opt\\nelvo\\x.ini"), fs::path("/opt/nelvo/x.ini"));
    // Nothing else is interpreted.
    EXPECT_EQ(dataPath(u"a\\..\\b.ini"), here / "a" / ".." / "b.ini");
    // The ".." stays in the path and is not resolved; a shortened b.ini directly in the current
    // folder would compare unequal.
    EXPECT_EQ(dataPath(u"*.ini"), here / "*.ini");
    EXPECT_EQ(dataPath(u"~/x.ini"), here / "~" / "x.ini");
    EXPECT_EQ(dataPath(u"$HOME.ini"), here / "$HOME.ini");
}

TEST(DataPath, NamesBecomeUtf8) {
    const fs::path here = fs::current_path();
    EXPECT_EQ(dataPath(u"Language\\Português.ini").string(), (here / "Language" / "Portugu\xC3\xAAs.ini").string());
    // A lone surrogate has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD, whereas the
    // reader above keeps one found in a file's text.
    EXPECT_EQ(dataPath(u"\xD800.ini").string(), (here / "\xEF\xBF\xBD.ini").string());
}

}  // namespace
}  // namespace nelvo
