// The --ui script parser on arbitrary text, held to the properties every
// script parser keeps; a key command alone carries a virtual key.
#include "fuzz/script_properties.h"
#include "sim/host/ui_script.h"

namespace {

bool Same(const sim::UiCommand& a, const sim::UiCommand& b) {
    return a.verb == b.verb && a.id == b.id && a.value == b.value && a.virtualKey == b.virtualKey &&
           a.source == b.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RequireScriptProperties<sim::UiCommand>(data, size, sim::ParseUiScript, Same, [](const sim::UiCommand& c) {
        Require(c.verb == "key" || c.virtualKey == 0);
        Require(c.verb != "key" || c.virtualKey != 0);
    });
    return 0;
}
