/*
 * Converts text between narrow code pages and UTF-16 and finds the running program's folder. Both
 * conversions call the system twice, first to measure and then to fill a string of that length;
 * the UTF-8 pair only fixes the code page.
 */
#include "sim/win/win_text.h"

#include <windows.h>

namespace sim {

std::wstring WideFromCodePage(unsigned codePage, std::string_view text) {
    // The system call rejects a length of zero, so empty text returns early.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string CodePageFromWide(unsigned codePage, std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring WideFromUtf8(std::string_view utf8) { return WideFromCodePage(CP_UTF8, utf8); }

std::string Utf8FromWide(std::wstring_view wide) { return CodePageFromWide(CP_UTF8, wide); }

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L".";
        }
        // A path that does not fit returns the full buffer size, so only a smaller length is a
        // whole path. Otherwise the buffer doubles, from 260 to 520 and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

} // namespace sim
