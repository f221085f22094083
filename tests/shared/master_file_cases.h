// The master-file table shared by the native loader test and the same test
// built for Windows, so that both runtimes read every case alike.
#pragma once

#include "master/master.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace master_cases {

// The expected columns of one table row. The row number is left out because Expected derives it
// from the position.
struct Row {
    double hole;
    double head;
    double flats;
};

inline std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += std::to_string(i) + "\t" + std::to_string(i + 100) + "\t" + std::to_string(i + 200) + "\n";
    }
    return text;
}

// Must use the same offsets as Lines. A smaller count than the text has gives the rows expected
// after the cut at 51.
inline std::vector<Row> LineRows(int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back(Row{double(i), double(i + 100), double(i + 200)});
    }
    return rows;
}

// A line of exactly `length` characters whose third column is "0.00...05"
// with the 5 as its last character: the 5 survives only within the buffer.
inline std::string LineEndingInFive(size_t length) {
    // The prefix takes 6 characters, so a length of 126 adds 119 zeros and the 5. The length must
    // be at least 7, or the unsigned subtraction wraps round.
    std::string line = "1\t2\t0.";
    line.append(length - line.size() - 1, '0');
    line.push_back('5');
    return line;
}

// The 5 is decimal number length - 6, so 126 characters give 5e-120. It goes through strtod so
// that the expected value is rounded as a parsed one is.
inline double FiveAt(size_t length) {
    // The 5 stands at index length - 1, the fraction starts at index 6.
    return std::strtod(("5e-" + std::to_string(length - 6)).c_str(), nullptr);
}

// One file as raw bytes and the rows that loading it as the given kind must give.
struct FileCase {
    const char* what;
    MasterKind kind;
    std::string bytes;
    std::vector<Row> rows;
};

// A bolt line fills hole, head and flats. A screw plug line has two columns, and the second goes
// to flats while head stays 0. The long-line cases pin the cut at 127 characters: a 5 in place 127
// survives, one in place 128 is lost.
inline std::vector<FileCase> FileCases() {
    const MasterKind B = MasterKind::Bolt;
    const MasterKind S = MasterKind::ScrewPlug;
    return {
        {"empty file", B, "", {}},
        {"example bolt line", B, "10\t16\t17\n", {{10, 16, 17}}},
        {"example screw plug line", S, "10\t14\n", {{10, 0, 14}}},
        {"screw plug file ignores a third column", S, "10\t14\t99\n", {{10, 0, 14}}},
        {"60 lines keep the first 51", B, Lines(60), LineRows(51)},
        {"exactly 51 lines", B, Lines(51), LineRows(51)},
        {"50 lines", B, Lines(50), LineRows(50)},
        {"CR LF line ends", B, "10\t16\t17\r\n12\t18\t19\r\n", {{10, 16, 17}, {12, 18, 19}}},
        {"no final line end", B, "10\t16\t17\n12\t18\t19", {{10, 16, 17}, {12, 18, 19}}},
        {"no final line end after CR", B, "10\t16\t17\r", {{10, 16, 17}}},
        {"two columns on a bolt file", B, "10\t16\n", {{10, 16, 0}}},
        {"blanks instead of TABs", B, "10 16 17\n", {{10, 0, 0}}},
        {"title line", B, "HoleDia\tHeadDia\tAcrossFlats\n10\t16\t17\n", {{0, 0, 0}, {10, 16, 17}}},
        {"empty lines are no rows", B, "\n10\t16\t17\n\n12\t18\t19\n\n", {{10, 16, 17}, {12, 18, 19}}},
        {"a final Enter leaves no row of zeros", B, "10\t16\t17\r\n12\t18\t19\r\n\r\n", {{10, 16, 17}, {12, 18, 19}}},
        {"lines of blanks, TABs and CRs are no rows", B, " \t \n10\t16\t17\n\t\t\r\n\r\r\n   ", {{10, 16, 17}}},
        {"a line of zeros is still a row", B, "0\t0\t0\n10\t16\t17\n", {{0, 0, 0}, {10, 16, 17}}},
        {"empty lines do not count towards 51", B,
         [] {
             std::string text;
             // Each turn adds three lines, one of them with numbers. If the empty ones counted,
             // the limit of 51 would already be reached after 17 rows.
             for (int i = 1; i <= 60; ++i) {
                 // Appended piece by piece: "\n" + std::string draws a false -Wrestrict from GCC 12.
                 text += "\n";
                 text += std::to_string(i) + "\t" + std::to_string(i + 100) + "\t" + std::to_string(i + 200) + "\n  \n";
             }
             return text;
         }(),
         LineRows(51)},
        {"Ctrl+Z ends the file",
         B,
         "10\t16\t17\n\x1a"
         "12\t18\t19\n",
         {{10, 16, 17}}},
        {"Ctrl+Z inside a line ends it and the file", B, "10\t16\x1a\t17\n12\t18\t19\n", {{10, 16, 0}}},
        {"Ctrl+Z after the last CR LF", B, "10\t16\t17\r\n\x1a", {{10, 16, 17}}},
        {"Ctrl+Z as the first byte",
         B,
         "\x1a"
         "10\t16\t17\n",
         {}},
        {"bytes after Ctrl+Z are never read",
         S,
         "10\t14\n\x1a\n\x1a"
         "20\t24\n",
         {{10, 0, 14}}},
        {"two TABs make an empty column", B, "10\t\t17\n", {{10, 0, 17}}},
        {"leading TAB", B, "\t16\t17\n", {{0, 16, 17}}},
        {"further columns are ignored", B, "1\t2\t3\t4\t5\n", {{1, 2, 3}}},
        {"decimal comma reads up to the comma", B, "10,5\t16,25\t17,75\n", {{10, 16, 17}}},
        {"signs, fractions, exponents, blanks", B, " +1.5e1\t -2\t.5\n", {{15, -2, 0.5}}},
        {"inf, nan and hex are zero", B, "inf\tnan\t0x1A\n", {{0, 0, 0}}},
        {"line of 126 characters", B, LineEndingInFive(126) + "\n7\t8\t9\n", {{1, 2, FiveAt(126)}, {7, 8, 9}}},
        {"line of 127 characters", B, LineEndingInFive(127) + "\n7\t8\t9\n", {{1, 2, FiveAt(127)}, {7, 8, 9}}},
        {"line of 128 characters", B, LineEndingInFive(128) + "\n7\t8\t9\n", {{1, 2, 0}, {7, 8, 9}}},
        {"line of 300 characters",
         B,
         "10\t16\t17\t" + std::string(291, 'x') + "\n7\t8\t9\n",
         {{10, 16, 17}, {7, 8, 9}}},
        {"300 digits in one column",
         B,
         "1\t2\t" + std::string(296, '3') + "\n",
         {{1, 2, std::strtod(std::string(123, '3').c_str(), nullptr)}}},
        {"long line with CR LF", B, LineEndingInFive(127) + "\r\n7\t8\t9\r\n", {{1, 2, FiveAt(127)}, {7, 8, 9}}},
        {"long last line without line end",
         B,
         std::string(200, '9'),
         {{std::strtod(std::string(127, '9').c_str(), nullptr), 0, 0}}},
        {"long lines count once towards 51", B,
         [] {
             std::string text;
             // Each line has 146 characters, more than the 127 that are read. A remainder taken
             // for a line of its own would put rows of zeros between the real ones and use up the
             // limit early.
             for (int i = 0; i < 55; ++i) {
                 text += "1\t2\t3\t" + std::string(140, 'x') + "\n";
             }
             return text;
         }(),
         std::vector<Row>(51, Row{1, 2, 3})},
    };
}

// A table as comparable text lines, one per row up to the count.
inline std::vector<std::string> Describe(const DimensionTable& table) {
    std::vector<std::string> rows;
    // The second bound keeps a wrong count from reading past the table.
    for (int i = 0; i < table.count && i < MaxDimensionRows; ++i) {
        const DimensionRow& r = table.rows[i];
        char text[160];
        // 17 significant digits tell any two different doubles apart, so equal text means equal
        // values.
        std::snprintf(text, sizeof(text), "%d: %.17g %.17g %.17g", r.mNo, r.mHoleDia, r.mHeadDia, r.mAcrossFlats);
        rows.emplace_back(text);
    }
    return rows;
}

// Goes through Describe like the loaded table, so both sides are formatted alike. Rows are
// numbered from 1. The table is filled without a bound check, so a case must not expect more rows
// than it holds.
inline std::vector<std::string> Expected(const std::vector<Row>& rows) {
    DimensionTable table{};
    table.count = static_cast<int32_t>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rows[i] = DimensionRow{static_cast<int32_t>(i + 1), rows[i].hole, rows[i].head, rows[i].flats};
    }
    return Describe(table);
}

} // namespace master_cases
