#include "ui/byte_limited_edit.h"
#include "ui/window_subclass.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr wchar_t kLimitKey[] = L"Vortane.ByteLimit"; // one limit of ours per edit

std::wstring TextOf(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

// The bytes left for what replaces the selection.
int RoomForSelection(HWND edit, int maxBytes) {
    std::wstring text = TextOf(edit);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t from = std::min<size_t>(start, text.size());
    const size_t to = std::min<size_t>(std::max<size_t>(from, end), text.size());
    text.erase(from, to - from);
    return std::max(0, maxBytes - MultiByteLength(text));
}

// UTF-16 units of the character at text[i]: 2 for a surrogate pair.
size_t CharUnits(std::wstring_view text, size_t i) {
    return IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
}

// The units of text that fit in room bytes, whole characters only. The
// system's code pages are stateless: a text takes the sum of its characters.
size_t UnitsThatFit(std::wstring_view text, int room) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t units = CharUnits(text, i);
        const int bytes = MultiByteLength(std::wstring(text.substr(i, units)));
        if (bytes > room) {
            break;
        }
        room -= bytes;
        i += units;
    }
    return i;
}

bool EndsLine(wchar_t ch) { return ch == L'\0' || ch == L'\r' || ch == L'\n'; }

// The start of the clipboard text's first line (a single-line edit takes
// that line): at most maxChars characters of it, since none takes less than
// a byte, so a clipboard of any size costs no more than what can fit. more
// says that the line went on.
std::wstring ClipboardLineStart(HWND owner, size_t maxChars, bool& more) {
    std::wstring line;
    more = false;
    if (!::OpenClipboard(owner)) {
        return line;
    }
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // No further than the memory goes, should the text lack its end.
            const std::wstring_view all(text, ::GlobalSize(data) / sizeof(wchar_t));
            size_t end = 0;
            for (size_t chars = 0; chars < maxChars && end < all.size() && !EndsLine(all[end]); ++chars) {
                end += CharUnits(all, end);
            }
            more = end < all.size() && !EndsLine(all[end]);
            line.assign(all.substr(0, end));
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return line;
}

// Pastes as much of the clipboard's first line as fits, whole characters only.
void PasteWhatFits(HWND edit, int maxBytes) {
    const int room = RoomForSelection(edit, maxBytes);
    bool more = false;
    std::wstring paste = ClipboardLineStart(edit, static_cast<size_t>(room), more);
    const size_t fits = UnitsThatFit(paste, room);
    if (more || fits < paste.size()) {
        ::MessageBeep(MB_OK);
    }
    paste.resize(fits);
    if (!paste.empty()) {
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(paste.c_str()));
    }
}

LRESULT CALLBACK LimitProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        const WindowSubclass* layer = FindWindowSubclass(edit, kLimitKey);
        if (layer == nullptr) {
            return ::DefWindowProcW(edit, msg, wParam, lParam);
        }
        const int maxBytes = static_cast<int>(layer->data);
        switch (msg) {
        case WM_CHAR:
        case WM_IME_CHAR: {
            const std::wstring ch(1, static_cast<wchar_t>(wParam));
            // Control characters (Backspace, Ctrl+C ...) never add text.
            if (!layer->passOn && ch[0] >= 0x20 && ch[0] != 0x7F &&
                MultiByteLength(ch) > RoomForSelection(edit, maxBytes)) {
                ::MessageBeep(MB_OK);
                return 0;
            }
            break;
        }
        case WM_PASTE:
            if (!layer->passOn) {
                PasteWhatFits(edit, maxBytes);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            return ::CallWindowProcW(ForgetWindowSubclass(edit, kLimitKey, LimitProc), edit, msg, wParam, lParam);
        default:
            break;
        }
        return ::CallWindowProcW(layer->former, edit, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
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
    if (WindowSubclass* layer = FindWindowSubclass(edit, kLimitKey)) {
        layer->data = maxBytes;
        return;
    }
    InstallWindowSubclass(edit, kLimitKey, LimitProc, maxBytes);
}
