#include "base/wide_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/wide_text.h"

namespace nelvo {
namespace {

struct FormatCase {
    std::u16string_view format;
    std::vector<FormatArg> args;
    std::u16string_view expected;
};

void expectTable(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(toUtf8(formatWide(c.format, c.args)), toUtf8(c.expected))
            << "format: " << toUtf8(c.format);
    }
}

TEST(WideFormat, ConversionsFlagsWidthAndPrecision) {
    const int64_t big = int64_t{1} << 32 | 5;  // only the low 32 bits count
    expectTable({
        {u"plain text", {}, u"plain text"},
        {u"Series %d", {12}, u"Series 12"},
        {u"%d|%i", {-42, -7}, u"-42|-7"},
        {u"%d", {std::numeric_limits<int32_t>::min()}, u"-2147483648"},
        {u"%d", {big}, u"5"},
        {u"%d", {uint32_t{0xFFFFFFFF}}, u"-1"},
        {u"%u", {-1}, u"4294967295"},
        {u"%x %X", {255, 255}, u"ff FF"},
        {u"%x", {-1}, u"ffffffff"},
        {u"%#x %#X %#x", {255, 171, 0}, u"0xff 0XAB 0"},
        {u"[%5d][%-5d][%05d]", {42, 42, 42}, u"[   42][42   ][00042]"},
        {u"[%05d][%-05d]", {-42, -42}, u"[-0042][-42  ]"},
        {u"[%08.3d]", {7}, u"[     007]"},
        {u"[%.4d][%.4d]", {12, -12}, u"[0012][-0012]"},
        {u"[%#06x]", {10}, u"[0x000a]"},
        {u"[%ld][%hu][%lx][%ls][%hc]", {1, 2, 31, u"t", u'c'}, u"[1][2][1f][t][c]"},
        {u"[%s][%6s][%-6s][%.2s]", {u"abc", u"abc", u"abc", u"abc"}, u"[abc][   abc][abc   ][ab]"},
        {u"[%05s]", {u"ab"}, u"[   ab]"},
        {u"[%c][%3c][%-3c]", {u'x', u'y', u'z'}, u"[x][  y][z  ]"},
        {u"100%% %d%%", {5}, u"100% 5%"},
        {u"DVDplayerList %s", {u"\u30d7\u30ec\u30fc\u30e4\u30fc \U0001F4BF.exe"},
         u"DVDplayerList \u30d7\u30ec\u30fc\u30e4\u30fc \U0001F4BF.exe"},
        {u"%s", {std::u16string(u"owned")}, u"owned"},
        {u"%s", {static_cast<const char16_t*>(nullptr)}, u"(null)"},
        {u"%d %d %d %d", {int8_t{-1}, uint8_t{200}, int16_t{-300}, uint64_t{7}}, u"-1 200 -300 7"},
    });
}

TEST(WideFormat, HostileFormatsStaySafe) {
    expectTable({
        // Too few arguments: the conversion produces nothing, padding included.
        {u"a%db%sc%cd", {}, u"abcd"},
        {u"%d/%d", {1}, u"1/"},
        {u"[%10s]", {}, u"[]"},
        // A text given to a number: nothing, and the argument is used up.
        {u"[%d][%5x][%s]", {u"text", u"more", 3}, u"[][][3]"},
        // A number given to %s: decimal, its full value.
        {u"%s %s %.2s", {-5, uint64_t{1} << 40, 12345}, u"-5 1099511627776 12"},
        // A character to %s and %d, a number and a text to %c.
        {u"%s %d %c %c", {u'q', u'A', 66, u"Zed"}, u"q 65 B Z"},
        // NUL characters and empty texts print nothing.
        {u"[%c][%c][%s]", {u'\0', u"", u""}, u"[][][]"},
        // Unknown conversions are copied literally and use no argument.
        {u"%n%p%S%C%I64d|%d", {9}, u"npSCI64d|9"},
        {u"[%-08.3q][%*d][%+d]", {4}, u"[q][*d][+d]"},
        {u"%lld", {1}, u"ld"},
        // A lone or unfinished '%' at the end is dropped.
        {u"50%", {}, u"50"},
        {u"x%-05.", {1}, u"x"},
        {u"x%l", {1}, u"x"},
        // Format and texts end at their first NUL, as C strings.
        {std::u16string_view(u"ab\0%d", 5), {1}, u"ab"},
        {u"%s!", {std::u16string_view(u"cut\0hidden", 10)}, u"cut!"},
    });
}

TEST(WideFormat, HugeFieldsAreCappedByMaxChars) {
    const std::vector<FormatArg> one{1};
    EXPECT_EQ(formatWide(u"%99999999999999999999d", one).size(), 511u);
    EXPECT_EQ(formatWide(u"%.4294967296d", one), std::u16string(510, u'0') + u"0");
    EXPECT_EQ(formatWide(u"%-4294967297d", one), u"1" + std::u16string(510, u' '));
    const std::vector<FormatArg> text{u"abc"};
    EXPECT_EQ(formatWide(u"%.99999999999s|", text), u"abc|");
}

TEST(WideFormat, ResultIsCutAtMaxChars) {
    const std::u16string longText(2000, u'w');
    const std::vector<FormatArg> args{longText};
    EXPECT_EQ(formatWide(u"%s", args), std::u16string(511, u'w'));
    EXPECT_EQ(formatWide(u"ab%s", args, 5), u"abwww");
    EXPECT_EQ(formatWide(u"abc", {}, 0), u"");
    EXPECT_EQ(formatWideArgs(u"%d-%s", 7, u"x"), u"7-x");

    // A surrogate pair is never split by the cut.
    const std::vector<FormatArg> emoji{u"ab\U0001F600"};
    EXPECT_EQ(formatWide(u"%s", emoji, 3), u"ab");
    EXPECT_EQ(formatWide(u"%s", emoji, 4), u"ab\U0001F600");
}

}  // namespace
}  // namespace nelvo
