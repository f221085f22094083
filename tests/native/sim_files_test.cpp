#include "sim/host/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class SimFiles : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sim-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(SimFiles, AWholeFileComesBackByteForByteUnderAKoreanName) {
    const std::string path = dir.string() + "/도면 결과.json";
    const std::string data("a\r\nb\0c\xED\x95\x9C", 8);
    ASSERT_TRUE(sim::WriteWholeFile(path, data));
    EXPECT_TRUE(fs::exists(dir / fs::path(u8"도면 결과.json")));
    std::string back = "stale";
    ASSERT_TRUE(sim::ReadWholeFile(path, back));
    EXPECT_EQ(back, data);
}

TEST_F(SimFiles, ASecondWriteReplacesTheWholeFile) {
    const std::string path = dir.string() + "/out.txt";
    ASSERT_TRUE(sim::WriteWholeFile(path, "a longer first text"));
    ASSERT_TRUE(sim::WriteWholeFile(path, "short"));
    std::string back;
    ASSERT_TRUE(sim::ReadWholeFile(path, back));
    EXPECT_EQ(back, "short");
}

TEST_F(SimFiles, AMissingFolderOrFileIsFalse) {
    std::string back;
    EXPECT_FALSE(sim::WriteWholeFile(dir.string() + "/no/such/out.txt", "x"));
    EXPECT_FALSE(sim::ReadWholeFile(dir.string() + "/none.txt", back));
}

TEST(SimPathFromUtf8, KeepsAUnixPathAsItIsOutsideWindows) {
    EXPECT_EQ(sim::PathFromUtf8("/plates/a b/도면.json"), fs::path(u8"/plates/a b/도면.json"));
}

} // namespace
