// The harness's drawing-file reader on arbitrary bytes. What it accepts must
// write out and read back to the same file.
#include "sim/drawing/drawing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto drawing = sim::ParseDrawing(json, error);
    if (!drawing) {
        Require(!error.empty());
        return 0;
    }
    const std::string written = sim::WriteDrawingJson(*drawing);
    std::string again;
    const auto reread = sim::ParseDrawing(written, again);
    Require(reread.has_value());
    Require(sim::WriteDrawingJson(*reread) == written);
    (void)sim::WriteDrawingSvg(*drawing, &*drawing);
    return 0;
}
