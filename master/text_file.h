// A master file opened for reading in text mode.
#pragma once

#include "host/unique_handle.h"

#include <cstdio>
#include <string>

struct FileTraits {
    using Handle = std::FILE*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle file) noexcept { std::fclose(file); }
};
using UniqueFile = UniqueHandle<FileTraits>;

UniqueFile OpenTextFile(const std::string& path);
// The next character as text mode gives it (a CR LF pair reads as LF), or EOF,
// also at a Ctrl+Z byte.
int ReadTextChar(std::FILE* file);
