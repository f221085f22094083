#include "master/master.h"

#include <windows.h>

#include <cstring>

std::string GetHostProgramFolder() {
    // The process image, not this library; a path cut at the buffer size is used as it is.
    char path[260] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    const size_t used = length < sizeof(path) ? length : sizeof(path);
    return CutBeforeLastBackslash(std::string_view(path, strnlen(path, used)));
}
