// The --ui script parser on arbitrary text. What it accepts must read the
// same with line ends for semicolons and when its commands are written out
// one a line; what it refuses it refuses naming a command of the script.
#include "sim/host/ui_script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool Same(const sim::UiCommand& a, const sim::UiCommand& b) {
    return a.verb == b.verb && a.id == b.id && a.value == b.value && a.virtualKey == b.virtualKey &&
           a.source == b.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<sim::UiCommand> commands;
    std::string error;
    const bool ok = sim::ParseUiScript(script, commands, error);

    std::string lines = script;
    std::replace(lines.begin(), lines.end(), ';', '\n');
    std::vector<sim::UiCommand> again;
    std::string againError;
    Require(sim::ParseUiScript(lines, again, againError) == ok);
    if (!ok) {
        Require(error == againError);
        Require(error.size() > 2 && error[0] == '\'' && error.rfind("': ") != std::string::npos);
        Require(script.find(error.substr(1, error.rfind("': ") - 1)) != std::string::npos);
        return 0;
    }
    Require(again.size() == commands.size());
    std::string written;
    for (size_t i = 0; i < commands.size(); ++i) {
        Require(Same(commands[i], again[i]));
        Require(commands[i].verb == "key" || commands[i].virtualKey == 0);
        Require(commands[i].verb != "key" || commands[i].virtualKey != 0);
        written += commands[i].source + "\n";
    }
    std::vector<sim::UiCommand> reread;
    Require(sim::ParseUiScript(written, reread, error));
    Require(reread.size() == commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        Require(Same(commands[i], reread[i]));
    }
    return 0;
}
