// `vekhost --interactive`: the drawing in a real window where the user picks
// and confirms as in a CAD program, the module's dialogs and message boxes
// on top. Optionally driven by a script of real input (`--input`).
#pragma once

#include "sim/host/host.h"

#include <optional>
#include <string>

namespace sim {

struct InteractiveOptions {
    std::string drawingPath; // shown in the title
    // ';'-separated input commands, or @FILE: drag X1 Y1 X2 Y2, click X Y,
    // rclick X Y, rdrag X1 Y1 X2 Y2, mdrag X1 Y1 X2 Y2, wheel X Y N,
    // key RETURN|ESCAPE|CTRL+A|F|HOME, shot FILE.png, dump FILE.json,
    // wait MS, close. Coordinates are drawing coordinates.
    std::optional<std::string> input;
};

// Checks the options before the drawing is read or the module started:
// false with error set when the input script does not parse, or when this
// build has no windows.
bool PrepareInteractive(const InteractiveOptions& options, std::string& error);

// Calls the ready function, then runs the window until it is closed.
// Returns kExitOk, kExitBadInput (no window) or kExitMisuse (the input
// script failed); error is set for the latter two. A module failure is left
// in host.moduleFailure.
int RunInteractive(Host& host, const InteractiveOptions& options, std::string& error);

} // namespace sim
