/*
 * Checks how the text of a setting becomes a number, and how two such texts decide whether an
 * item's code gets a figure. Both suites are tables of cases run through one assertion each. The
 * second rests on the first: its bounds are read as signed 32-bit numbers and then compared as
 * unsigned codes, so blanks, trailing letters, minus signs and overflow in the text all reach the
 * range check.
 */
#include "figures/figures.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct TextCase {
    const char* text;
    int32_t value;
};

// The test framework finds this by its argument type and shows the quoted text in a failure
// instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TextToIntTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextToIntTest, ReadsTheLeadingNumber) {
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Reading skips leading blanks, takes one sign directly before the digits and stops at the first
// other character, so "4.5" gives 4 and "- 5" gives 0. Numbers beyond the 32-bit range stick at
// its nearest end.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToIntTest,
    testing::Values(TextCase{"401", 401}, TextCase{"", 0}, TextCase{"abc", 0}, TextCase{"  401", 401},
                    TextCase{"\t\n 7", 7}, TextCase{"401a", 401}, TextCase{"401 450", 401}, TextCase{"+12", 12},
                    TextCase{"-1", -1}, TextCase{"-", 0}, TextCase{"+", 0}, TextCase{"- 5", 0}, TextCase{"4.5", 4},
                    TextCase{"0910", 910}, TextCase{"2147483647", std::numeric_limits<int32_t>::max()},
                    TextCase{"2147483648", std::numeric_limits<int32_t>::max()},
                    TextCase{"99999999999", std::numeric_limits<int32_t>::max()},
                    TextCase{"-2147483648", std::numeric_limits<int32_t>::min()},
                    TextCase{"-2147483649", std::numeric_limits<int32_t>::min()},
                    TextCase{"-99999999999", std::numeric_limits<int32_t>::min()},
                    TextCase{"123456789012345678901234567890", std::numeric_limits<int32_t>::max()}));

TEST(TextToIntTest, StopsAtTheEndOfTheViewNotAtATerminator) {
    const std::string text = "12345";
    // The view covers "12" but the memory goes on with "345", so reading past the view's length
    // would give 12345.
    EXPECT_EQ(TextToInt(std::string_view(text).substr(0, 2)), 12);
}

struct CodeCase {
    const char* from;
    const char* to;
    uint32_t code;
    bool matches;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << '"' << c.from << "\" to \"" << c.to << "\" code " << c.code;
}

class CodeMatchesTest : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeMatchesTest, DecidesWhetherTheItemGetsAFigure) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(CodeMatches(MakeCodeRange(c.from, c.to), c.code), c.matches)
        << "from \"" << c.from << "\" to \"" << c.to << "\" code " << c.code;
}

constexpr uint32_t kMaxCode = std::numeric_limits<uint32_t>::max();

// An empty upper bound reads as 0, which lies below 401 and so counts as reversed. The text
// "-99999999999" sticks at -2147483648, which is 2147483648 as an unsigned code; as an upper bound
// it therefore admits that code and refuses 2147483649.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CodeMatchesTest,
    testing::Values(
        // A closed range, both bounds included.
        CodeCase{"401", "450", 400, false}, CodeCase{"401", "450", 401, true}, CodeCase{"401", "450", 420, true},
        CodeCase{"401", "450", 450, true}, CodeCase{"401", "450", 451, false},
        // No upper bound, reversed or equal bounds: only the lower bound itself.
        CodeCase{"401", "", 401, true}, CodeCase{"401", "", 402, false}, CodeCase{"401", "", 0, false},
        CodeCase{"450", "401", 450, true}, CodeCase{"450", "401", 420, false}, CodeCase{"450", "401", 401, false},
        CodeCase{"401", "401", 401, true}, CodeCase{"401", "401", 402, false}, CodeCase{"", "", 0, true},
        CodeCase{"", "", 1, false},
        // -1 is the largest unsigned code.
        CodeCase{"401", "-1", 400, false}, CodeCase{"401", "-1", 401, true}, CodeCase{"401", "-1", 100000, true},
        CodeCase{"401", "-1", kMaxCode, true}, CodeCase{"-1", "", kMaxCode, true}, CodeCase{"-1", "401", 401, false},
        // Blanks before and letters after the number.
        CodeCase{"  401", " 450", 401, true}, CodeCase{"401a", "450b", 401, true}, CodeCase{"401a", "450b", 450, true},
        CodeCase{"401a", "", 401, true},
        // Saturated bounds still compare as unsigned 32-bit values.
        CodeCase{"0", "99999999999", 2147483647u, true}, CodeCase{"0", "99999999999", 2147483648u, false},
        CodeCase{"-99999999999", "", 2147483648u, true}, CodeCase{"401", "-99999999999", 2147483648u, true},
        CodeCase{"401", "-99999999999", 2147483649u, false}));

} // namespace
