/*
 * Checks the conversions between UTF-16 and UTF-8 against byte strings written out by hand, so an
 * error made alike in both directions cannot cancel out. Ill-formed input runs through tables of
 * small cases, and the replacement expected for it is U+FFFD, in UTF-8 the bytes EF BF BD. The
 * last test calls decodeUtf8 directly and compares its three error modes, together with the offset
 * it returns.
 */
#include "base/wide_text.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace nelvo {

TEST(WideText, RoundTripsEveryPlane) {
    // ASCII, Latin-1, CJK (3 bytes) and an emoji (surrogate pair, 4 bytes).
    const std::u16string wide = u"a\u00e9\u4e2d\U0001F600z";
    const std::string narrow = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(toUtf8(wide), narrow);
    EXPECT_EQ(fromUtf8(narrow), wide);
    // The explicit length 3 keeps the NUL and the y; built from the bare literal, each string
    // would end after x.
    EXPECT_EQ(toUtf8(std::u16string_view(u"x\0y", 3)), std::string("x\0y", 3));
}

TEST(WideText, LoneSurrogatesBecomeReplacement) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"\xD800", "\xEF\xBF\xBD"},                       // high alone at the end
        {u"\xDC00x", "\xEF\xBF\xBDx"},                     // low alone
        {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // high then a pair
        {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},     // reversed pair
    };
    for (const Case& c : cases) EXPECT_EQ(toUtf8(c.in), c.out);
}

TEST(WideText, InvalidBytesBecomeReplacement) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    };
    // A cut sequence whose bytes so far are valid counts as one part: F0 9F 98 before z gives one
    // U+FFFD. In E0 80 AF the 80 may not follow E0, so each byte is replaced by itself and three
    // come out.
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "ok\xE4\xB8", u"ok\uFFFD"},
        {"truncated then ASCII", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(fromUtf8(c.in), c.out) << c.name;
}

// The three ways of meeting an ill-formed part differ only where a sequence
// has a valid start: one replacement for the part, one per byte, or a stop.
TEST(WideText, DecodeUtf8OnError) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string replace, eachByte, rejectText;
        // Byte offset of the first ill-formed part, not a character count: behind the two bytes of
        // U+00E9 it is 2. Empty when the input is valid.
        std::optional<std::size_t> rejectAt;
    };
    const Case cases[] = {
        {"valid", "a\xC3\xA9\xF0\x9F\x98\x80", u"a\u00e9\U0001F600", u"a\u00e9\U0001F600", u"a\u00e9\U0001F600",
         std::nullopt},
        {"cut 4-byte sequence", "x\xF0\x9F\x98z", u"x\uFFFDz", u"x\uFFFD\uFFFD\uFFFDz", u"x", 1},
        {"cut at the end", "ok\xE4\xB8", u"ok\uFFFD", u"ok\uFFFD\uFFFD", u"ok", 2},
        {"overlong", "\xE0\x80\xAFq", u"\uFFFD\uFFFD\uFFFDq", u"\uFFFD\uFFFD\uFFFDq", u"", 0},
        {"after a good pair", "\xC3\xA9\xFF", u"\u00e9\uFFFD", u"\u00e9\uFFFD", u"\u00e9", 2},
    };
    for (const Case& c : cases) {
        // reject starts with text of its own to show that decoded characters are added behind it
        // and that those before the stop are kept.
        std::u16string replace, eachByte, reject = u">";
        EXPECT_EQ(decodeUtf8(c.in, replace, OnError::Replace), std::nullopt) << c.name;
        EXPECT_EQ(decodeUtf8(c.in, eachByte, OnError::ReplaceEachByte), std::nullopt) << c.name;
        EXPECT_EQ(decodeUtf8(c.in, reject, OnError::Reject), c.rejectAt) << c.name;
        EXPECT_EQ(replace, c.replace) << c.name;
        EXPECT_EQ(eachByte, c.eachByte) << c.name;
        EXPECT_EQ(reject, u">" + c.rejectText) << c.name << " (appends)";
    }
}

}  // namespace nelvo
