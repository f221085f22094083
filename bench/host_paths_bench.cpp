// The simulated host's own paths where one owner holds many entries: the
// segments of holes deleted, many figures in one segment, many
// segments in one hole, ids scattered far apart. Each times the calls per
// entry, so a path that scans its owner shows as a cost growing with it.
#include "host/VekLib.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

namespace bench {

namespace {

// As the module would have created it, so that the calls timed are the
// host's lookups and not contract violations being recorded.
sim::Segment LineSegment(int id, int figureId) {
    sim::Segment segment;
    segment.id = id;
    segment.created = std::make_pair(0, 0);
    sim::Figure line;
    line.id = figureId;
    line.type = kVekLine;
    line.v[2] = 1.0;
    segment.figures = {line};
    return segment;
}

// A fresh host with the trace off, current while it lives.
struct ScratchHost {
    std::unique_ptr<sim::Host> host = std::make_unique<sim::Host>();
    explicit ScratchHost(sim::Drawing drawing) {
        host->drawing = std::move(drawing);
        host->traceEnabled = false;
        sim::SetCurrentHost(host.get());
    }
    ~ScratchHost() { sim::SetCurrentHost(nullptr); }
    ScratchHost(const ScratchHost&) = delete;
    ScratchHost& operator=(const ScratchHost&) = delete;
};

// prepare: what the host must have handed out before the calls, untimed.
template <typename Setup, typename Calls, typename Prepare>
void TimePerEntry(benchmark::State& state, Setup setup, Calls calls, Prepare prepare) {
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ScratchHost scratch(setup(entries));
        prepare(*scratch.host, entries);
        // The first lookup indexes the drawing: not part of the calls timed.
        scratch.host->drawing.FindSegment(1);
        const auto start = std::chrono::steady_clock::now();
        calls(entries);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!scratch.host->violations.empty()) {
            state.SkipWithError(scratch.host->violations.front().c_str());
            break;
        }
    }
    state.counters["entries"] = entries;
    state.counters["ns_per_entry"] = benchmark::Counter(
        static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Setup, typename Calls> void TimePerEntry(benchmark::State& state, Setup setup, Calls calls) {
    TimePerEntry(state, setup, calls, [](sim::Host&, int) {});
}

// Segments 1..n, two to a hole (hole h holds segments 2h - 1 and 2h), all deleted.
void BM_HostHoleSegmentDelete(benchmark::State& state) {
    TimePerEntry(
        state,
        [](int n) {
            sim::Drawing drawing;
            for (int i = 1; i <= n; ++i) {
                drawing.AddSegment(LineSegment(i, n + i));
            }
            for (int h = 1; 2 * h - 1 <= n; ++h) {
                sim::Hole hole;
                hole.id = h;
                hole.segments = {2 * h - 1};
                if (2 * h <= n) {
                    hole.segments.push_back(2 * h);
                }
                drawing.AddHole(std::move(hole));
            }
            return drawing;
        },
        [](int n) {
            for (int i = 1; i <= n; ++i) {
                benchmark::DoNotOptimize(::VekSgmDeleteSegment(i));
            }
        });
}

// One segment filled line by line as a hexagon is, then every figure looked up.
void BM_HostFiguresInSegment(benchmark::State& state) {
    TimePerEntry(
        state, [](int) { return sim::Drawing{}; },
        [](int n) {
            const int segment = ::VekSgmCreateSegment(kVekNewSegment, kVekNewSegment);
            FigureRecord line{};
            line.type = kVekLine;
            line.v[2] = 1.0;
            LineAttribute pen{};
            pen.one = 1;
            const int first = ::VekFigCreateFigure(segment, &line);
            int previous = first;
            ::VekFigSetLineType2(previous, &pen);
            for (int i = 1; i < n; ++i) {
                previous = ::VekFigInsertFigure(previous, &line);
                ::VekFigSetLineType2(previous, &pen);
            }
            for (int id = first; id <= previous; ++id) {
                benchmark::DoNotOptimize(::VekElmGetType(id));
                benchmark::DoNotOptimize(::VekElmGetSegment(id));
            }
        });
}

// One hole of n segments; the hole of every segment's figure asked for.
void BM_HostSegmentsInHole(benchmark::State& state) {
    TimePerEntry(
        state,
        [](int n) {
            sim::Drawing drawing;
            sim::Hole hole;
            hole.id = 1;
            for (int i = 1; i <= n; ++i) {
                drawing.AddSegment(LineSegment(i, n + i));
                hole.segments.push_back(i);
            }
            drawing.AddHole(std::move(hole));
            return drawing;
        },
        [](int n) {
            for (int i = 1; i <= n; ++i) {
                ElementRef element{n + i, i};
                benchmark::DoNotOptimize(::VekHolGetHoleId(&element));
            }
        },
        [](sim::Host& host, int n) {
            // As a pick would have handed them out: {segment, figure}.
            for (int i = 1; i <= n; ++i) {
                host.handedSelectionEntries.StartBatch();
                host.handedSelectionEntries.Add(i, n + i);
            }
        });
}

// n segments whose ids lie far apart (range(1) = 1) or side by side (0):
// layer, pen and owner of each.
constexpr int kScatter = 99989;

int ScatteredId(int i, bool scattered) { return scattered ? kScatter * i + 1 : 2 * i + 1; }

void BM_HostIds(benchmark::State& state) {
    const bool scattered = state.range(1) != 0;
    TimePerEntry(
        state,
        [scattered](int n) {
            sim::Drawing drawing;
            for (int i = 0; i < n; ++i) {
                const int id = ScatteredId(i, scattered);
                drawing.AddSegment(LineSegment(id, id + 1));
            }
            return drawing;
        },
        [scattered](int n) {
            LineAttribute pen{};
            pen.one = 1;
            for (int i = 0; i < n; ++i) {
                const int id = ScatteredId(i, scattered);
                ::VekSgmChangeLayer(id, 5);
                ::VekFigSetLineType2(id + 1, &pen);
                benchmark::DoNotOptimize(::VekElmGetSegment(id + 1));
            }
        });
}

} // namespace

BENCHMARK(BM_HostHoleSegmentDelete)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->MinTime(0.2);
BENCHMARK(BM_HostFiguresInSegment)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->MinTime(0.2);
BENCHMARK(BM_HostSegmentsInHole)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->MinTime(0.2);
BENCHMARK(BM_HostIds)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->UseManualTime()->MinTime(0.2);

} // namespace bench
