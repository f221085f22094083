// One hole with many machining items read by the module: the host's record
// and the items put in radius order. Real holes come in order; the others
// show the sort's worst cases (shuffled, few radii in long runs, reversed).
#include "figures/figures.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

namespace {

// The benchmark's second argument is cast to this type. kInOrder has no branch of its own in
// OneHoleDrawing: it is the rising list left as it was filled.
enum Layout { kInOrder, kShuffled, kFewRadii, kReversed };

sim::Drawing OneHoleDrawing(int items, Layout layout) {
    std::vector<double> diameters(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        diameters[i] = layout == kFewRadii ? 4.0 + (i * 7919 % 8) : 4.0 + i * 0.001;
    }
    // The fixed seed repeats the same shuffle for a given item count, so runs are comparable.
    std::mt19937 random(7);
    if (layout == kShuffled) {
        std::shuffle(diameters.begin(), diameters.end(), random);
    } else if (layout == kReversed) {
        std::reverse(diameters.begin(), diameters.end());
    }
    sim::Drawing drawing;
    sim::Hole hole;
    hole.id = 1;
    for (int i = 0; i < items; ++i) {
        // The codes cycle through 401 to 450: item 0 gets 401, item 49 gets 450 and item 50 gets
        // 401 again. They are given out after the diameters are arranged, so the layout does not
        // change their order.
        hole.items.push_back({static_cast<uint32_t>(401 + i % 50), diameters[i]});
    }
    drawing.AddHole(std::move(hole));
    return drawing;
}

void BM_HoleRadii(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    sim::Host host;
    host.drawing = OneHoleDrawing(items, static_cast<Layout>(state.range(1)));
    host.traceEnabled = false;
    sim::SetCurrentHost(&host);
    std::vector<double> radii;
    std::vector<uint32_t> codes;
    for (auto _ : state) {
        if (!GetHoleRadii(1, radii, codes)) {
            state.SkipWithError("the hole could not be read");
            break;
        }
        benchmark::DoNotOptimize(codes.data());
    }
    // Checked once after the timed loop, on the radii of the last read, and while the host is
    // still the current one.
    if (!std::is_sorted(radii.begin(), radii.end()) || !host.CheckHoleRecords()) {
        state.SkipWithError("the items are not in radius order, or a record was not freed");
    }
    // The host is a local, so the current pointer is cleared before it goes out of scope.
    sim::SetCurrentHost(nullptr);
    state.counters["items"] = items;
    // The rate is items times iterations per second, and inverting it gives seconds per item:
    // 10,000 items read in 1 ms come out as 100 ns.
    state.counters["ns_per_item"] = benchmark::Counter(
        static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_HoleRadii)
    ->ArgsProduct({{10000, 100000, 1000000}, {kInOrder, kShuffled, kFewRadii, kReversed}})
    ->Unit(benchmark::kMillisecond);

} // namespace bench
