// The --ui script: what the dialog automation does, parsed where it is
// portable (the automation itself is Win32, win/ui_automation_win.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct UiCommand {
    std::string verb;
    int id = 0;
    std::string value;       // text, key name, file or milliseconds
    unsigned virtualKey = 0; // for key: the Win32 virtual-key code
    unsigned modifiers = 0;  // for key: SHIFT 1, CTRL 2 held (sent as real input)
    std::string source;
};

// Commands separated by ';' or line ends: ok, cancel, close, click ID,
// dblclick ID, mouseclick ID, mousedblclick ID (real mouse input), text ID
// VALUE, type ID TEXT, check ID 0|1, paste ID, key [SHIFT+][CTRL+]NAME,
// focus ID, dump FILE.json, shot FILE.png, wait MS. False with error naming
// the command when one does not parse.
bool ParseUiScript(std::string_view script, std::vector<UiCommand>& commands, std::string& error);

} // namespace sim
