// Before timing anything, proves on a small drawing that the floor makes
// exactly the module's host calls and leaves exactly the module's drawing.
#include "bench/host_call_floor.h"
#include "bench/module_fixture.h"
#include "plugin/commands.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

struct PassResult {
    std::string drawing;
    std::vector<std::string> trace;
    std::vector<std::string> output;
};

template <typename Pass>
PassResult RunOnce(const sim::Drawing& drawing, const std::vector<SelectionEntry>& selection, Pass pass) {
    bench::LoadedModule& module = bench::Module();
    module.Reset(drawing, selection, true);
    pass();
    return PassResult{sim::WriteDrawingJson(module.host().drawing), module.host().trace, module.host().output};
}

bool FloorMatchesModule() {
    const sim::Drawing drawing = bench::MakeHoleDrawing(200);
    for (int entries : {1, 3}) {
        const std::vector<SelectionEntry> selection = bench::MakeHoleSelection(drawing, entries);
        const bench::FloorPlan plan = bench::MakeFloorPlan(entries);
        const PassResult module = RunOnce(drawing, selection, [] { CreateExecute(kVekEventProcess); });
        const PassResult floor = RunOnce(drawing, selection, [&plan] { bench::RunHostCallFloor(plan); });
        if (module.drawing != floor.drawing || module.output != floor.output) {
            std::fprintf(stderr, "bench: the floor's drawing or messages differ from the module's (%d entries)\n",
                         entries);
            return false;
        }
        if (module.trace != floor.trace) {
            size_t i = 0;
            while (i < module.trace.size() && i < floor.trace.size() && module.trace[i] == floor.trace[i]) {
                ++i;
            }
            std::fprintf(stderr, "bench: the floor's host calls differ from the module's at call %zu:\n  %s\n  %s\n", i,
                         i < module.trace.size() ? module.trace[i].c_str() : "(none)",
                         i < floor.trace.size() ? floor.trace[i].c_str() : "(none)");
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process: a pass that follows another finds
    // its pages mapped already, whichever of module and floor it is, so a
    // paired ratio compares their own costs and not who faulted the pages in.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    try {
        if (!FloorMatchesModule()) {
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
