/*
 * Sends real pointer and keyboard events through SendInput and polls for their effect, since the
 * call returns before the target has handled them. MoveAndSettle sends a position through MoveTo
 * and SendMouse, then reads the pointer back until it stays put. BringToFront repeats its request
 * inside WaitUntil until the window has both foreground and focus.
 */
#include "sim/win/own_dialog.h"
#include "sim/win/real_input.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;

// Asks done before looking at the clock, so it is called at least once even with a zero limit, and
// a true answer counts even past the deadline.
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
    // For y = 100 on 1080 rows this gives 6069, which maps back to 100.01; rounding down would
    // give 6068, or 99.998, and could truncate to row 99.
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
            // One miss starts the count again: success takes six matching reads in a row, 10 ms
            // apart.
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
        // The next poll, not the request's own result, decides success.
        return false;
    });
}

} // namespace sim
