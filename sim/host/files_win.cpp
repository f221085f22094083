/*
 * Finds what a path names by opening it, and opens files for writing, through wide-character calls
 * that take Unicode paths and a binary mode that leaves newlines unchanged.
 */
#include "sim/host/files.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace sim {

// The type of the open file, not its attributes: under Wine the null device
// has none and would pass for a missing file.
FileKind KindOfFile(const std::filesystem::path& path) {
    // Access 0 asks for no read or write rights, only for a handle to query; a folder can be
    // opened at all only with FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FileKind::Missing;
    }
    const DWORD type = ::GetFileType(file);
    BY_HANDLE_FILE_INFORMATION info{};
    // Attributes are asked of disk handles only, so a device or a pipe falls through to Other.
    const bool folder = type == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(file);
    if (folder) {
        return FileKind::Folder;
    }
    return type == FILE_TYPE_DISK ? FileKind::Plain : FileKind::Other;
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (file == nullptr) {
        ::_close(fd);
    }
    return file;
}

std::FILE* OpenForWriting(const std::filesystem::path& path) { return ::_wfopen(path.c_str(), L"wb"); }

} // namespace sim
