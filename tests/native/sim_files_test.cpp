/*
 * Checks how whole files are written and read on a POSIX system: replacing a file, giving up
 * halfway, and meeting folders, links, pipes and a full device. Tests on the SimFiles fixture each
 * get a fresh temporary folder, so a listing of it shows whether a temporary file was left behind.
 * The WriteAll tests work on an open stream instead and need no folder. Where a pipe is involved,
 * a second thread drains it while the test writes.
 */
#include "sim/host/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SimFiles : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sim-files-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so dir can be set only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, and tests compare this list with an expected
        // one.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// What a reader at the other end of a pipe received.
struct Received {
    std::size_t bytes = 0;
    std::size_t notZero = 0; // reads
};

// Reads to the end, counting the bytes and the reads that were not all zeros.
void Drain(int fd, Received& received) {
    const std::vector<char> zeros(std::size_t{1} << 20);
    std::vector<char> buffer(zeros.size());
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // Zero means every write end has been closed and a negative value is an error; both end
        // the loop.
        if (n <= 0) {
            break;
        }
        received.bytes += static_cast<std::size_t>(n);
        received.notZero += std::memcmp(buffer.data(), zeros.data(), static_cast<std::size_t>(n)) != 0 ? 1 : 0;
    }
}

TEST_F(SimFiles, AWholeFileComesBackByteForByteUnderAKoreanName) {
    const std::string path = dir.string() + "/도면 결과.json";
    // The text holds a zero byte, at which a C string would end, and a CR LF pair, which newline
    // translation would alter.
    const std::string data("a\r\nb\0c\xED\x95\x9C", 8);
    ASSERT_TRUE(sim::WriteWholeFile(path, data));
    EXPECT_TRUE(fs::exists(dir / fs::path(u8"도면 결과.json")));
    // Starts with other text to show that reading replaces the string and does not append to it.
    std::string back = "stale";
    ASSERT_TRUE(sim::ReadWholeFile(path, back));
    EXPECT_EQ(back, data);
    EXPECT_EQ(Names().size(), 1u) << "no temporary file is left";
}

TEST_F(SimFiles, ASecondWriteReplacesTheWholeFile) {
    const std::string path = Path("out.txt");
    ASSERT_TRUE(sim::WriteWholeFile(path, "a longer first text"));
    ASSERT_TRUE(sim::WriteWholeFile(path, "short"));
    std::string back;
    ASSERT_TRUE(sim::ReadWholeFile(path, back));
    EXPECT_EQ(back, "short");
}

TEST_F(SimFiles, AMissingFolderOrFileIsFalse) {
    std::string back;
    std::string error;
    // The folders "no" and "such" do not exist, and writing does not create them.
    EXPECT_FALSE(sim::WriteWholeFile(Path("no/such/out.txt"), "x", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(sim::ReadWholeFile(Path("none.txt"), back));
}

TEST_F(SimFiles, AFolderIsNotWrittenOver) {
    fs::create_directory(dir / "out.json");
    std::string error;
    EXPECT_FALSE(sim::WriteWholeFile(Path("out.json"), "x", &error));
    EXPECT_EQ(error, "it is a folder");
    EXPECT_TRUE(fs::is_directory(dir / "out.json"));
}

TEST_F(SimFiles, AFolderIsNotReadAsAFile) {
    fs::create_directory(dir / "drawing.json");
    std::string back = "kept";
    EXPECT_FALSE(sim::ReadWholeFile(Path("drawing.json"), back));
}

// Until Commit the old file is what the name shows, and a writer given up
// leaves neither a half file nor its temporary one.
TEST_F(SimFiles, AFileNotCommittedLeavesTheOldOneAndNoTemporaryFile) {
    ASSERT_TRUE(sim::WriteWholeFile(Path("out.json"), "old"));
    {
        // The inner block matters: the writer is destroyed at its end without a Commit, and the
        // listing afterwards must show out.json alone.
        sim::FileWriter file(Path("out.json"));
        ASSERT_TRUE(file.Write("the new text"));
        EXPECT_EQ(Names().size(), 2u) << "the new text goes to a file of its own";
        std::string back;
        ASSERT_TRUE(sim::ReadWholeFile(Path("out.json"), back));
        EXPECT_EQ(back, "old");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
    std::string back;
    ASSERT_TRUE(sim::ReadWholeFile(Path("out.json"), back));
    EXPECT_EQ(back, "old");
}

TEST_F(SimFiles, ALinkIsWrittenThroughAndStaysALink) {
    ASSERT_TRUE(sim::WriteWholeFile(Path("real.json"), "old"));
    // The target is relative, so it is resolved from the link's own folder.
    fs::create_symlink("real.json", dir / "link.json");
    // Renaming a new file over the link's name would turn the link into a plain file and leave
    // real.json old.
    ASSERT_TRUE(sim::WriteWholeFile(Path("link.json"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    std::string back;
    ASSERT_TRUE(sim::ReadWholeFile(Path("real.json"), back));
    EXPECT_EQ(back, "new");
}

// A pipe (or a device) is no file to replace: it is written as it is.
TEST_F(SimFiles, APipeIsWrittenAsItIs) {
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    Received received;
    // Opening a named pipe blocks until the other end is opened too, so reader and writer need
    // separate threads.
    std::thread reader([&] {
        const int fd = ::open(Path("pipe").c_str(), O_RDONLY);
        Drain(fd, received);
        ::close(fd);
    });
    const bool written = sim::WriteWholeFile(Path("pipe"), std::string(300000, '\0'));
    // Joining comes before any look at received, which the reader changes without a lock. The
    // reader finishes only once the write end is closed.
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received.bytes, 300000u);
    struct stat info {};
    ASSERT_EQ(::stat(Path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

// Past 2 GiB in one piece, into a pipe whose reader counts every byte; the
// pages are never touched, so nothing fills memory or the disk.
TEST(SimWriteAll, WritesMoreThanTwoGibibytesWhole) {
    // That is 2147495993 bytes, above the signed 32-bit limit of 2147483647 and above the
    // 2147479552 bytes one Linux write call can move, so it takes more than one call.
    const std::size_t size = (std::size_t{2} << 30) + 12345;
    void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Received received;
    std::thread reader([&] { Drain(fds[0], received); });
    std::FILE* file = ::fdopen(fds[1], "wb");
    ASSERT_NE(file, nullptr);
    const bool written = sim::WriteAll(file, std::string_view(static_cast<const char*>(pages), size));
    // Closing the stream closes the write end, which is what ends Drain; joining first would wait
    // forever.
    std::fclose(file);
    reader.join();
    ::close(fds[0]);
    ::munmap(pages, size);
    EXPECT_TRUE(written);
    EXPECT_EQ(received.bytes, size);
    EXPECT_EQ(received.notZero, 0u);
}

TEST(SimWriteAll, AFailedWriteIsFalse) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer the byte goes to the device during the write. With one, it could sit in
    // memory and the error would show only at a later flush or close.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(sim::WriteAll(full, "x"));
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(full);
}

TEST(SimPathFromUtf8, KeepsAUnixPathAsItIsOutsideWindows) {
    // The expected path is built from a u8 literal, so the space and the Korean name must come
    // through with the same bytes.
    EXPECT_EQ(sim::PathFromUtf8("/plates/a b/도면.json"), fs::path(u8"/plates/a b/도면.json"));
}

} // namespace
