// Writing the result of a creation pass over many holes, as vekhost --out
// does: the drawing file item by item into a file through the host's one
// file writer.
#include "bench/module_fixture.h"
#include "plugin/commands.h"
#include "sim/host/files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench {

namespace {

void BM_DrawingWrite(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    LoadedModule& module = Module();
    {
        const sim::Drawing drawing = MakeHoleDrawing(holes);
        module.Reset(drawing, MakeHoleSelection(drawing, 1));
    }
    CreateExecute(kVekEventProcess);
    const sim::Drawing& result = module.host().drawing;
    const std::string path = (std::filesystem::temp_directory_path() / "vortane-bench-write.json").string();
    std::size_t bytes = 0;
    bool written = true;
    for (auto _ : state) {
        sim::FileWriter file(path);
        bytes = 0;
        written = sim::WriteDrawingJson(result,
                                        [&](std::string_view piece) {
                                            bytes += piece.size();
                                            return file.Write(piece);
                                        }) &&
                  file.Commit();
    }
    std::remove(path.c_str());
    if (!written) {
        state.SkipWithError("the result was not written");
    }
    state.counters["holes"] = holes;
    state.counters["file_bytes_per_hole"] = static_cast<double>(bytes) / holes;
}

} // namespace

BENCHMARK(BM_DrawingWrite)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace bench
