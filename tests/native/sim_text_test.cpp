/*
 * Checks the conversion between CP949, in which texts reach the module, and UTF-8 in both
 * directions, with bytes that have no counterpart and with long texts. The two functions work on
 * strings alone, so no host is set up.
 */
#include "sim/host/host.h"

#include <gtest/gtest.h>

namespace {

TEST(SimText, KoreanTextsConvertBothWays) {
    struct Case {
        const char* cp949;
        const char* utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"HexBolt1", "HexBolt1"},
        {"\xB1\xB8\xB8\xDB", "구멍"},
        // Beyond the older Korean code set: the extended part of 949.
        {"\x8C\x63", "똠"},
        {"-.\xC0\xB0\xB0\xA2\xBA\xBC\xC6\xAE \xC0\xDB\xBC\xBA\xBC\xF6\xB7\xAE : 0\n", "-.육각볼트 작성수량 : 0\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::Cp949ToUtf8(c.cp949), c.utf8);
        EXPECT_EQ(sim::Utf8ToCp949(c.utf8), c.cp949);
    }
}

// A bad byte becomes U+FFFD on the way to UTF-8, and a question mark on the way to CP949, which
// lacks that character.
TEST(SimText, BytesThatDoNotConvertAreMarkedAndTheRestSurvives) {
    EXPECT_EQ(sim::Cp949ToUtf8("a\xFF"
                               "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(sim::Cp949ToUtf8("a\xB1"), "a\xEF\xBF\xBD") << "a lead byte cut off at the end";
    EXPECT_EQ(sim::Utf8ToCp949("a\xF0\x9F\x98\x80"
                               "b"),
              "a?b")
        << "no emoji in 949";
    EXPECT_EQ(sim::Utf8ToCp949("a\xC3"
                               "b"),
              "a?b")
        << "broken UTF-8";
}

TEST(SimText, LongTextsConvertWhole) {
    std::string cp949;
    std::string utf8;
    for (int i = 0; i < 1000; ++i) {
        // Adds three bytes here and four below, so the results differ in length: 3000 against 4000
        // bytes.
        cp949 += "\xB1\xB8x";
        utf8 += "구x";
    }
    EXPECT_EQ(sim::Cp949ToUtf8(cp949), utf8);
    EXPECT_EQ(sim::Utf8ToCp949(utf8), cp949);
}

} // namespace
