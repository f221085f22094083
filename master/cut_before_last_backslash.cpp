/*
 * Drops the last path component: "C:\Cad\Bin" gives "C:\Cad", "cad.exe" gives an empty string.
 */
#include "master/master.h"

std::string CutBeforeLastBackslash(std::string_view path) {
    const size_t last = path.rfind('\\');
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}
