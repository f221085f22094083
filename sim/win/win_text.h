// The host's Win32 text helpers, in one place: UTF-16 conversion for the
// entry points and the windows, the program's own folder. Whole files are
// portable (sim/host/files.h).
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Between a code page's narrow text and UTF-16 (CP_UTF8 is 65001).
std::wstring WideFromCodePage(unsigned codePage, std::string_view text);
std::string CodePageFromWide(unsigned codePage, std::wstring_view wide);

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The folder of the running program, without a trailing backslash.
std::wstring ProgramFolder();

} // namespace sim
