// An edit control that takes no more text than maxBytes in the system's
// multibyte code page, where a Hangul syllable counts 2: typing or pasting
// beyond it is refused with a beep, as an edit at its limit does.
#pragma once

#include <string>
#include <windows.h>

void LimitEditBytes(HWND edit, int maxBytes) noexcept;

// The length of a UTF-16 text in the system's multibyte code page.
int MultiByteLength(const std::wstring& text) noexcept;
