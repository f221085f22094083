#include "ui/byte_limited_edit.h"

#include <algorithm>
#include <commctrl.h>

namespace {

constexpr UINT_PTR kLimitSubclassId = 0x4C42; // one limit of ours per edit

std::wstring TextOf(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

// The text with the selection replaced by insert.
std::wstring WithSelectionReplaced(HWND edit, const std::wstring& insert) {
    std::wstring text = TextOf(edit);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(text.size()));
    return text.substr(0, start) + insert + text.substr(end);
}

std::wstring ClipboardLine(HWND owner) {
    std::wstring line;
    if (!::OpenClipboard(owner)) {
        return line;
    }
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
            line = text;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    // A single-line edit takes the first line of what is pasted.
    const size_t lineEnd = line.find_first_of(L"\r\n");
    if (lineEnd != std::wstring::npos) {
        line.resize(lineEnd);
    }
    return line;
}

// Pastes as much of the clipboard's first line as fits, whole characters only.
void PasteWhatFits(HWND edit, int maxBytes) {
    std::wstring paste = ClipboardLine(edit);
    bool cut = false;
    while (!paste.empty() && MultiByteLength(WithSelectionReplaced(edit, paste)) > maxBytes) {
        paste.pop_back();
        if (!paste.empty() && IS_HIGH_SURROGATE(paste.back())) {
            paste.pop_back();
        }
        cut = true;
    }
    if (cut) {
        ::MessageBeep(MB_OK);
    }
    if (!paste.empty()) {
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
    }
}

LRESULT CALLBACK LimitProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR limit) noexcept {
    try {
        const int maxBytes = static_cast<int>(limit);
        switch (msg) {
        case WM_CHAR:
        case WM_IME_CHAR: {
            const auto ch = static_cast<wchar_t>(wParam);
            // Control characters (Backspace, Ctrl+C ...) never add text.
            if (ch >= 0x20 && ch != 0x7F &&
                MultiByteLength(WithSelectionReplaced(edit, std::wstring(1, ch))) > maxBytes) {
                ::MessageBeep(MB_OK);
                return 0;
            }
            break;
        }
        case WM_PASTE:
            PasteWhatFits(edit, maxBytes);
            return 0;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(edit, LimitProc, kLimitSubclassId);
            break;
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return ::DefSubclassProc(edit, msg, wParam, lParam);
}

} // namespace

int MultiByteLength(const std::wstring& text) noexcept {
    if (text.empty()) {
        return 0;
    }
    return ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
}

void LimitEditBytes(HWND edit, int maxBytes) noexcept {
    if (edit == nullptr) {
        return;
    }
    // Every character takes at least one byte: the control's own limit in
    // characters holds back what does not come as a character (a finished
    // IME composition), the subclass the rest.
    ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(maxBytes), 0);
    ::SetWindowSubclass(edit, LimitProc, kLimitSubclassId, static_cast<DWORD_PTR>(maxBytes));
}
