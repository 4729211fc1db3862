/*
 * Runs a table of byte strings through Utf8ToWide and compares the UTF-16 results. The rows cover
 * the one- to four-byte forms, damaged sequences, and the two things that end the text: the given
 * length and a zero byte.
 */
#include <string>
#include <vector>

#include "engine/text/Utf8.h"
#include "support/PoolFixture.h"

namespace {

using Utf8Test = PoolFixture;

TEST_F(Utf8Test, ConversionTable) {
    // Missing continuation bits count as zero: E3 81 gives 3 << 12 plus 1 << 6, U+3040, and C3
    // alone gives 3 << 6, U+00C0.
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t length;  // bytes given to the conversion
        std::u16string wide;
    } cases[] = {
        {"ascii", "abc", 3, u"abc"},
        {"two-byte form", "\xC3\xA9", 2, u"\u00E9"},
        {"three-byte form", "\xE3\x81\x82", 3, u"\u3042"},
        {"four-byte form is one '?'", "\xF0\x9F\x98\x80", 4, u"?"},
        {"invalid lead bytes", "\xF8\xFF", 2, u"??"},
        {"stray continuation byte dropped", "a\x80" "b", 3, u"ab"},
        {"length 0", "abc", 0, u""},
        {"zero byte ends it", std::string("ab\0cd", 5), 5, u"ab"},
        {"length ends it", "abcdef", 2, u"ab"},
        {"missing continuation at the end", "a\xE3\x81", 3, u"a\u3040"},
        {"lead cut by the length", "\xC3\xA9", 1, u"\u00C0"},
        {"lead cut by a zero byte", std::string("\xE3\0\x82", 3), 3, u"\u3000"},
        {"mixed", "x\xC3\xA9\xE3\x81\x82y", 7, u"x\u00E9\u3042y"},
    };
    for (const Case& c : cases) {
        // The text is copied into a buffer of exactly its length, so a read past
        // the end shows under the address sanitizer.
        const std::vector<char> exact(c.bytes.begin(), c.bytes.begin() + c.length);
        // An empty vector may return a null data(), so the zero-length row passes a real pointer
        // and tests the length alone.
        const char* text = c.length > 0 ? exact.data() : "";
        const Orvin::WideString wide = Orvin::Text::Utf8ToWide(text, c.length);
        EXPECT_EQ(std::u16string(wide.begin(), wide.end()), c.wide) << c.what;
    }
}

}  // namespace
