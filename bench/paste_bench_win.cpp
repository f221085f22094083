// Times a paste into a code field: the real edit control, limited as the
// main dialog limits it (254 bytes), a clipboard of 64k, 256k and 1M
// characters (digits, one byte each; Hangul, two). Runs under Wine; prints
// a table with the median of the repetitions and how the time grows.
#include "ui/byte_limited_edit.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr size_t kSizes[] = {65536, 262144, 1048576};
// The goal: a megabyte on the clipboard pastes in well under this.
constexpr double kGoalMs = 100.0;

bool PutOnClipboard(HWND owner, const std::wstring& text) {
    if (!::OpenClipboard(owner)) {
        return false;
    }
    ::EmptyClipboard();
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* copy = memory != nullptr ? static_cast<wchar_t*>(::GlobalLock(memory)) : nullptr;
    if (copy == nullptr) {
        ::CloseClipboard();
        return false;
    }
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = L'\0';
    ::GlobalUnlock(memory);
    const bool set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    return set;
}

// The median milliseconds of a paste into the emptied field; kept: its length after one.
double TimePaste(HWND edit, int& kept) {
    std::vector<double> times;
    for (int r = 0; r < kRepetitions; ++r) {
        ::SetWindowTextW(edit, L"");
        const auto start = std::chrono::steady_clock::now();
        ::SendMessageW(edit, WM_PASTE, 0, 0);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        kept = ::GetWindowTextLengthW(edit);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    HWND owner =
        ::CreateWindowExW(0, L"Static", L"paste bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND edit =
        ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 20, owner, nullptr, nullptr, nullptr);
    if (edit == nullptr) {
        std::fprintf(stderr, "paste_bench: cannot create the edit control\n");
        return 1;
    }
    LimitEditBytes(edit, 254);
    std::printf("Paste into a code field (254 bytes) under Wine, median of %d pastes:\n\n", kRepetitions);
    std::printf("| clipboard | characters | paste | per character | kept |\n|---|---:|---:|---:|---:|\n");
    bool ok = true;
    for (const wchar_t ch : {L'7', L'\uAC00'}) {
        double first = 0;
        double last = 0;
        for (const size_t size : kSizes) {
            if (!PutOnClipboard(owner, std::wstring(size, ch))) {
                std::fprintf(stderr, "paste_bench: cannot fill the clipboard\n");
                return 1;
            }
            int kept = 0;
            const double ms = TimePaste(edit, kept);
            first = first == 0 ? ms : first;
            last = ms;
            std::printf("| %s | %zu | %.3f ms | %.2f ns | %d |\n", ch == L'7' ? "digits" : "Hangul", size, ms,
                        ms * 1e6 / static_cast<double>(size), kept);
            ok = ok && kept == (ch == L'7' ? 254 : 127);
        }
        const double growth = last / first;
        std::printf("| %s: 1M over 64k | | %.2fx | (16x would be linear) | |\n", ch == L'7' ? "digits" : "Hangul",
                    growth);
        ok = ok && last < kGoalMs && growth <= 16.0;
    }
    std::printf("\nGoal: a megabyte pastes in under %.0f ms, growing at most linearly: %s\n", kGoalMs,
                ok ? "met" : "not met");
    ::DestroyWindow(owner);
    return 0;
}
