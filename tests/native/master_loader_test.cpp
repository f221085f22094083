#include "master/master.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Row {
    double hole;
    double head;
    double flats;
};

// A private base folder with its vek_ap folder, removed afterwards.
class MasterFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vortane-master-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        fs::create_directories(base / "vek_ap");
        savedBase = BaseFolder;
    }
    void TearDown() override {
        BaseFolder = savedBase;
        fs::remove_all(base);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = base / "vek_ap" / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path.string();
    }

    // Rows beyond the count are set to a marker so a row the loader did not write shows.
    static DimensionTable Marked() {
        DimensionTable table;
        for (DimensionRow& row : table.rows) {
            row = DimensionRow{-7, -7.0, -7.0, -7.0};
        }
        table.count = -7;
        return table;
    }

    static std::vector<std::string> Describe(const DimensionTable& table) {
        std::vector<std::string> rows;
        for (int i = 0; i < table.count && i < MaxDimensionRows; ++i) {
            const DimensionRow& r = table.rows[i];
            char text[160];
            std::snprintf(text, sizeof(text), "%d: %.17g %.17g %.17g", r.mNo, r.mHoleDia, r.mHeadDia, r.mAcrossFlats);
            rows.emplace_back(text);
        }
        return rows;
    }

    static std::vector<std::string> Expected(const std::vector<Row>& rows) {
        DimensionTable table{};
        table.count = static_cast<int32_t>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            table.rows[i] = DimensionRow{static_cast<int32_t>(i + 1), rows[i].hole, rows[i].head, rows[i].flats};
        }
        return Describe(table);
    }

    fs::path base;
    std::string savedBase;
};

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += std::to_string(i) + "\t" + std::to_string(i + 100) + "\t" + std::to_string(i + 200) + "\n";
    }
    return text;
}

std::vector<Row> LineRows(int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back(Row{double(i), double(i + 100), double(i + 200)});
    }
    return rows;
}

// A line of exactly `length` characters whose third column is "0.00...05"
// with the 5 as its last character: the 5 survives only within the buffer.
std::string LineEndingInFive(size_t length) {
    std::string line = "1\t2\t0.";
    line.append(length - line.size() - 1, '0');
    line.push_back('5');
    return line;
}

double FiveAt(size_t length) {
    // The 5 stands at index length - 1, the fraction starts at index 6.
    return std::strtod(("5e-" + std::to_string(length - 6)).c_str(), nullptr);
}

struct FileCase {
    const char* what;
    MasterKind kind;
    std::string bytes;
    std::vector<Row> rows;
};

std::vector<FileCase> FileCases() {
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
        {"blank lines are rows", B, "\n10\t16\t17\n\n", {{0, 0, 0}, {10, 16, 17}, {0, 0, 0}}},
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
             for (int i = 0; i < 55; ++i) {
                 text += "1\t2\t3\t" + std::string(140, 'x') + "\n";
             }
             return text;
         }(),
         std::vector<Row>(51, Row{1, 2, 3})},
    };
}

TEST_F(MasterFileTest, LoadsEachFileAsOneRowPerPhysicalLine) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("case.txt", c.bytes);
        DimensionTable table = Marked();
        EXPECT_TRUE(LoadDimensionTable(path, c.kind, table));
        EXPECT_EQ(Describe(table), Expected(c.rows));
    }
}

TEST_F(MasterFileTest, CrLfFileLoadsExactlyAsTheLfFile) {
    std::string lf = Lines(20) + "\n" + "HoleDia\tx\n" + LineEndingInFive(127) + "\n" + std::string(300, '1') + "\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    DimensionTable a = Marked();
    DimensionTable b = Marked();
    ASSERT_TRUE(LoadDimensionTable(Write("lf.txt", lf), MasterKind::Bolt, a));
    ASSERT_TRUE(LoadDimensionTable(Write("crlf.txt", crlf), MasterKind::Bolt, b));
    EXPECT_EQ(a.count, 24);
    EXPECT_EQ(Describe(a), Describe(b));
}

TEST_F(MasterFileTest, MissingFileLeavesTheTableUntouchedAndFails) {
    DimensionTable table = Marked();
    EXPECT_FALSE(LoadDimensionTable((base / "vek_ap" / "none.txt").string(), MasterKind::Bolt, table));
    EXPECT_FALSE(LoadDimensionTable((base / "no_folder" / "Vortane1.txt").string(), MasterKind::Bolt, table));
    EXPECT_EQ(table.count, -7);
    EXPECT_EQ(table.rows[0].mNo, -7);
    EXPECT_EQ(table.rows[0].mHoleDia, -7.0);
}

TEST_F(MasterFileTest, AFolderInPlaceOfTheFileCannotBeOpened) {
    fs::create_directories(base / "vek_ap" / "Vortane1.txt");
    BaseFolder = base.string();
    DimensionTable table = Marked();
    EXPECT_FALSE(LoadDimensionTable((base / "vek_ap" / "Vortane1.txt").string(), MasterKind::Bolt, table));
    EXPECT_EQ(table.count, -7);
    EXPECT_FALSE(LoadBoltTable());
}

TEST_F(MasterFileTest, ReloadWithFewerRowsCountsOnlyTheNewRows) {
    DimensionTable table = Marked();
    ASSERT_TRUE(LoadDimensionTable(Write("a.txt", Lines(5)), MasterKind::Bolt, table));
    ASSERT_EQ(table.count, 5);
    ASSERT_TRUE(LoadDimensionTable(Write("a.txt", "42\t43\t44\n"), MasterKind::Bolt, table));
    EXPECT_EQ(Describe(table), Expected({{42, 43, 44}}));
    ASSERT_TRUE(LoadDimensionTable(Write("a.txt", ""), MasterKind::Bolt, table));
    EXPECT_EQ(table.count, 0);
}

TEST_F(MasterFileTest, LoadersReadTheirFilesBelowTheBaseFolder) {
    Write("Vortane1.txt", "10\t16\t17\n12\t18\t19\n");
    Write("Vortane2.txt", "10\t14\n");
    BaseFolder = base.string();
    EXPECT_TRUE(LoadBoltTable());
    EXPECT_TRUE(LoadScrewPlugTable());
    EXPECT_EQ(Describe(BoltTable), Expected({{10, 16, 17}, {12, 18, 19}}));
    EXPECT_EQ(Describe(ScrewPlugTable), Expected({{10, 0, 14}}));
}

TEST_F(MasterFileTest, BackslashesOfTheBaseFolderStillFindTheFilesNatively) {
    Write("Vortane1.txt", "11\t16\t17\n");
    std::string folder = base.string();
    for (char& c : folder) {
        if (c == '/') {
            c = '\\';
        }
    }
    BaseFolder = folder;
    EXPECT_TRUE(LoadBoltTable());
    EXPECT_EQ(Describe(BoltTable), Expected({{11, 16, 17}}));
}

TEST_F(MasterFileTest, MissingMasterFileKeepsTheLoadedTable) {
    Write("Vortane2.txt", "10\t14\n20\t24\n");
    BaseFolder = base.string();
    ASSERT_TRUE(LoadScrewPlugTable());
    fs::remove(base / "vek_ap" / "Vortane2.txt");
    EXPECT_FALSE(LoadScrewPlugTable());
    EXPECT_EQ(Describe(ScrewPlugTable), Expected({{10, 0, 14}, {20, 0, 24}}));
    EXPECT_FALSE(LoadBoltTable());
}

TEST(MasterFilePath, IsTheBaseFolderFollowedByTheLiteralPath) {
    const std::string saved = BaseFolder;
    BaseFolder = "C:\\App";
    EXPECT_EQ(MasterFilePath(MasterKind::Bolt), "C:\\App\\vek_ap\\Vortane1.txt");
    EXPECT_EQ(MasterFilePath(MasterKind::ScrewPlug), "C:\\App\\vek_ap\\Vortane2.txt");
    BaseFolder = "";
    EXPECT_EQ(MasterFilePath(MasterKind::Bolt), "\\vek_ap\\Vortane1.txt");
    BaseFolder = saved;
}

} // namespace
