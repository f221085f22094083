// The --input driver: a second thread that works the interactive window
// with real input (SendInput), one command at a time, the way a user would,
// and what it shares with the window.
#pragma once

#include "sim/host/input_script.h"

#include <windows.h>

#include <atomic>
#include <memory>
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

class InputDriver {
  public:
    InputDriver(WindowShared& window, HWND handle, std::vector<InputCommand> commands);
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    void Start();
    // Joins the thread; false with error set when a command failed or the
    // window closed before the script's end.
    bool Finish(std::string& error);

  private:
    class Thread;
    std::unique_ptr<Thread> mThread;
};

} // namespace sim
