// Real mouse and keyboard input (SendInput), as a user's hand gives it:
// for the input driver of the interactive window and for the dialog
// automation's clicks and key chords.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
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

// A real click on the middle of a dialog's control, or a double-click: its
// second press 100 ms after the first by the events' time stamps, as a
// hand gives it, sent once settled() says that the first click has been
// handled and whatever it opened is up. Returns once the dialog's thread
// has taken all of it from its queue; false with why set when it could not.
bool ClickControl(HWND dialog, HWND control, bool twice, const std::function<bool()>& settled, std::string& why);

// A key with SHIFT (1) and CTRL (2) held, to the control with the focus;
// returns once the dialog's thread has taken it from its queue.
bool PressKeyChord(HWND dialog, WORD vk, unsigned modifiers, std::string& why);

} // namespace sim
