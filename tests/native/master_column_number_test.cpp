/*
 * Pins how ReadColumnNumber turns the text of one table column into a double: it skips leading
 * white space, takes the decimal number it finds there, ignores what follows, and gives 0 when
 * there is no number or it is out of range. Lists of inputs run through one loop per rule, with
 * the input named in the trace. The last test repeats the check under a private decimal-comma
 * locale and then sends a file through the whole loader.
 */
#include "master/master.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Puts the C locale back and forgets the private locale folder, whatever the test does.
struct LocaleGuard {
    std::filesystem::path dir;
    // Locale and environment belong to the whole process, so later tests would inherit them. A
    // destructor does the work because GTEST_SKIP and ASSERT leave the test by an early return.
    ~LocaleGuard() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        std::filesystem::remove_all(dir);
    }
};

struct NumberCase {
    const char* column;
    double value;
};

TEST(ReadColumnNumber, ReadsADecimalNumberUpToTheFirstOtherCharacter) {
    // An exponent counts only when digits follow it: "2e+2" is 200 but "1e+" is 1. A comma or an
    // inner space ends the number.
    const NumberCase cases[] = {
        {"10", 10.0},
        {"10.5", 10.5},
        {"  7.25", 7.25},
        {"\v\f\r 3", 3.0},
        {"+4", 4.0},
        {"-4.5", -4.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.25", -0.25},
        {"1e3", 1000.0},
        {"1.5E-2", 0.015},
        {"2e+2", 200.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1ex", 1.0},
        {"3.5.1", 3.5},
        {"12abc", 12.0},
        {"17\r", 17.0},
        {"10,5", 10.0},
        {"1 000", 1.0},
        {"007", 7.0},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.column);
        // Compares without tolerance, so "0.1" must give the very double the compiler makes of
        // 0.1.
        EXPECT_EQ(ReadColumnNumber(c.column), c.value);
    }
}

TEST(ReadColumnNumber, TextWithoutANumberIsZero) {
    for (const char* column :
         {"", " ", "abc", "-", "+", ".", "-.", "+.e5", "e5", "HoleDia", "\xB0\xA1", "--1", "+-1", " - 1"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(ReadColumnNumber(column), 0.0);
    }
}

// strtod would accept these forms, for example "0x1A" as 26 and "1e999" as infinity; here they
// must all give 0.
TEST(ReadColumnNumber, InfinityNanAndHexFormsAreNoNumbers) {
    for (const char* column :
         {"inf", "INF", "-inf", "infinity", "nan", "NAN(123)", "-nan", "0x1A", "0X10", "0x1p3", "1e999", "-1e999"}) {
        SCOPED_TRACE(column);
        const double value = ReadColumnNumber(column);
        EXPECT_EQ(value, 0.0);
    }
}

TEST(ReadColumnNumber, TinyValuesBelowTheRangeAreZero) { EXPECT_EQ(ReadColumnNumber("1e-999"), 0.0); }

TEST(ReadColumnNumber, StopsAtTheEndOfTheViewNotAtAZero) {
    const std::string text = "12345";
    // The characters 345 lie right behind this view in memory, so a reader that ran on to the
    // terminating zero would return 12345.
    EXPECT_EQ(ReadColumnNumber(std::string_view(text).substr(0, 2)), 12.0);
    EXPECT_EQ(ReadColumnNumber(std::string_view("9\0"
                                                "9",
                                                3)),
              9.0);
}

// A process locale with a decimal comma must change nothing. The locale is
// generated privately, as no system locale can be relied on.
TEST(ReadColumnNumber, IgnoresAProcessLocaleWithADecimalComma) {
    char pattern[] = "/tmp/vortane-locale-XXXXXX";
    // mkdtemp writes the real name over the X characters, so the pattern must be a writable array.
    if (mkdtemp(pattern) == nullptr) {
        GTEST_SKIP() << "no temporary folder";
    }
    LocaleGuard guard{pattern};
    const std::filesystem::path& dir = guard.dir;
    const std::string command = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    const int built = std::system(command.c_str());
    // Goes by the output on disk, since localedef can end with a nonzero status for mere warnings.
    if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
        GTEST_SKIP() << "localedef is missing or failed (" << built << ")";
    }
    // Must come before setlocale, which searches this folder for the locale data.
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the generated locale cannot be used";
    }
    // Proof that the locale is in force: the C library now stops at the point.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(std::strtod("10.5", nullptr), 10.0);

    EXPECT_EQ(ReadColumnNumber("10.5"), 10.5);
    EXPECT_EQ(ReadColumnNumber("10,5"), 10.0);
    EXPECT_EQ(ReadColumnNumber("-1.25e1"), -12.5);

    // The whole loader too.
    std::filesystem::create_directories(dir / "vek_ap");
    const std::filesystem::path file = dir / "vek_ap" / "Vortane1.txt";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("10.5\t16.25\t17,5\n", f);
    std::fclose(f);
    DimensionTable table{};
    EXPECT_TRUE(LoadDimensionTable(file.string(), MasterKind::Bolt, table));
    ASSERT_EQ(table.count, 1);
    EXPECT_EQ(table.rows[0].mHoleDia, 10.5);
    EXPECT_EQ(table.rows[0].mHeadDia, 16.25);
    // The comma ends the number even while the locale uses it as its decimal point, so "17,5"
    // loads as 17.
    EXPECT_EQ(table.rows[0].mAcrossFlats, 17.0);
}

} // namespace
