#include "master/text_file.h"

#include <sys/stat.h>

#include <algorithm>

// Native stand-in for the Windows path and text mode: the literal
// backslashes of the master file paths become "/", CR LF reads as LF, and a
// folder is no file to open, as on Windows.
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

int ReadTextChar(std::FILE* file) {
    const int c = std::getc(file);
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
