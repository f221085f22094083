// The --input script parser on arbitrary text, held to the properties every
// script parser keeps; what it accepts holds only what the driver can act
// on (finite coordinates, 1 to 50 wheel notches, no negative wait).
#include "fuzz/script_properties.h"
#include "sim/host/input_script.h"

#include <cmath>
#include <cstdlib>

namespace {

bool Same(const sim::InputCommand& a, const sim::InputCommand& b) {
    return a.kind == b.kind && std::equal(a.v, a.v + 4, b.v) && a.number == b.number && a.key == b.key &&
           a.file == b.file && a.source == b.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Kind = sim::InputCommand::Kind;
    RequireScriptProperties<sim::InputCommand>(data, size, sim::ParseInputScript, Same, [](const sim::InputCommand& c) {
        Require(std::all_of(c.v, c.v + 4, [](double v) { return std::isfinite(v); }));
        Require(c.kind != Kind::Wheel || (c.number != 0 && std::abs(c.number) <= 50));
        Require(c.kind != Kind::Wait || c.number >= 0);
        Require((c.kind != Kind::Shot && c.kind != Kind::Dump) || !c.file.empty());
    });
    return 0;
}
