// The native loader's table of master files, read by the shipped runtime's
// text mode (CR LF, Ctrl+Z) through the real Windows file calls.
#include "master/master.h"
#include "tests/shared/master_file_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace master_cases;

TEST(MasterFileUnderWindows, ReadsEveryCaseOfTheNativeTableAlike) {
    const fs::path folder = fs::temp_directory_path() / "vortane-master-cases";
    fs::create_directories(folder);
    const fs::path path = folder / "case.txt";
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        std::fclose(file);
        DimensionTable table{};
        table.count = -7;
        EXPECT_TRUE(LoadDimensionTable(path.string(), c.kind, table));
        EXPECT_EQ(Describe(table), Expected(c.rows));
    }
    fs::remove_all(folder);
}

} // namespace
