// Real mouse and keyboard input (SendInput), as a user's hand gives it:
// for the input driver of the interactive window and for the dialog
// automation's clicks and key chords.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <utility>

namespace sim {

// Asks done() every poll until it holds (true) or limit has passed (false).
bool WaitUntil(std::chrono::milliseconds limit, std::chrono::milliseconds poll, const std::function<bool()>& done);

// time: the event's time stamp (0: the system's clock).
void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0, DWORD time = 0);

// Under Wine the display reports each pointer warp back a little later, so
// an older position can return after a newer one: this waits until the
// pointer has stayed on p for a while. False when it would not.
bool MoveAndSettle(POINT p);
void MoveTo(POINT p);

// Virtual keys, each pressed (false) or released (true), in one go.
void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys);

// The window in front, with the keyboard; false when it would not come.
bool BringToFront(HWND window);

} // namespace sim
