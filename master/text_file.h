// A master file opened for reading in text mode.
#pragma once

#include "host/unique_handle.h"

#include <cstdio>
#include <string>

using UniqueFile = UniqueHandle<CloseTraits<std::FILE*, std::fclose>>;

UniqueFile OpenTextFile(const std::string& path);
// The next character as text mode gives it (a CR LF pair reads as LF), or EOF,
// also at a Ctrl+Z byte.
int ReadTextChar(std::FILE* file);
