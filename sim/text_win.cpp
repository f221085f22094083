/*
 * Converts text between CP949 and UTF-8 on Windows. Both directions pass through UTF-16, because
 * the Win32 calls translate only between a code page and wide characters. Each helper calls the
 * API twice, first without a buffer to learn the length, then to fill a string of that size.
 */
#include "sim/host.h"

#include <windows.h>

namespace sim {

namespace {

constexpr UINT kKorean = 949;

std::wstring ToWide(UINT codePage, std::string_view text) {
    // The API treats a length of 0 as an error, so empty text returns early.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::string Cp949ToUtf8(std::string_view text) { return FromWide(CP_UTF8, ToWide(kKorean, text)); }

std::string Utf8ToCp949(std::string_view text) { return FromWide(kKorean, ToWide(CP_UTF8, text)); }

} // namespace sim
