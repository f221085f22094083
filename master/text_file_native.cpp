#include "master/text_file.h"

#include <sys/stat.h>

#include <algorithm>

// Native stand-in for the Windows path and text mode: the literal
// backslashes of the master file paths become "/", CR LF reads as LF, a
// Ctrl+Z byte ends the file, and a folder is no file to open, as on Windows.
UniqueFile OpenTextFile(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    UniqueFile file(std::fopen(native.c_str(), "r"));
    struct stat info {};
    if (file && (::fstat(::fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))) {
        file.reset();
    }
    return file;
}

namespace {

constexpr int kCtrlZ = 0x1A;

} // namespace

int ReadTextChar(std::FILE* file) {
    const int c = std::getc(file);
    if (c == kCtrlZ) {
        // The end stays the end: later reads must not go on past it.
        std::fseek(file, 0, SEEK_END);
        std::getc(file);
        return EOF;
    }
    if (c != '\r') {
        return c;
    }
    const int next = std::getc(file);
    if (next == '\n') {
        return '\n';
    }
    if (next != EOF) {
        std::ungetc(next, file);
    }
    return c;
}
