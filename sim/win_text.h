// UTF-8 <-> UTF-16 for the Windows entry points (paths and command lines).
#pragma once

#include <string>
#include <string_view>

namespace sim {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The folder of the running program, without a trailing backslash.
std::wstring ProgramFolder();

} // namespace sim
