/*
 * Runs the master-table loader on real files in a temporary folder and checks its result, the row
 * count and the rows. A test writes the bytes, loads them, and compares the description of the
 * table with that of the expected rows. Tests of the loaders without a path argument first point
 * the global BaseFolder at the temporary folder, which the fixture undoes later. The global tables
 * are not reset between tests, so a test has to load before it reads them.
 */
#include "master/master.h"
#include "tests/shared/master_file_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace master_cases;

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

    // Creates or replaces a file in vek_ap and returns its full path. Binary mode keeps "\r\n" as
    // given, and writing under the same name again truncates the file, which the reload test
    // relies on.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = base / "vek_ap" / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // The function returns a value, so a fatal ASSERT, which needs a void function, cannot
        // stop it here; this check keeps null from fwrite.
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

    fs::path base;
    std::string savedBase;
};

TEST_F(MasterFileTest, LoadsEachFileAsOneRowPerPhysicalLine) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("case.txt", c.bytes);
        // A fresh marked table for each case, so rows of the case before cannot make this one
        // pass.
        DimensionTable table = Marked();
        EXPECT_TRUE(LoadDimensionTable(path, c.kind, table));
        EXPECT_EQ(Describe(table), Expected(c.rows));
    }
}

TEST_F(MasterFileTest, CrLfFileLoadsExactlyAsTheLfFile) {
    std::string lf = Lines(20) + "\n" + "HoleDia\tx\n" + LineEndingInFive(127) + "\n" + std::string(300, '1') + "\n";
    std::string crlf;
    for (char c : lf) {
        // Puts a carriage return before each line feed, so the two files differ in nothing but
        // their line ends.
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    DimensionTable a = Marked();
    DimensionTable b = Marked();
    ASSERT_TRUE(LoadDimensionTable(Write("lf.txt", lf), MasterKind::Bolt, a));
    ASSERT_TRUE(LoadDimensionTable(Write("crlf.txt", crlf), MasterKind::Bolt, b));
    // Twenty rows from Lines(20), then the heading text, the LineEndingInFive line and the run of
    // 300 digits: 20 + 3 = 23.
    EXPECT_EQ(a.count, 23); // the empty line is no row
    EXPECT_EQ(Describe(a), Describe(b));
}

TEST_F(MasterFileTest, MissingFileLeavesTheTableUntouchedAndFails) {
    DimensionTable table = Marked();
    EXPECT_FALSE(LoadDimensionTable((base / "vek_ap" / "none.txt").string(), MasterKind::Bolt, table));
    EXPECT_FALSE(LoadDimensionTable((base / "no_folder" / "Vortane1.txt").string(), MasterKind::Bolt, table));
    // The markers survive, which shows that the loader does not clear the table before it knows
    // the file can be opened.
    EXPECT_EQ(table.count, -7);
    EXPECT_EQ(table.rows[0].mNo, -7);
    EXPECT_EQ(table.rows[0].mHoleDia, -7.0);
}

TEST_F(MasterFileTest, AFolderInPlaceOfTheFileCannotBeOpened) {
    // On Linux a plain fopen for reading succeeds on a folder and only the read fails, so a folder
    // could pass for an empty file, which counts as a good load.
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
    // An empty file is a successful load with no rows, unlike a missing one.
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
    // The screw plug file has two columns; the second lands in the third value and the middle one
    // stays 0.
    EXPECT_EQ(Describe(ScrewPlugTable), Expected({{10, 0, 14}}));
}

TEST_F(MasterFileTest, BackslashesOfTheBaseFolderStillFindTheFilesNatively) {
    Write("Vortane1.txt", "11\t16\t17\n");
    std::string folder = base.string();
    // On POSIX systems a backslash is an ordinary character in a file name, so the loader has to
    // translate these to find the file.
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
    // Loads two rows first, so the failing load below has something it could lose.
    ASSERT_TRUE(LoadScrewPlugTable());
    fs::remove(base / "vek_ap" / "Vortane2.txt");
    EXPECT_FALSE(LoadScrewPlugTable());
    EXPECT_EQ(Describe(ScrewPlugTable), Expected({{10, 0, 14}, {20, 0, 24}}));
    EXPECT_FALSE(LoadBoltTable());
}

// Compares paths as text and opens no file, so it does without the fixture and restores BaseFolder
// itself.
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
