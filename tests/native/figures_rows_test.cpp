/*
 * Checks SelectDimensionRow, which scans a dimension table from the top, remembers the latest row
 * whose hole diameter is no larger than the given one and stops at the first larger row. The
 * tables are built in memory with mNo equal to the row's index plus one, so the number identifies
 * the row picked. Separate tests cover a row count that is short, too large or negative.
 */
#include "figures/figures.h"
#include "master/master.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

DimensionTable TableOf(std::initializer_list<double> holeDias) {
    DimensionTable table{};
    for (double d : holeDias) {
        // count is both the next free index and the number of rows so far, so it is raised only
        // after the row is filled. The list must not be longer than MaxDimensionRows.
        DimensionRow& row = table.rows[table.count];
        row.mNo = table.count + 1;
        row.mHoleDia = d;
        row.mAcrossFlats = 100 + table.count;
        ++table.count;
    }
    return table;
}

struct RowCase {
    std::vector<double> holeDias;
    double diameter;
    int selectedNo; // 0: no row qualifies
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << "diameter " << c.diameter << " over";
    for (double d : c.holeDias) {
        *os << ' ' << d;
    }
}

class SelectDimensionRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(SelectDimensionRowTest, PicksTheLastRowPassedBeforeTheFirstLargerOne) {
    const RowCase& c = GetParam();
    DimensionTable table{};
    for (double d : c.holeDias) {
        table.rows[table.count].mNo = table.count + 1;
        table.rows[table.count].mHoleDia = d;
        ++table.count;
    }
    const DimensionRow* row = SelectDimensionRow(c.diameter, table);
    if (c.selectedNo == 0) {
        EXPECT_EQ(row, nullptr);
    } else {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->mNo, c.selectedNo);
        // The result points into the caller's table and is not a copy, so it must not be used
        // after the table is gone.
        EXPECT_EQ(row, &table.rows[c.selectedNo - 1]);
    }
}

// {12, 6} with diameter 10 selects nothing: 12 is already larger, so the scan ends before it
// reaches the fitting 6.
INSTANTIATE_TEST_SUITE_P(Tables, SelectDimensionRowTest,
                         testing::Values(
                             // Ascending rows.
                             RowCase{{8, 10, 12}, 10, 2}, RowCase{{8, 10, 12}, 11, 2}, RowCase{{8, 10, 12}, 12, 3},
                             RowCase{{8, 10, 12}, 30, 3}, RowCase{{8, 10, 12}, 8, 1},
                             // Equal hole diameters: the later row wins.
                             RowCase{{8, 10, 10, 12}, 10, 3},
                             // Not ascending: the scan takes 10, then 6, and stops at 12.
                             RowCase{{10, 6, 12}, 11, 2}, RowCase{{10, 6, 12}, 13, 3},
                             // A title row reads as 0 and qualifies for every hole.
                             RowCase{{0, 8, 10}, 5, 1},
                             // No row qualifies.
                             RowCase{{}, 10, 0}, RowCase{{8, 10, 12}, 7.5, 0}, RowCase{{12, 6}, 10, 0}));

TEST(SelectDimensionRowTest, ReadsOnlyTheCountedRows) {
    DimensionTable table = TableOf({8, 10, 12});
    table.count = 2; // rows behind the count are left from an older load
    // The third row, 12, would also qualify for 30, so getting row 2 shows that the count ends the
    // scan.
    const DimensionRow* row = SelectDimensionRow(30, table);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mNo, 2);
}

TEST(SelectDimensionRowTest, ToleratesAFullTableAndAnOutOfRangeCount) {
    DimensionTable table{};
    for (int i = 0; i < MaxDimensionRows; ++i) {
        table.rows[i] = DimensionRow{i + 1, static_cast<double>(i), 0, 0};
    }
    table.count = MaxDimensionRows;
    ASSERT_NE(SelectDimensionRow(1000, table), nullptr);
    EXPECT_EQ(SelectDimensionRow(1000, table)->mNo, MaxDimensionRows);
    // A count above the array size still gives the last real row, as if cut to MaxDimensionRows,
    // and a negative one acts like an empty table.
    table.count = MaxDimensionRows + 10;
    EXPECT_EQ(SelectDimensionRow(1000, table)->mNo, MaxDimensionRows);
    table.count = -3;
    EXPECT_EQ(SelectDimensionRow(1000, table), nullptr);
}

} // namespace
