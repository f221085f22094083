#include "tools/dxf/dxf_text.h"

#include <gtest/gtest.h>

using namespace vekdxf;

TEST(DxfText, DecodesNamesFromTheirCodePageEscapesAndUtf8) {
    const struct {
        std::string raw, codePage, utf8;
    } cases[] = {
        {"HOLES", "ANSI_1252", "HOLES"},
        {"\xB1\xB8\xB8\xDB", "ANSI_949", "구멍"},  // CP949 bytes
        {"\\U+AD6C\\U+BA4D", "ANSI_1252", "구멍"}, // escapes, any code page
        {"M10_\\U+AD6C", "ANSI_949", "M10_구"},    // mixed
        {"구멍", "ANSI_949", "구멍"},              // already UTF-8 (R2007 and later)
        {"\xE9t\xE9", "ANSI_1252", "été"},
        {"\\U+12", "ANSI_1252", "\\U+12"},    // cut-off escape stays text
        {"\xB1", "ANSI_949", "\xEF\xBF\xBD"}, // half a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeDxfText(c.raw, c.codePage), c.utf8) << c.raw;
    }
}

TEST(DxfText, TellsValidUtf8) {
    EXPECT_TRUE(IsValidUtf8("abc"));
    EXPECT_TRUE(IsValidUtf8("구멍"));
    EXPECT_FALSE(IsValidUtf8("\xB1\xB8"));
    EXPECT_FALSE(IsValidUtf8("\xE8\xB8"));     // cut off
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
}

TEST(DxfText, ComparesLayerNamesWithoutLetterCase) {
    EXPECT_TRUE(EqualsNoCaseAscii("Holes", "HOLES"));
    EXPECT_FALSE(EqualsNoCaseAscii("Holes", "Hole"));
    EXPECT_TRUE(EqualsNoCaseAscii("구멍", "구멍"));
}

TEST(DxfText, EncodesValuesSoThatTheyStayOneGroup) {
    const struct {
        std::string utf8, dxf;
    } cases[] = {
        {"8888=HexBolt1", "8888=HexBolt1"},
        {"8888=볼트", "8888=\\U+BCFC\\U+D2B8"},
        {"a\nb\r\tc", "a b  c"},            // a line feed would start a forged group
        {"\xB1\xB8", "\\U+FFFD\\U+FFFD"},   // not UTF-8
        {"x\xF0\x9F\x94\xA9", "x\\U+FFFD"}, // beyond four hex digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDxfText(c.utf8), c.dxf) << c.utf8;
        EXPECT_EQ(DecodeDxfText(EncodeDxfText(c.utf8), "ANSI_1252").find('\n'), std::string::npos);
    }
    EXPECT_EQ(DecodeDxfText(EncodeDxfText("8888=볼트"), "ANSI_1252"), "8888=볼트");
    // Cut at the limit, never inside an escape.
    EXPECT_EQ(EncodeDxfText(std::string(300, 'a')).size(), 255u);
    EXPECT_EQ(EncodeDxfText("ab구", 8), "ab");
}
