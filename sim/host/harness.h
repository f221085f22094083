// The front end of vekhost: arguments, drawing, module, script, outputs.
// Portable; the Windows build calls it from SimHostMain in VekLib.dll.
#pragma once

#include "sim/host/host.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

// Exit codes of a run.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2; // arguments, drawing, script, module
constexpr int kExitMisuse = 3;   // a call outside the host contract, records or lists misused, automation failed
constexpr int kExitCrash = 4;    // the module crashed or threw

// Finds the module (modulePath empty: the default one) and returns its
// Startup, or nullptr with error set.
using ModuleLoader = std::function<StartupFunc(const std::string& modulePath, std::string& error)>;

// args: the command line after the program name, UTF-8:
//   DRAWING.json [--run SCRIPT|@FILE] [--ui SCRIPT] [--out OUT.json] [--svg OUT.svg]
//   [--trace TRACE.txt] [--register-result N] [--module PATH]
// Prints the host's lines on stdout and one "vekhost: ..." line on stderr for
// a failure; returns the exit code.
int RunHarness(const std::vector<std::string>& args, const ModuleLoader& loader);

// Best effort from a crash handler: writes the trace of the running harness,
// ending with "# " and the crash report.
void WriteTraceAfterCrash(const char* report) noexcept;

} // namespace sim
