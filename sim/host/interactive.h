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
    // The --input script's text (sim/host/input_script.h), @FILE already read.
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
