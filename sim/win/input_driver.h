// The --input driver: a second thread that works the interactive window
// with real input (SendInput), one command at a time, the way a user would,
// and what it shares with the window.
#pragma once

#include "sim/host/input_script.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

namespace sim {

// Messages the input thread sends; answered on the window's thread.
constexpr UINT kMsgToScreen = WM_APP + 1; // LPARAM: MapRequest*
constexpr UINT kMsgDump = WM_APP + 2;     // LPARAM: std::string*, the window's state as JSON
constexpr UINT kMsgRepaint = WM_APP + 3;

// A press that moves less than this is a click, not a drag.
constexpr int kDragThreshold = 4;

// A drawing point to the screen pixel it shows at.
struct MapRequest {
    double x = 0;
    double y = 0;
    POINT screen{};
    bool inside = false;
};

// What the window shows the input thread.
struct WindowShared {
    std::atomic<int> actionsDone{0};
    std::atomic<bool> closed{false};
};

// A number as the scripts and dumps write it: shortest exact form.
std::string NumberText(double value);

// The body of the input thread: runs the commands against the window; the
// error of the first that failed, or of the window closed before the
// script's end; empty when all ran.
std::string RunInputScript(WindowShared& window, HWND handle, const std::vector<InputCommand>& commands) noexcept;

} // namespace sim
