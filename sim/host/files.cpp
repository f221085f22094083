#include "sim/host/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace sim {

namespace {

// Small pieces are gathered to this size before they are written.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;

std::string ErrnoText(int error) { return error != 0 ? std::strerror(error) : "the system wrote less than asked"; }

// The file a write replaces: a symbolic link is written through.
std::filesystem::path WrittenPath(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

} // namespace

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    // Only Windows paths take the backslash; there a Unix path needs its drive.
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        if (!text.empty() && text[0] == u8'/') {
            std::replace(text.begin(), text.end(), u8'/', u8'\\');
            text.insert(0, u8"Z:");
        }
    }
    return std::filesystem::path(text);
}

bool ReadWholeFile(const std::string& utf8Path, std::string& data) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    // A folder opens for reading on Linux and tells a size of exabytes.
    if (KindOfFile(path) == FileKind::Folder) {
        return false;
    }
    // A file that did not open tells no size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    data.assign(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // In pieces, as for writing: one read of 2 GiB or more fails under Wine.
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t piece = std::min(kMaxWrite, data.size() - done);
        in.read(data.data() + done, static_cast<std::streamsize>(piece));
        if (in.gcount() != static_cast<std::streamsize>(piece)) {
            return false;
        }
        done += piece;
    }
    return !in.bad();
}

bool WriteAll(std::FILE* file, std::string_view data) {
    while (!data.empty()) {
        const std::size_t piece = std::min(kMaxWrite, data.size());
        errno = 0;
        if (std::fwrite(data.data(), 1, piece, file) != piece) {
            return false;
        }
        data.remove_prefix(piece);
    }
    return true;
}

// The buffer here is the only one: every write reaches the system at once,
// and its failure shows, where a stream's own flush at closing may fail
// unreported (Wine's C runtime reports none).
FileWriter::FileWriter(const std::string& utf8Path) : mTarget(WrittenPath(PathFromUtf8(utf8Path))) {
    const FileKind kind = KindOfFile(mTarget);
    if (kind == FileKind::Folder) {
        Failed("it is a folder");
        return;
    }
    errno = 0;
    if (kind == FileKind::Other) {
        mFile = OpenForWriting(mTarget);
    } else {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && mFile == nullptr; ++attempt) {
            char tag[24];
            std::snprintf(tag, sizeof tag, ".%08x.tmp", static_cast<unsigned>(random()));
            std::filesystem::path name = u8".";
            name += mTarget.filename();
            name += tag;
            mTemporary = mTarget.parent_path() / name;
            errno = 0;
            mFile = CreateNewFile(mTemporary);
            if (mFile == nullptr && errno != EEXIST) {
                break;
            }
        }
    }
    if (mFile == nullptr) {
        mTemporary.clear();
        Failed(ErrnoText(errno));
        return;
    }
    std::setvbuf(mFile, nullptr, _IONBF, 0);
    mBuffer.reserve(kBufferSize);
}

FileWriter::~FileWriter() {
    if (mFile != nullptr) {
        std::fclose(mFile);
    }
    if (!mCommitted && !mTemporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(mTemporary, ignored);
    }
}

bool FileWriter::Failed(const std::string& why) {
    if (mError.empty()) {
        mError = why;
    }
    return false;
}

bool FileWriter::Flush() {
    if (!WriteAll(mFile, mBuffer)) {
        return Failed(ErrnoText(errno));
    }
    mBuffer.clear();
    return true;
}

bool FileWriter::Write(std::string_view data) {
    if (!mError.empty() || mFile == nullptr) {
        return false;
    }
    if (mBuffer.size() + data.size() > kBufferSize && !Flush()) {
        return false;
    }
    if (data.size() > kBufferSize) {
        return WriteAll(mFile, data) || Failed(ErrnoText(errno));
    }
    mBuffer += data;
    return true;
}

bool FileWriter::Commit() {
    if (!mError.empty() || mFile == nullptr || mCommitted) {
        return Failed("it was not written");
    }
    const bool flushed = Flush();
    errno = 0;
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    if (!flushed) {
        return false;
    }
    if (!closed) {
        return Failed(ErrnoText(errno));
    }
    std::error_code error;
    if (!mTemporary.empty() && (std::filesystem::rename(mTemporary, mTarget, error), error)) {
        return Failed(error.message());
    }
    mCommitted = true;
    return true;
}

bool WriteWholeFile(const std::string& utf8Path, std::string_view data, std::string* error) {
    FileWriter file(utf8Path);
    const bool written = file.Write(data) && file.Commit();
    if (!written && error != nullptr) {
        *error = file.Error();
    }
    return written;
}

} // namespace sim
