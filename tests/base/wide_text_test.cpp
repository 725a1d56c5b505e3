#include "base/wide_text.h"

#include <gtest/gtest.h>

namespace nelvo {

TEST(WideText, RoundTripsEveryPlane) {
    // ASCII, Latin-1, CJK (3 bytes) and an emoji (surrogate pair, 4 bytes).
    const std::u16string wide = u"a\u00e9\u4e2d\U0001F600z";
    const std::string narrow = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(toUtf8(wide), narrow);
    EXPECT_EQ(fromUtf8(narrow), wide);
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

}  // namespace nelvo
