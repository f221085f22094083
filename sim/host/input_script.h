// The --input script: real mouse and keyboard input for the interactive
// window, parsed where it is portable (the driver is win/input_driver_win.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class InputKey { Confirm, ClearSelection, SelectAll, Fit };

struct InputCommand {
    enum class Kind { Drag, Click, RightClick, RightDrag, MiddleDrag, Wheel, Key, Shot, Dump, Wait, Close };
    Kind kind = Kind::Close;
    double v[4] = {0, 0, 0, 0}; // drawing coordinates
    int number = 0;             // wheel notches, milliseconds
    InputKey key = InputKey::Confirm;
    std::string file;
    std::string source;
};

// Commands separated by ';' or line ends: drag X1 Y1 X2 Y2, click X Y,
// rclick X Y, rdrag X1 Y1 X2 Y2, mdrag X1 Y1 X2 Y2, wheel X Y N,
// key RETURN|ESCAPE|CTRL+A|F|HOME, shot FILE.png, dump FILE.json, wait MS,
// close. Coordinates are drawing coordinates. False with error naming the
// command when one does not parse.
bool ParseInputScript(std::string_view script, std::vector<InputCommand>& commands, std::string& error);

} // namespace sim
