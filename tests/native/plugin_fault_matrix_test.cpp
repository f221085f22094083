// The fault matrix of the create and delete commands: host faults on every
// hole of a pick, failed registration, broken master files and registry
// values of the wrong size or type. Each case checks the outcome the user
// sees, exactly what is drawn, that nothing of the drawing is lost, and that
// every hole record, selection list and registry key is given back.
#include "dialogs/scripted_dialog.h"
#include "master/host_folder_native.h"
#include "master/master.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "settings/settings.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_drawing_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SetUp stores the settings under this key and the registry cases look there afterwards, so it has
// to be the key the loader reads.
constexpr std::string_view kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";
// The holes stand on the x axis at 0, 100, 200 and 300. Expected and AllHolesBut write the indexes
// 0 to 3 out, so they have to change together with this count.
constexpr int kHoles = 4;
constexpr double kSpacing = 100.0;

// Hole diameter 10 takes the bolt row 10/16/17, diameter 12 the plug row
// 12/18: in both files the second of three rows.
constexpr std::string_view kBoltRows = "0\t8\t7\n10\t16\t17\n14\t20\t22\n";
constexpr std::string_view kPlugRows = "0\t9\n12\t18\n20\t27\n";

const std::string kBoltFileError = "Vortane1.txt 파일에 오류가 발생하였습니다.";
const std::string kPlugFileError = "Vortane2.txt 파일에 오류가 발생하였습니다.";

// Builds the closing message as it appears in the host's output. A bolt counts once, although it
// is drawn as a hexagon and a separate head circle.
std::string Summary(int bolts, int plugs) {
    // The host prints a line feed inside a message as the two characters \n.
    return "-.육각볼트 작성수량 : " + std::to_string(bolts) + "\\n-.스크류 플러스 작성수량 : " + std::to_string(plugs);
}

// Gives 100, 110, 120 and 130. The circle takes the next id, and the other segments start at 500,
// so the ids do not collide.
int HoleSegmentId(int index) { return 100 + 10 * index; }

// The drawing with the hole at index, or a segment's fault, changed.
sim::Drawing RebuiltHole(const sim::Drawing& drawing, int index, const std::function<void(sim::Hole&)>& edit) {
    return sim_drawing_fixtures::Rebuilt(drawing, {}, [&](sim::Hole& hole) {
        // Hole ids run from 1 while index runs from 0.
        if (hole.id == index + 1) {
            edit(hole);
        }
    });
}

// Takes a segment id and not a hole index. An id that no segment has sets no fault and raises no
// error, so the run would silently be one without a fault.
sim::Drawing WithSegmentFault(const sim::Drawing& drawing, int id, const char* fault) {
    return sim_drawing_fixtures::Rebuilt(drawing, [&](sim::Segment& segment) {
        if (segment.id == id) {
            segment.fault = fault;
        }
    });
}

// Holes 1..4 in a row, each one segment with its circle and a bolt and a
// plug item; beside them a segment of no hole and two symbols of an
// earlier run.
sim::Drawing MakeDrawing() {
    sim::Drawing drawing;
    for (int i = 0; i < kHoles; ++i) {
        sim::Segment segment;
        segment.id = HoleSegmentId(i);
        segment.layer = 3;
        sim::Figure circle;
        circle.id = segment.id + 1;
        circle.type = 2;
        circle.v[0] = kSpacing * i;
        // For a circle, v holds the centre's x and y and then the radius, so this is a diameter of
        // 10.
        circle.v[2] = 5;
        segment.figures = {circle};
        drawing.AddSegment(segment);
        sim::Hole hole;
        hole.id = i + 1;
        hole.segments = {segment.id};
        // One item for each master file: diameter 10 finds its row in the bolt file and 12 in the
        // plug file, so an undisturbed hole gets both symbols.
        hole.items = {{401, 10.0}, {451, 12.0}};
        drawing.AddHole(hole);
    }
    // Adds a segment with one line near x 1000, well away from the last hole at x 300. A null tag
    // leaves the attributes empty, and the number is then ignored.
    auto lineSegment = [&](int id, int number, const char* tag) {
        sim::Segment segment;
        segment.id = id;
        if (tag != nullptr) {
            segment.attributes[number] = tag;
        }
        sim::Figure line;
        line.id = id + 1;
        line.type = 1;
        line.v[0] = 1000;
        line.v[2] = 1010;
        line.v[3] = 10;
        segment.figures = {line};
        drawing.AddSegment(segment);
    };
    // Segment 900 has to survive everything. The two tagged segments have to survive a create run
    // but go in a delete-all run.
    lineSegment(900, 0, nullptr);
    lineSegment(910, 8888, "HexBolt1");
    lineSegment(920, 8889, "HexBolt2");
    return drawing;
}

// What a create run should leave: the hole indexes that get each kind of symbol, and their sizes,
// colours and layers. The defaults describe a run without faults, so a case changes just the
// fields its fault affects.
struct Expected {
    std::set<int> bolts{0, 1, 2, 3};
    std::set<int> heads{0, 1, 2, 3};
    std::set<int> plugs{0, 1, 2, 3};
    // These sizes come from the rows that apply: 10/16/17 gives the head diameter 16 and the
    // hexagon width 17, and 12/18 gives the plug width 18.
    double boltAcross = 17;
    double headDiameter = 16;
    double plugAcross = 18;
    int boltColor = 1;
    int headColor = 1;
    int plugColor = 1;
    // This is the default text of the layer settings and has nothing to do with segment id 910 in
    // MakeDrawing.
    int boltLayer = 910;
    int plugLayer = 910;
};

std::set<int> AllHolesBut(int index) {
    std::set<int> holes{0, 1, 2, 3};
    holes.erase(index);
    return holes;
}

// A hole that is lost loses hexagon, head and plug together, so one set serves all three.
Expected DrawnAt(std::set<int> holes) {
    Expected expected;
    // The chain runs from the right: plugs takes the set over, then it is copied to heads and on
    // to bolts.
    expected.bolts = expected.heads = expected.plugs = std::move(holes);
    return expected;
}

// Compares figures in order and coordinates without tolerance, because an untouched segment must
// keep exactly the same numbers. The fault is part of the comparison as well.
bool SameSegment(const sim::Segment& a, const sim::Segment& b) {
    if (a.id != b.id || a.layer != b.layer || a.attributes != b.attributes || a.fault != b.fault ||
        a.figures.size() != b.figures.size()) {
        return false;
    }
    for (size_t i = 0; i < a.figures.size(); ++i) {
        const sim::Figure& f = a.figures[i];
        const sim::Figure& g = b.figures[i];
        if (f.id != g.id || f.type != g.type || f.color != g.color || f.linetype != g.linetype ||
            !std::equal(std::begin(f.v), std::end(f.v), std::begin(g.v))) {
            return false;
        }
    }
    return true;
}

// Gives each case its own host, in-memory registry and folder of master files. A test first
// changes the drawing, a file or the registry, then calls RunCreate, and then one of the Expect
// methods. The resource checks in TearDown apply to every case, whatever it drew.
class FaultMatrixTest : public testing::Test {
  protected:
    sim::Host host;
    MemoryRegistry registry;
    // Members are destroyed in reverse order, so the guard is gone before the registry it refers
    // to. It has to stay declared after registry.
    RegistryBackendGuard registryGuard{registry};
    fs::path base;
    // The state before the run. Segments whose ids are missing from it count as newly drawn, so it
    // has to match what the host was given.
    sim::Drawing original = MakeDrawing();
    // BaseFolder and PlugInSettings are globals that a run may change. The copies are taken while
    // the fixture is built, before SetUp touches anything, and TearDown puts them back.
    std::string savedBase = BaseFolder;
    PlugInSettingsRecord savedSettings = PlugInSettings;

    void SetUp() override {
        // The counter separates the tests of one process, and the process id separates test
        // processes that run side by side.
        static int serial = 0;
        base = fs::temp_directory_path() /
               ("vortane-fault-matrix-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(base / "vek_ap");
        // The base folder is the folder above the host program's folder.
        SetHostExecutablePath(base.string() + "\\bin\\vekhost.exe");
        // Emptied so that a value found later was set by this test's own startup.
        BaseFolder.clear();
        WriteMaster("Vortane1.txt", kBoltRows);
        WriteMaster("Vortane2.txt", kPlugRows);
        // All settings are present with their default texts, so a case can change one value and
        // leave the rest normal.
        for (int i = 0; i < kSettingCount; ++i) {
            registry.PutString(kKey, kSettings[i].name, kSettings[i].defaultText);
        }
        ClearScriptedDialog();
        sim::SetCurrentHost(&host);
    }

    void TearDown() override {
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        if (HasFailure()) {
            // The host's calls are the quickest way to see where a case went wrong.
            for (const std::string& line : host.trace) {
                std::printf("  trace: %s\n", line.c_str());
            }
        }
        EXPECT_EQ(host.liveHoleRecords(), 0);
        EXPECT_EQ(host.moduleFailure, "");
        // Keys opened during the run have to be closed by now, including in the cases where
        // registry calls fail.
        EXPECT_EQ(registry.KeysOpen(), 0);
        EXPECT_EQ(registry.BadCloses(), 0);
        ClearScriptedDialog();
        sim::SetCurrentHost(nullptr);
        SetHostExecutablePath("");
        BaseFolder = savedBase;
        PlugInSettings = savedSettings;
        // With an error code, remove_all does not throw on file system errors, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    void WriteMaster(const std::string& name, std::string_view content) {
        // Binary mode keeps line ends and zero bytes as given, and trunc replaces the file that
        // SetUp wrote. The temporary stream closes at the end of the statement, so the content is
        // on its way to disk before a run reads it.
        std::ofstream(base / "vek_ap" / name, std::ios::binary | std::ios::trunc) << content;
    }

    // Sets the reference and both of the host's drawings together; if they differed, old segments
    // would be mistaken for new or lost ones.
    void UseDrawing(const sim::Drawing& drawing) {
        original = drawing;
        host.drawing = drawing;
        host.loaded = drawing;
    }

    // Startup, the hole pick over the whole drawing, OK in the dialog, the pass.
    void RunCreate() {
        // Tests that set no drawing get the default one, and one given through UseDrawing is kept.
        if (host.drawing.Segments().empty()) {
            UseDrawing(original);
        }
        // A failed ASSERT leaves this function alone, so the caller's checks still run afterwards
        // and report their own failures.
        ASSERT_EQ(host.LoadModule(Startup), 0);
        std::string error;
        ASSERT_TRUE(host.RunScript("start; pick all; confirm", error)) << error;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string& line : host.output) {
            if (line.rfind("message: ", 0) == 0) {
                // Cuts off the nine characters of the prefix, the blank included.
                messages.push_back(line.substr(9));
            }
        }
        return messages;
    }

    // The pointers lead into the host's drawing and hold good until that drawing changes.
    std::vector<const sim::Segment*> NewSegments() const {
        std::set<int> old;
        for (const sim::Segment& segment : original.Segments()) {
            old.insert(segment.id);
        }
        std::vector<const sim::Segment*> added;
        for (const sim::Segment& segment : host.drawing.Segments()) {
            if (old.count(segment.id) == 0) {
                added.push_back(&segment);
            }
        }
        return added;
    }

    // Looks for each old segment by id and ignores additions, which NewSegments covers.
    void ExpectOriginalUntouched() const {
        for (const sim::Segment& segment : original.Segments()) {
            const sim::Segment* now = host.drawing.FindSegment(segment.id);
            ASSERT_NE(now, nullptr) << "segment " << segment.id << " is gone";
            EXPECT_TRUE(SameSegment(*now, segment)) << "segment " << segment.id << " changed";
        }
    }

    // Which hole a symbol's centre lies on; -1 when it lies on none.
    static int HoleAt(double x, double y) {
        // Rounds to the nearest hole and then demands that the point lies on it: x 200 gives 2,
        // while 206 also rounds to 2 but gives -1. The range test turns away points past the row,
        // such as x 1000 with index 10.
        const int index = static_cast<int>(std::lround(x / kSpacing));
        const bool on = index >= 0 && index < kHoles && std::abs(x - kSpacing * index) < 1e-9 && std::abs(y) < 1e-9;
        return on ? index : -1;
    }

    // Sorts the new segments by what they contain: the tag tells bolt from plug, and a bolt
    // segment with one figure is a head, otherwise six lines are required. The hole under each
    // symbol goes into a set for its kind, and the sets are compared at the end. The summary has
    // to be the sole message so far, so this fits after a single create run.
    void ExpectDrawn(const Expected& expected) const {
        ExpectOriginalUntouched();
        std::set<int> bolts;
        std::set<int> heads;
        std::set<int> plugs;
        for (const sim::Segment* segment : NewSegments()) {
            const bool bolt = segment->attributes.count(8888) == 1 && segment->attributes.at(8888) == "HexBolt1";
            const bool plug = segment->attributes.count(8889) == 1 && segment->attributes.at(8889) == "HexBolt2";
            // Fails for no tag as well as for both. The size check that follows rules out further
            // attributes.
            ASSERT_NE(bolt, plug) << "segment " << segment->id << " carries no single tag";
            ASSERT_EQ(segment->attributes.size(), 1u);
            if (bolt && segment->figures.size() == 1) {
                const sim::Figure& circle = segment->figures[0];
                ASSERT_EQ(circle.type, 2);
                const int hole = HoleAt(circle.v[0], circle.v[1]);
                // insert reports false for a second head on the same hole. A first head off the
                // holes enters as -1 and is caught when the sets are compared below.
                EXPECT_TRUE(heads.insert(hole).second) << "a second head or one off the holes: " << hole;
                EXPECT_DOUBLE_EQ(circle.v[2], expected.headDiameter / 2);
                EXPECT_EQ(circle.color, expected.headColor);
                EXPECT_EQ(segment->layer, expected.boltLayer);
                continue;
            }
            ASSERT_EQ(segment->figures.size(), 6u) << "segment " << segment->id;
            double x = 0;
            double y = 0;
            for (const sim::Figure& line : segment->figures) {
                ASSERT_EQ(line.type, 1);
                // In a closed hexagon each corner starts one line, so the mean of the six starting
                // points is the centre.
                x += line.v[0] / 6;
                y += line.v[1] / 6;
                EXPECT_EQ(line.color, bolt ? expected.boltColor : expected.plugColor);
            }
            // The sum of sixths carries rounding errors that HoleAt's tolerance of 1e-9 might not
            // forgive, so the mean is first rounded to six decimals.
            const int hole = HoleAt(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6);
            EXPECT_TRUE((bolt ? bolts : plugs).insert(hole).second) << "a second symbol or one off the holes: " << hole;
            // Corner distance from the centre is half the width across flats over cos 30 degrees.
            const double corner = std::hypot(segment->figures[0].v[0] - x, segment->figures[0].v[1] - y);
            // Half the width over cos 30 degrees equals the width over the root of 3, so
            // multiplying by that root gives the width back: a corner about 9.815 from the centre
            // means 17.
            EXPECT_NEAR(corner * std::sqrt(3.0), bolt ? expected.boltAcross : expected.plugAcross, 1e-6);
            EXPECT_EQ(segment->layer, bolt ? expected.boltLayer : expected.plugLayer);
        }
        EXPECT_EQ(bolts, expected.bolts);
        EXPECT_EQ(heads, expected.heads);
        EXPECT_EQ(plugs, expected.plugs);
        EXPECT_EQ(Messages(), std::vector<std::string>{Summary(static_cast<int>(expected.bolts.size()),
                                                               static_cast<int>(expected.plugs.size()))});
    }

    // Serves for runs stopped by a file error and for runs that finish with zero counts. In both,
    // the given text has to be the sole message.
    void ExpectNothingDrawn(const std::string& message) const {
        ExpectOriginalUntouched();
        EXPECT_TRUE(NewSegments().empty());
        EXPECT_EQ(Messages(), std::vector<std::string>{message});
    }

    // Delete-all over the whole drawing: every tagged segment goes, all else stays.
    void RunDeleteAllAndExpectOnlyUntaggedLeft() {
        // The queued step answers the dialog that the confirm brings up, and its button switches
        // to deleting. The second pick then gathers the elements, and the event after it carries
        // out the deletion. Startup must have run before, so RunCreate comes first.
        QueueDialogStep(ScriptedDialogStep{{kDialogOk, kDeleteAllButton}, {}});
        std::string error;
        ASSERT_TRUE(host.RunScript("start; pick all; confirm; pick all; event 0", error)) << error;
        // Vectors and not sets, so the remaining segments also have to keep their order.
        std::vector<int> left;
        for (const sim::Segment& segment : host.drawing.Segments()) {
            left.push_back(segment.id);
        }
        std::vector<int> untagged;
        // Symbols drawn by the create run are missing from original, so they too have to be gone
        // for the two lists to match.
        for (const sim::Segment& segment : original.Segments()) {
            if (segment.attributes.empty()) {
                untagged.push_back(segment.id);
                const sim::Segment* now = host.drawing.FindSegment(segment.id);
                ASSERT_NE(now, nullptr);
                EXPECT_TRUE(SameSegment(*now, segment)) << "segment " << segment.id << " changed";
            }
        }
        EXPECT_EQ(left, untagged);
    }
};

// The reference for the fault cases: if this fails, the trouble lies in the ordinary run or the
// setup and not in the handling of a fault.
TEST_F(FaultMatrixTest, WithoutFaultsEveryHoleGetsBothSymbolsAndDeleteAllTakesOnlyTaggedSegments) {
    RunCreate();
    ExpectDrawn(Expected{});
    RunDeleteAllAndExpectOnlyUntaggedLeft();
}

// A host fault, applied to every hole of the pick in turn.
struct HostFault {
    const char* name;
    // Replaces the drawing by a changed copy. Calls can be chained to spoil several holes, and
    // index counts from 0.
    std::function<void(sim::Drawing&, int index)> apply;
};

// The suites address these entries by index and build test names from name, so a name may hold
// just letters, digits and underscores. Each fault costs the hole all its symbols; a segment
// reporting no figures does so because it is the hole's one segment and holds its circle.
const HostFault kHostFaults[] = {
    {"hole_read_fails", [](sim::Drawing& d, int i) { d = RebuiltHole(d, i, [](sim::Hole& h) { h.fault = "read"; }); }},
    {"hole_segments_fail",
     [](sim::Drawing& d, int i) { d = RebuiltHole(d, i, [](sim::Hole& h) { h.fault = "segments"; }); }},
    {"segment_figures_fail", [](sim::Drawing& d, int i) { d = WithSegmentFault(d, HoleSegmentId(i), "figures"); }},
    {"segment_reports_no_figures",
     [](sim::Drawing& d, int i) { d = WithSegmentFault(d, HoleSegmentId(i), "nofigures"); }},
    {"hole_status_not_zero", [](sim::Drawing& d, int i) { d = RebuiltHole(d, i, [](sim::Hole& h) { h.status = 1; }); }},
};

// The pair is an index into kHostFaults and a hole index from 0.
class HostFaultTest : public FaultMatrixTest, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(HostFaultTest, OnlyTheFaultyHoleIsLeftAloneAndDeleteStillTakesOnlyTaggedSegments) {
    const auto [kind, position] = GetParam();
    sim::Drawing drawing = MakeDrawing();
    kHostFaults[kind].apply(drawing, position);
    // The reference contains the fault too, so the comparison of old segments does not take the
    // fault for a change.
    UseDrawing(drawing);
    RunCreate();
    // With position 1, symbols are expected on holes 0, 2 and 3, so a fault must not end the pass
    // for the holes after it.
    ExpectDrawn(DrawnAt(AllHolesBut(position)));
    RunDeleteAllAndExpectOnlyUntaggedLeft();
}

// Five faults on four holes make 20 cases.
INSTANTIATE_TEST_SUITE_P(EveryKindOnEveryHole, HostFaultTest,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kHostFaults))),
                                          testing::Range(0, kHoles)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             // The index becomes the hole's id, as in hole_read_fails_on_hole_1.
                             return std::string(kHostFaults[std::get<0>(info.param)].name) + "_on_hole_" +
                                    std::to_string(std::get<1>(info.param) + 1);
                         });

class EveryHoleFaultyTest : public FaultMatrixTest, public testing::WithParamInterface<int> {};

TEST_P(EveryHoleFaultyTest, NothingIsDrawnAndTheSummaryShowsNone) {
    sim::Drawing drawing = MakeDrawing();
    for (int i = 0; i < kHoles; ++i) {
        // Each call works on the result of the one before, so after the loop all four holes bear
        // the fault.
        kHostFaults[GetParam()].apply(drawing, i);
    }
    UseDrawing(drawing);
    RunCreate();
    // The pass still finishes and reports zeros; faulty holes bring no error message of their own.
    ExpectNothingDrawn(Summary(0, 0));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EveryHoleFaultyTest, testing::Range(0, static_cast<int>(std::size(kHostFaults))),
                         [](const testing::TestParamInfo<int>& info) { return kHostFaults[info.param].name; });

// A hole of two segments: its circle in the first, two lines in the second.
struct TwoSegmentCase {
    // onFirst puts the fault on the segment with the circle, otherwise on the added one. drawn
    // says whether the hole still gets its symbols.
    const char* name;
    bool onFirst;
    const char* fault;
    bool drawn;
};

void PrintTo(const TwoSegmentCase& c, std::ostream* os) { *os << c.name; }

class TwoSegmentHoleTest : public FaultMatrixTest, public testing::WithParamInterface<TwoSegmentCase> {};

// A failed figure query costs the hole wherever it happens. A segment that reports no figures does
// no harm as long as the other one supplies the circle, so nofigures is tolerated on the second
// segment but not on the first.
TEST_P(TwoSegmentHoleTest, AFigureQueryFailureAnywhereLosesTheHoleAnEmptySegmentDoesNot) {
    const TwoSegmentCase& c = GetParam();
    sim::Drawing drawing = MakeDrawing();
    sim::Segment lines;
    lines.id = 500;
    sim::Figure line;
    line.id = 501;
    // The line runs from x 94 to 106, right across the hole at 100 with its radius of 5.
    line.v[0] = kSpacing - 6;
    line.v[2] = kSpacing + 6;
    lines.figures = {line};
    drawing.AddSegment(lines);
    // Index 1 is the hole with id 2. The new segment goes behind its own segment 110, so the
    // circle is still met first.
    drawing = RebuiltHole(drawing, 1, [](sim::Hole& h) { h.segments.push_back(500); });
    drawing = WithSegmentFault(drawing, c.onFirst ? HoleSegmentId(1) : 500, c.fault);
    UseDrawing(drawing);
    RunCreate();
    ExpectDrawn(c.drawn ? Expected{} : DrawnAt(AllHolesBut(1)));
}

INSTANTIATE_TEST_SUITE_P(Faults, TwoSegmentHoleTest,
                         testing::Values(TwoSegmentCase{"second_reports_no_figures", false, "nofigures", true},
                                         TwoSegmentCase{"second_figures_fail", false, "figures", false},
                                         TwoSegmentCase{"first_reports_no_figures", true, "nofigures", false},
                                         TwoSegmentCase{"first_figures_fail", true, "figures", false}),
                         [](const testing::TestParamInfo<TwoSegmentCase>& info) { return info.param.name; });

// A host that refuses the registration.
class RegistrationFailureTest : public FaultMatrixTest, public testing::WithParamInterface<int> {};

TEST_P(RegistrationFailureTest, StartupFailsAndLeavesTheBaseFolderUnset) {
    host.registerResult = GetParam();
    // RunCreate insists on a successful start, so this test sets the drawing and calls Startup
    // itself.
    UseDrawing(original);
    EXPECT_EQ(host.LoadModule(Startup), -1);
    EXPECT_EQ(BaseFolder, "");
    // Even when a host starts the command anyway, the master files are not found and nothing is drawn.
    ASSERT_FALSE(fs::exists("/vek_ap/Vortane1.txt"));
    // With an empty base folder the master path starts at the root. The check above makes sure
    // that no such file on the test machine supplies rows to draw.
    std::string error;
    ASSERT_TRUE(host.RunScript("start; pick all; event 0", error)) << error;
    ExpectNothingDrawn(kBoltFileError);
}

// Zero is a refusal here just like the negative results.
INSTANTIATE_TEST_SUITE_P(Results, RegistrationFailureTest, testing::Values(0, -1, -5));

// How a master file can be unfit to read.
enum class MasterFault { Missing, Directory, Empty, Garbage, LongLineBeforeRows, LongLastLine, LongNumber };

// boltFile selects the file that is spoiled; the other stays as SetUp wrote it, so its symbols
// show whether the run went on.
struct MasterCase {
    const char* name;
    bool boltFile;
    MasterFault fault;
};

void PrintTo(const MasterCase& c, std::ostream* os) { *os << (c.boltFile ? "bolt file " : "plug file ") << c.name; }

// Long enough that a reader with a line buffer of fixed size has to cope with the rest of the
// line.
constexpr size_t kMegabyte = 1 << 20;

// Bytes that cannot start a number: no digits, signs, points, blanks or line ends.
std::string Garbage() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        // 37 is odd, so 256 steps in a row produce every byte value once. The content is the same
        // in each run.
        const unsigned char c = static_cast<unsigned char>((i * 37 + 11) % 256);
        const bool numeric =
            (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ' || (c >= '\t' && c <= '\r');
        // The excluded range includes the line feed, so line ends come from the push below alone:
        // one after every 300 bytes, 13 in all.
        bytes.push_back(numeric ? '\0' : static_cast<char>(c));
        if (i % 300 == 299) {
            bytes.push_back('\n');
        }
    }
    return bytes;
}

class MasterFileFaultTest : public FaultMatrixTest, public testing::WithParamInterface<MasterCase> {};

// A non-empty message means that the run stops and draws nothing. Otherwise it finishes, and at
// most the symbols of the spoiled file are missing.
TEST_P(MasterFileFaultTest, GivesTheExpectedOutcome) {
    const MasterCase& c = GetParam();
    const std::string name = c.boltFile ? "Vortane1.txt" : "Vortane2.txt";
    const std::string rows(c.boltFile ? kBoltRows : kPlugRows);
    // Splits the rows in three. The first keeps its line end, while the second loses it so that
    // more text can follow on the same line; for the bolt file it is 10, 16 and 17 with tabs
    // between.
    const size_t firstEnd = rows.find('\n') + 1;
    const size_t secondEnd = rows.find('\n', firstEnd) + 1;
    const std::string first = rows.substr(0, firstEnd);
    const std::string second = rows.substr(firstEnd, secondEnd - firstEnd - 1);
    const std::string third = rows.substr(secondEnd);
    Expected expected;
    std::string message;
    switch (c.fault) {
    case MasterFault::Missing:
        fs::remove(base / "vek_ap" / name);
        message = c.boltFile ? kBoltFileError : kPlugFileError;
        break;
    case MasterFault::Directory:
        fs::remove(base / "vek_ap" / name);
        // The name exists but cannot be read as a file, which has to end like a missing file.
        fs::create_directory(base / "vek_ap" / name);
        message = c.boltFile ? kBoltFileError : kPlugFileError;
        break;
    case MasterFault::Empty:
        // An empty file is no error: the run goes on, and the items of this kind find no row.
        WriteMaster(name, "");
        (c.boltFile ? expected.bolts : expected.plugs).clear();
        // The head size comes from the bolt file as well, so heads go with the hexagons. A spoiled
        // plug file leaves both alone.
        if (c.boltFile) {
            expected.heads.clear();
        }
        break;
    case MasterFault::Garbage:
        // Every row reads as zeros: a row of zeros applies to every hole but
        // has no width to draw with, so the kind gets nothing.
        WriteMaster(name, Garbage());
        (c.boltFile ? expected.bolts : expected.plugs).clear();
        if (c.boltFile) {
            expected.heads.clear();
        }
        break;
    case MasterFault::LongLineBeforeRows:
        // The row that applies runs on for a megabyte. Its rest is no row of
        // its own: a row of zeros behind it would take its place.
        WriteMaster(name, first + second + " " + std::string(kMegabyte, 'x') + "\n" + third);
        break;
    case MasterFault::LongLastLine:
        // The long text touches the last number, which still has to read as 17 or 18. The third
        // row is dropped, so the row that applies is also the last and has no line end.
        WriteMaster(name, first + second + std::string(kMegabyte, 'x'));
        break;
    case MasterFault::LongNumber:
        // A first row beyond every hole leaves the items of its kind without a row.
        WriteMaster(name, std::string(kMegabyte, '9') + "\n" + rows);
        (c.boltFile ? expected.bolts : expected.plugs).clear();
        if (c.boltFile) {
            expected.heads.clear();
        }
        break;
    }
    RunCreate();
    if (!message.empty()) {
        ExpectNothingDrawn(message);
    } else {
        ExpectDrawn(expected);
    }
}

// Crosses the seven faults with both files, 14 cases in all.
std::vector<MasterCase> MasterCases() {
    const std::pair<const char*, MasterFault> faults[] = {
        {"missing", MasterFault::Missing},
        {"a_directory", MasterFault::Directory},
        {"empty", MasterFault::Empty},
        {"binary_garbage", MasterFault::Garbage},
        {"a_1MB_line_before_the_rows", MasterFault::LongLineBeforeRows},
        {"a_1MB_last_line_without_line_end", MasterFault::LongLastLine},
        {"a_1MB_number", MasterFault::LongNumber},
    };
    std::vector<MasterCase> cases;
    for (bool bolt : {true, false}) {
        for (const auto& [name, fault] : faults) {
            cases.push_back(MasterCase{name, bolt, fault});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothFiles, MasterFileFaultTest, testing::ValuesIn(MasterCases()),
                         [](const testing::TestParamInfo<MasterCase>& info) {
                             // Each fault name occurs once per file, so the prefix keeps the test
                             // names unique.
                             return std::string(info.param.boltFile ? "bolt_file_" : "plug_file_") + info.param.name;
                         });

// One message is expected for two missing files, so the run has to stop at the bolt file.
TEST_F(FaultMatrixTest, BothMasterFilesMissingNamesOnlyTheBoltFile) {
    fs::remove(base / "vek_ap" / "Vortane1.txt");
    fs::remove(base / "vek_ap" / "Vortane2.txt");
    RunCreate();
    ExpectNothingDrawn(kBoltFileError);
}

// A registry state the loader meets, and the record it should give.
struct RegistryCase {
    const char* name;
    // Runs after SetUp has stored all the defaults, so a case that needs a value absent clears the
    // registry first.
    std::function<void(MemoryRegistry&)> arrange;
    // Receives the default Expected, so an empty body stands for a drawing made with the defaults.
    std::function<void(Expected&)> expect;
    // What the value holds afterwards: nullopt for "not checked".
    const char* value = nullptr;
    // Looked at when value names a setting; with a null value nothing stored is checked.
    std::optional<std::string> storedText = std::nullopt;
    std::optional<uint32_t> storedType = std::nullopt;
};

MemoryRegistry::Value Binary(std::string data) {
    return MemoryRegistry::Value{MemoryRegistry::kBinary, std::move(data)};
}

// Writes the lowest byte first whatever the machine's own byte order, so 5 becomes the bytes 5, 0,
// 0, 0.
MemoryRegistry::Value Dword(uint32_t number) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) {
        data[i] = static_cast<char>((number >> (8 * i)) & 0xff);
    }
    return MemoryRegistry::Value{MemoryRegistry::kDword, data};
}

// Where a value is missing or too long, the default is used and written back as a string; a value
// that fits keeps its content and type, even if it makes no sense as text. The limit lies between
// 254 and 255 characters: 77 with 252 blanks is kept and read as 77, while one more blank brings
// back the default 910.
const RegistryCase kRegistryCases[] = {
    {"no_key_at_all", [](MemoryRegistry& r) { r.Clear(); }, [](Expected&) {}, "mLayer2", "910",
     MemoryRegistry::kString},
    {"one_value_missing",
     [](MemoryRegistry& r) {
         r.Clear();
         for (int i = 0; i < kSettingCount; ++i) {
             // The string_view makes this a comparison of contents and not of pointers.
             if (std::string_view(kSettings[i].name) != "mLayer2") {
                 r.PutString(kKey, kSettings[i].name, kSettings[i].defaultText);
             }
         }
         // A layer other than the default shows that one missing value does not discard those that
         // are present.
         r.PutString(kKey, "mLayer1", "77");
     },
     [](Expected& e) { e.boltLayer = 77; }, "mLayer2", "910", MemoryRegistry::kString},
    {"value_of_300_characters", [](MemoryRegistry& r) { r.PutString(kKey, "mLayer1", std::string(300, '5')); },
     [](Expected&) {}, "mLayer1", "910", MemoryRegistry::kString},
    {"value_of_255_characters_does_not_fit",
     [](MemoryRegistry& r) { r.PutString(kKey, "mLayer1", "77" + std::string(253, ' ')); }, [](Expected&) {}, "mLayer1",
     "910", MemoryRegistry::kString},
    {"value_of_254_characters_fits",
     [](MemoryRegistry& r) { r.PutString(kKey, "mLayer1", "77" + std::string(252, ' ')); },
     [](Expected& e) { e.boltLayer = 77; }, "mLayer1", "77" + std::string(252, ' '), MemoryRegistry::kString},
    {"switch_as_dword_1_is_off", [](MemoryRegistry& r) { r.PutValue(kKey, "mIsCheck1", Dword(1)); },
     [](Expected& e) {
         // Taken as text, the number begins with a byte of value 1 and not with the character 1,
         // so the switch is off. It governs hexagon and head together.
         e.bolts.clear();
         e.heads.clear();
     },
     "mIsCheck1", std::nullopt, MemoryRegistry::kDword},
    {"colour_as_dword_is_no_name", [](MemoryRegistry& r) { r.PutValue(kKey, "mColor2", Dword(5)); },
     [](Expected& e) { e.plugColor = 0; }, "mColor2", std::nullopt, MemoryRegistry::kDword},
    {"colour_as_binary_text_is_read_as_text",
     [](MemoryRegistry& r) { r.PutValue(kKey, "mColor1", Binary("maincolor05")); },
     [](Expected& e) { e.boltColor = 4; }, "mColor1", std::nullopt, MemoryRegistry::kBinary},
    {"layer_as_empty_binary_is_the_empty_text", [](MemoryRegistry& r) { r.PutValue(kKey, "mLayer1", Binary("")); },
     [](Expected& e) { e.boltLayer = 0; }, "mLayer1", std::nullopt, MemoryRegistry::kBinary},
    {"binary_with_a_zero_byte_ends_there",
     [](MemoryRegistry& r) {
         // The length is given because a string built from the bare pointer would end at the zero
         // byte. The five bytes are 55, a zero and 99, and the layer has to come out as 55.
         r.PutValue(kKey, "mLayer2",
                    Binary(std::string("55\0"
                                       "99",
                                       5)));
     },
     [](Expected& e) { e.plugLayer = 55; }, "mLayer2", std::nullopt, MemoryRegistry::kBinary},
    {"key_cannot_be_opened",
     [](MemoryRegistry& r) {
         // Creating the key still works, so the default is expected to be stored although opening
         // fails.
         r.Clear();
         r.fail.open = true;
     },
     [](Expected&) {}, "mColor1", "MAINCOLOR02", MemoryRegistry::kString},
    {"registry_neither_readable_nor_writable",
     [](MemoryRegistry& r) {
         // Neither way to the key works, so nothing can be stored and the case names no value to
         // check.
         r.Clear();
         r.fail.open = true;
         r.fail.create = true;
     },
     [](Expected&) {}, nullptr},
    {"values_cannot_be_queried",
     [](MemoryRegistry& r) {
         // The stored 77 differs from the default, so a layer of 910 in the drawing shows that a
         // failed query falls back to the default.
         r.PutString(kKey, "mLayer1", "77");
         r.fail.query = true;
     },
     [](Expected&) {}, nullptr},
    {"values_cannot_be_set",
     [](MemoryRegistry& r) {
         // Here the key can be created but its values are refused; the defaults still have to
         // reach the drawing.
         r.Clear();
         r.fail.set = true;
     },
     [](Expected&) {}, nullptr},
};

class RegistryFaultTest : public FaultMatrixTest, public testing::WithParamInterface<int> {};

TEST_P(RegistryFaultTest, DrawsWithWhatCanBeReadAndDefaultsForTheRest) {
    const RegistryCase& c = kRegistryCases[GetParam()];
    // Has to come before RunCreate, during which the settings are read.
    c.arrange(registry);
    Expected expected;
    c.expect(expected);
    RunCreate();
    ExpectDrawn(expected);
    if (c.value != nullptr) {
        const auto stored = registry.ValueOf(kKey, c.value);
        // Stops here when the value is absent, because the checks below dereference the optional.
        ASSERT_TRUE(stored.has_value());
        if (c.storedType) {
            EXPECT_EQ(stored->type, *c.storedType);
        }
        if (c.storedText) {
            EXPECT_EQ(registry.TextOf(kKey, c.value), c.storedText);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryFaultTest, testing::Range(0, static_cast<int>(std::size(kRegistryCases))),
                         [](const testing::TestParamInfo<int>& info) { return kRegistryCases[info.param].name; });

// Unlike the table's case with both failures, opening is not made to fail here; there is simply no
// key to open. The test also makes sure that none was created.
TEST_F(FaultMatrixTest, AnUnwritableRegistryStoresNothingAndStillDrawsWithTheDefaults) {
    registry.Clear();
    registry.fail.create = true;
    RunCreate();
    ExpectDrawn(Expected{});
    EXPECT_FALSE(registry.HasKey(kKey));
}

} // namespace
