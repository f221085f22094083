#include "sim/win/own_dialog.h"
#include "sim/win/real_input.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// A key no dialog acts on, sent behind real input: input reaches a thread
// in the order it was sent, so once the thread has taken this key from its
// queue it has taken everything before it, also the clicks it threw away
// (those on a window its modal dialog disabled).
// Each one numbered in its extra information, so that one taken late is
// not mistaken for a later one.
constexpr WORD kSentinelKey = VK_F24;
std::atomic<ULONG_PTR> gSentinelsSent{0};
std::atomic<ULONG_PTR> gSentinelTaken{0};

LRESULT CALLBACK SentinelHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && msg->message == WM_KEYUP && msg->wParam == kSentinelKey) {
        const auto number = static_cast<ULONG_PTR>(::GetMessageExtraInfo());
        if (number > gSentinelTaken.load()) {
            gSentinelTaken.store(number);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Waits until the dialog's thread has taken what was sent so far, or the dialog is gone.
bool AwaitInputTaken(HWND dialog, std::string& why) {
    const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, SentinelHook, nullptr, thread);
    if (hook == nullptr) {
        why = "cannot watch the dialog's input";
        return false;
    }
    const ULONG_PTR number = ++gSentinelsSent;
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = kSentinelKey;
        key.ki.dwExtraInfo = number;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof(INPUT));
    const bool taken = WaitUntil(std::chrono::seconds(15), std::chrono::milliseconds(5),
                                 [&] { return gSentinelTaken.load() >= number || Gone(dialog); });
    if (!taken) {
        why = "the dialog did not take the input";
    }
    ::UnhookWindowsHookEx(hook);
    return taken;
}

} // namespace

bool WaitUntil(std::chrono::milliseconds limit, std::chrono::milliseconds poll, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

void SendMouse(DWORD flags, LONG dx, LONG dy, DWORD data, DWORD time) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    input.mi.time = time;
    ::SendInput(1, &input, sizeof input);
}

void MoveTo(POINT p) {
    const LONG w = std::max(1, ::GetSystemMetrics(SM_CXSCREEN));
    const LONG h = std::max(1, ::GetSystemMetrics(SM_CYSCREEN));
    // Rounded up: 65536 steps over the screen land on the pixel itself
    // whichever way the system rounds back.
    const LONG dx = static_cast<LONG>((static_cast<long long>(p.x) * 65536 + w - 1) / w);
    const LONG dy = static_cast<LONG>((static_cast<long long>(p.y) * 65536 + h - 1) / h);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
}

bool MoveAndSettle(POINT p) {
    constexpr int kStableChecks = 6;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int stable = 0;
    MoveTo(p);
    while (stable < kStableChecks) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        POINT now{};
        ::GetCursorPos(&now);
        if (now.x == p.x && now.y == p.y) {
            ++stable;
        } else {
            stable = 0;
            MoveTo(p);
        }
    }
    return true;
}

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, up] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool BringToFront(HWND window) {
    return WaitUntil(std::chrono::seconds(10), std::chrono::milliseconds(20), [&] {
        const HWND focus = FocusOnThreadOf(window);
        if (::GetForegroundWindow() == window && focus != nullptr && (focus == window || ::IsChild(window, focus))) {
            return true;
        }
        ::SetForegroundWindow(window);
        return false;
    });
}

bool ClickControl(HWND dialog, HWND control, bool twice, const std::function<bool()>& settled, std::string& why) {
    RECT r{};
    ::GetWindowRect(control, &r);
    if (!BringToFront(dialog)) {
        why = "the dialog did not come to the front";
        return false;
    }
    if (!MoveAndSettle(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2})) {
        why = "the pointer did not stay on the control";
        return false;
    }
    const DWORD start = ::GetTickCount();
    SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, start);
    SendMouse(MOUSEEVENTF_LEFTUP, 0, 0, 0, start + 20);
    if (!AwaitInputTaken(dialog, why)) {
        return false;
    }
    if (twice) {
        if (!settled()) {
            why = "the dialog did not respond";
            return false;
        }
        SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, start + 100);
        SendMouse(MOUSEEVENTF_LEFTUP, 0, 0, 0, start + 120);
        if (!AwaitInputTaken(dialog, why)) {
            return false;
        }
    }
    return true;
}

bool PressKeyChord(HWND dialog, WORD vk, unsigned modifiers, std::string& why) {
    if (!BringToFront(dialog)) {
        why = "the dialog did not come to the front";
        return false;
    }
    const bool shift = (modifiers & 1) != 0;
    const bool ctrl = (modifiers & 2) != 0;
    if (shift) {
        SendKeys({{VK_SHIFT, false}});
    }
    if (ctrl) {
        SendKeys({{VK_CONTROL, false}});
    }
    SendKeys({{vk, false}, {vk, true}});
    if (ctrl) {
        SendKeys({{VK_CONTROL, true}});
    }
    if (shift) {
        SendKeys({{VK_SHIFT, true}});
    }
    return AwaitInputTaken(dialog, why);
}

} // namespace sim
