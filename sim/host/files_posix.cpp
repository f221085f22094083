/*
 * Tells what kind of thing a path names with stat, and opens files for writing through POSIX
 * calls.
 */
#include "sim/host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace sim {

FileKind KindOfFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return FileKind::Missing;
    }
    if (S_ISDIR(info.st_mode)) {
        return FileKind::Folder;
    }
    return S_ISREG(info.st_mode) ? FileKind::Plain : FileKind::Other;
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // O_EXCL makes the existence check and the creation one step, so two processes can't both get
    // the same new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

std::FILE* OpenForWriting(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wb"); }

} // namespace sim
