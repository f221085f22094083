// The --input script parser on arbitrary text. What it accepts must read
// the same with line ends for semicolons and when its commands are written
// out one a line, and hold only what the driver can act on (finite
// coordinates, 1 to 50 wheel notches, no negative wait); what it refuses it
// refuses naming a command of the script.
#include "sim/host/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool Same(const sim::InputCommand& a, const sim::InputCommand& b) {
    return a.kind == b.kind && std::equal(a.v, a.v + 4, b.v) && a.number == b.number && a.key == b.key &&
           a.file == b.file && a.source == b.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<sim::InputCommand> commands;
    std::string error;
    const bool ok = sim::ParseInputScript(script, commands, error);

    std::string lines = script;
    std::replace(lines.begin(), lines.end(), ';', '\n');
    std::vector<sim::InputCommand> again;
    std::string againError;
    Require(sim::ParseInputScript(lines, again, againError) == ok);
    if (!ok) {
        Require(error == againError);
        Require(error.size() > 2 && error[0] == '\'' && error.rfind("': ") != std::string::npos);
        Require(script.find(error.substr(1, error.rfind("': ") - 1)) != std::string::npos);
        return 0;
    }
    using Kind = sim::InputCommand::Kind;
    Require(again.size() == commands.size());
    std::string written;
    for (size_t i = 0; i < commands.size(); ++i) {
        const sim::InputCommand& c = commands[i];
        Require(Same(c, again[i]));
        Require(std::all_of(c.v, c.v + 4, [](double v) { return std::isfinite(v); }));
        Require(c.kind != Kind::Wheel || (c.number != 0 && std::abs(c.number) <= 50));
        Require(c.kind != Kind::Wait || c.number >= 0);
        Require((c.kind != Kind::Shot && c.kind != Kind::Dump) || !c.file.empty());
        written += c.source + "\n";
    }
    std::vector<sim::InputCommand> reread;
    Require(sim::ParseInputScript(written, reread, error));
    Require(reread.size() == commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        Require(Same(commands[i], reread[i]));
    }
    return 0;
}
