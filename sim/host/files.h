// Files named by UTF-8 paths, as the command line and the scripts give
// them: every file the host and the harness read or write goes through here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// Under Wine a Unix path (a leading '/') is the same path on drive Z:.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// Straight into the string: a drawing file may be large, and is held once.
bool ReadWholeFile(const std::string& utf8Path, std::string& data);

// The most one call hands to the system: one write of 2 GiB or more never
// returns under Wine.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;

// The one write of the host and the harness: all of data, in pieces of at
// most kMaxWrite. false on a failed or short write.
bool WriteAll(std::FILE* file, std::string_view data);

// A file written piece by piece. A plain file is written under a temporary
// name beside it and takes its name only in Commit, once every byte is
// out: a failed write leaves the old file as it was and no half file. A
// device (the null device) or a pipe is written as it is.
class FileWriter {
  public:
    explicit FileWriter(const std::string& utf8Path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // false once a write failed (then every later one is false too).
    bool Write(std::string_view data);
    // Writes what is held, closes and puts the file in place.
    bool Commit();
    // Why the file could not be written, after a false.
    const std::string& Error() const { return mError; }

  private:
    bool Flush();
    bool Failed(const std::string& why);

    std::filesystem::path mTarget;
    std::filesystem::path mTemporary; // empty when the target is written as it is
    std::FILE* mFile = nullptr;
    std::string mBuffer;
    std::string mError;
    bool mCommitted = false;
};

// A whole file at once through a FileWriter; error: why it failed.
bool WriteWholeFile(const std::string& utf8Path, std::string_view data, std::string* error = nullptr);

// What the system offers for writing a file, in files_posix.cpp and files_win.cpp.
enum class FileKind { Missing, Plain, Folder, Other };
FileKind KindOfFile(const std::filesystem::path& path);
// A new file that did not exist, for writing; nullptr when it did or cannot be made.
std::FILE* CreateNewFile(const std::filesystem::path& path);
std::FILE* OpenForWriting(const std::filesystem::path& path);

} // namespace sim
