// The simulated host is as strict as the host contract: each call outside it
// is reported as one line naming the call, what was passed and what the
// contract says, and the harness fails the run with exit code 3.
#include "host/VekLib.h"
#include "sim/host/harness.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Hole 1 over segment 1 (circle 10); segment 2 is the host's own line 20.
constexpr const char* kDrawing = R"({"segments": [
    {"id": 1, "figures": [{"id": 10, "type": 2, "cx": 0, "cy": 0, "r": 3}]},
    {"id": 2, "attributes": {"8888": "HexBolt1"}, "figures": [{"id": 20, "type": 1, "x1": 0, "y1": 0, "x2": 1, "y2": 1}]}],
  "holes": [{"id": 1, "segments": [1], "items": [{"code": 401, "diameter": 6}]}]})";

int Ready() { return 0; }
int BadReady() { return 1; }
int PreStart() { return 0; }
void NoOp() {}
int Execute(int) { return 0; }
// Claims that the ready function was replaced without calling VekCtlSetReadyFunc, which is what
// makes the value 2 wrong here.
int ExecuteTwo(int) { return kVekReadyReplaced; }
int ExecuteNine(int) { return 9; }
int Compare(int) { return 1; }
// The list is closed before the box and the creation arguments are the right ones, so the order of
// box and drawing is the one thing left to report.
int DrawAfterSummary(int) {
    VekIddCloseSelIdData(VekIddOpenSelIdData(1));
    VekDlgMessageBox("summary");
    VekSgmCreateSegment(0, 0);
    return 0;
}

// Stand-in modules for what only Startup and the callbacks can get wrong.
int CleanStartup(intptr_t, intptr_t, intptr_t, intptr_t arg) {
    // Turns the registration result into Startup's own: a positive number becomes 0, anything else
    // -1. The argument is handed on at full width.
    return VekCtlRegisterVekLib2(Ready, PreStart, NoOp, arg) > 0 ? 0 : -1;
}
// The cast keeps the low 32 bits and widening them again copies the sign bit: 0x1234567890abcdef
// becomes 0x90abcdef, whose top bit is set, and arrives as 0xffffffff90abcdef.
int NarrowStartup(intptr_t, intptr_t, intptr_t, intptr_t arg) {
    return VekCtlRegisterVekLib2(Ready, PreStart, NoOp, static_cast<int32_t>(arg)) > 0 ? 0 : -1;
}
int TwiceStartup(intptr_t a, intptr_t b, intptr_t c, intptr_t arg) {
    // The first registration is correct and its result is dropped; the second is the one reported.
    CleanStartup(a, b, c, arg);
    return CleanStartup(a, b, c, arg);
}
int NullStartup(intptr_t, intptr_t, intptr_t, intptr_t arg) {
    return VekCtlRegisterVekLib2(Ready, nullptr, NoOp, arg) > 0 ? 0 : -1;
}
// Registers correctly and then spoils only the return value, 0 becoming 1.
int OneStartup(intptr_t a, intptr_t b, intptr_t c, intptr_t arg) { return CleanStartup(a, b, c, arg) + 1; }
int BadReadyStartup(intptr_t, intptr_t, intptr_t, intptr_t arg) {
    return VekCtlRegisterVekLib2(BadReady, PreStart, NoOp, arg) > 0 ? 0 : -1;
}

class ContractTest : public testing::Test {
  protected:
    // The Vek calls take no host argument and act on the current host, so it must be set before a
    // test makes one. The selection starts with one entry, figure 10 of segment 1, which belongs
    // to hole 1 of the drawing.
    void SetUp() override {
        ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, kDrawing));
        sim::SetCurrentHost(&host);
        SelectionEntry entry{};
        entry.segment = 1;
        entry.second = 10;
        host.selection.push_back(entry);
    }
    // The host is a member and dies with the fixture, so the global pointer to it is cleared
    // first.
    void TearDown() override { sim::SetCurrentHost(nullptr); }

  public:
    // A segment with one line, made as the module makes one.
    int DrawnSegment() {
        const int segment = VekSgmCreateSegment(0, 0);
        FigureRecord line{};
        line.type = kVekLine;
        mLastFigure = VekFigCreateFigure(segment, &line);
        return segment;
    }
    // Holds the line made by the latest DrawnSegment call, so that call has to come first; before
    // it the value is 0. Public, like DrawnSegment, because the lambdas in Violations are no
    // members of the fixture.
    int LastFigure() const { return mLastFigure; }

  protected:
    sim::Host host;

  private:
    int mLastFigure = 0;
};

// One misuse of the host interface. The name becomes part of the test name, so it must be unique
// and made of letters, digits and underscores; line is the whole expected report, compared
// character by character.
struct Violation {
    const char* name;
    // Gets the host as a second argument because the fixture keeps it protected.
    std::function<void(ContractTest&, sim::Host&)> calls;
    std::string line;
};

// GoogleTest finds this by argument type and prints the short name for a parameter instead of its
// raw bytes.
void PrintTo(const Violation& v, std::ostream* os) { *os << v.name; }

// A line record with all other fields zero, for calls where only the segment or figure it goes to
// matters.
FigureRecord Line() {
    FigureRecord line{};
    line.type = kVekLine;
    return line;
}

// Each case breaks one rule and keeps to the others, since the test accepts exactly one report.
// The lambdas are only stored here; they run in the test body, when the fixture's host is current.
// A new case therefore has to do any preparation correctly, such as closing its list, or a second
// line appears.
std::vector<Violation> Violations() {
    return {
        {"startup_argument_cut_to_32_bits", [](ContractTest&, sim::Host& h) { h.LoadModule(NarrowStartup); },
         "contract: VekCtlRegisterVekLib2: 4th argument 0xffffffff90abcdef; the contract says Startup's 4th argument "
         "unchanged at full width, 0x1234567890abcdef"},
        {"registered_twice", [](ContractTest&, sim::Host& h) { h.LoadModule(TwiceStartup); },
         "contract: VekCtlRegisterVekLib2: called a second time; the contract says the module registers once"},
        {"registered_outside_startup",
         [](ContractTest&, sim::Host& h) {
             // The first registration happens inside Startup and is valid. The second passes the
             // full-width argument and all functions, so only the moment of the call is wrong.
             h.LoadModule(CleanStartup);
             VekCtlRegisterVekLib2(Ready, PreStart, NoOp, 0x1234567890ABCDEFLL);
         },
         "contract: VekCtlRegisterVekLib2: called outside Startup; the contract says the module registers from "
         "Startup"},
        {"no_pre_start_function", [](ContractTest&, sim::Host& h) { h.LoadModule(NullStartup); },
         "contract: VekCtlRegisterVekLib2: pre-start function is null; the contract says a pre-start function"},
        {"startup_returns_1", [](ContractTest&, sim::Host& h) { h.LoadModule(OneStartup); },
         "contract: Startup: returned 1; the contract says 0 when registered, -1 otherwise"},
        {"ready_returns_1",
         [](ContractTest&, sim::Host& h) {
             // Loading succeeds, because registration itself is correct; the bad result appears
             // once the script's start step runs the ready function. The script's own outcome is
             // ignored, as the reported line is what counts.
             h.LoadModule(BadReadyStartup);
             std::string error;
             h.RunScript("start", error);
         },
         "contract: ready(): returned 1; the contract says a ready function returns 0"},
        {"execute_returns_9",
         [](ContractTest&, sim::Host& h) {
             // No module is loaded: an execute function installed directly is enough for the event
             // step, which calls it with 0.
             VekCtlSetExecuteFunc(ExecuteNine, "");
             std::string error;
             h.RunScript("event 0", error);
         },
         "contract: execute(0): returned 9; the contract says 0 (handled), 2 (ready function replaced) or 3 (not "
         "handled)"},
        {"execute_returns_2_without_a_new_ready_function",
         [](ContractTest&, sim::Host& h) {
             VekCtlSetExecuteFunc(ExecuteTwo, "");
             std::string error;
             h.RunScript("event 0", error);
         },
         "contract: execute(0): returned 2 without VekCtlSetReadyFunc; the contract says 2 only right after a ready "
         "function was installed"},
        {"execute_function_with_a_text", [](ContractTest&, sim::Host&) { VekCtlSetExecuteFunc(Execute, "x"); },
         "contract: VekCtlSetExecuteFunc: text \"x\"; the contract says an empty text"},
        {"ready_function_with_a_null_text", [](ContractTest&, sim::Host&) { VekCtlSetReadyFunc(Ready, nullptr); },
         "contract: VekCtlSetReadyFunc: text null; the contract says an empty text"},
        {"no_execute_function", [](ContractTest&, sim::Host&) { VekCtlSetExecuteFunc(nullptr, ""); },
         "contract: VekCtlSetExecuteFunc: execute function is null; the contract says an execute function"},
        {"event_mask_16", [](ContractTest&, sim::Host&) { VekEvtSetEventMask(16); },
         "contract: VekEvtSetEventMask: mask 16; the contract says 32"},
        {"pick_object_with_another_fourth_value",
         [](ContractTest&, sim::Host&) {
             // Values are counted from 1 in the report, so the last array element is value 4.
             PickObject pick{{16, 65538, 0, 1}};
             VekEvtSetObject(&pick);
         },
         "contract: VekEvtSetObject: pick object value 4 is 1; the contract says 16, 65538, 0, 0 (value 4: 0)"},
        {"pick_object_with_another_first_value",
         [](ContractTest&, sim::Host&) {
             PickObject pick{{17, 65538, 0, 0}};
             VekEvtSetObject(&pick);
         },
         "contract: VekEvtSetObject: pick object value 1 is 17; the contract says 16, 65538, 0, 0 (value 1: 16)"},
        {"no_compare_function", [](ContractTest&, sim::Host&) { VekEvtSetCompareFunction(nullptr); },
         "contract: VekEvtSetCompareFunction: compare function is null; the contract says a compare function"},
        {"null_prompt", [](ContractTest&, sim::Host&) { VekMsgPutMessage(nullptr); },
         "contract: VekMsgPutMessage: text is null; the contract says a zero-terminated text"},
        {"list_opened_with_0", [](ContractTest&, sim::Host&) { VekIddCloseSelIdData(VekIddOpenSelIdData(0)); },
         "contract: VekIddOpenSelIdData: argument 0; the contract says 1"},
        {"entry_of_a_handle_never_returned",
         [](ContractTest&, sim::Host&) {
             // No list has been opened on this host, so no number could be a valid handle.
             SelectionEntry entry{};
             VekIddGetHeadSelIdData(42, &entry);
         },
         "contract: VekIddGetHeadSelIdData: list handle 42 is not open; the contract says a handle "
         "VekIddOpenSelIdData returned and not yet closed"},
        {"element_not_swapped",
         [](ContractTest&, sim::Host&) {
             const intptr_t list = VekIddOpenSelIdData(1);
             SelectionEntry entry{};
             VekIddGetHeadSelIdData(list, &entry);
             VekIddCloseSelIdData(list);
             // Passes the numbers in the order the selection entry holds them, {1, 10}; the valid
             // element is {10, 1}.
             ElementRef ref{entry.segment, entry.second};
             VekHolGetHoleId(&ref);
         },
         "contract: VekHolGetHoleId: element {1, 10} is no selection entry handed out; the contract says a "
         "selection entry's two numbers swapped, {second number, segment number}"},
        {"segment_capacity_19",
         [](ContractTest&, sim::Host&) {
             // The array has the full 20 places, so the capacity passed is the only thing wrong.
             // The next case enlarges its array to 21 for the same reason, so that the number
             // passed does not exceed the real room.
             HoleSegmentEntry entries[20];
             VekHolGetHoleSegmentId(1, entries, 19);
         },
         "contract: VekHolGetHoleSegmentId: capacity 19; the contract says 20"},
        {"segment_capacity_21",
         [](ContractTest&, sim::Host&) {
             HoleSegmentEntry entries[21];
             VekHolGetHoleSegmentId(1, entries, 21);
         },
         "contract: VekHolGetHoleSegmentId: capacity 21; the contract says 20"},
        {"figure_capacity_99",
         [](ContractTest&, sim::Host&) {
             HoleSegmentEntry entries[20];
             // Fills the entries with a valid call first; otherwise the figure call would be given
             // an entry that was never handed out, and that would be a different violation.
             VekHolGetHoleSegmentId(1, entries, 20);
             std::vector<FigureRecord> records(100);
             VekFigGetFigure2(&entries[0], records.data(), 99);
         },
         "contract: VekFigGetFigure2: capacity 99; the contract says 100"},
        {"no_segment_entry_buffer", [](ContractTest&, sim::Host&) { VekHolGetHoleSegmentId(1, nullptr, 20); },
         "contract: VekHolGetHoleSegmentId: entry buffer is null; the contract says a buffer of 20 HoleSegmentEntry"},
        {"no_figure_record_buffer",
         [](ContractTest&, sim::Host&) {
             HoleSegmentEntry entries[20];
             // The entry has to be a real one here too, so that the missing buffer is the only
             // fault.
             VekHolGetHoleSegmentId(1, entries, 20);
             VekFigGetFigure2(&entries[0], nullptr, 100);
         },
         "contract: VekFigGetFigure2: record buffer is null; the contract says a buffer of 100 FigureRecord"},
        {"segment_entry_made_up",
         [](ContractTest&, sim::Host&) {
             // Segment 1 exists and belongs to the hole, yet the numbers are typed in and
             // VekHolGetHoleSegmentId has not been called, so the entry counts as made up.
             HoleSegmentEntry entry{{1, 0}};
             std::vector<FigureRecord> records(100);
             VekFigGetFigure2(&entry, records.data(), 100);
         },
         "contract: VekFigGetFigure2: entry {1, 0} was never handed out; the contract says an entry "
         "VekHolGetHoleSegmentId filled, passed back unchanged"},
        {"segment_created_with_0_1", [](ContractTest&, sim::Host&) { VekSgmCreateSegment(0, 1); },
         "contract: VekSgmCreateSegment: arguments 0, 1; the contract says 0, 0"},
        {"segment_created_with_1_0", [](ContractTest&, sim::Host&) { VekSgmCreateSegment(1, 0); },
         "contract: VekSgmCreateSegment: arguments 1, 0; the contract says 0, 0"},
        {"figure_in_a_segment_of_the_host",
         [](ContractTest&, sim::Host&) {
             FigureRecord line = Line();
             // Segment 2 is in the drawing, so existing is not enough: figures may go only into
             // segments that came from VekSgmCreateSegment.
             VekFigCreateFigure(2, &line);
         },
         "contract: VekFigCreateFigure: segment 2 is none the module created; the contract says the id "
         "VekSgmCreateSegment returned"},
        {"figure_of_type_3",
         [](ContractTest&, sim::Host&) {
             FigureRecord figure{};
             figure.type = 3;
             // The segment is created properly in the same statement, which leaves the type as the
             // only thing to report.
             VekFigCreateFigure(VekSgmCreateSegment(0, 0), &figure);
         },
         "contract: VekFigCreateFigure: figure type 3; the contract says 1 (line) or 2 (circle)"},
        {"line_inserted_after_a_figure_of_the_host",
         [](ContractTest&, sim::Host&) {
             FigureRecord line = Line();
             // Figure 20 exists, but it came with the drawing, so no line may be inserted after
             // it.
             VekFigInsertFigure(20, &line);
         },
         "contract: VekFigInsertFigure: figure 20 is none the module created; the contract says the id of a figure "
         "the module created"},
        {"pen_without_its_1",
         [](ContractTest& t, sim::Host&) {
             // Makes a segment and line of the module's own, so that LastFigure names a figure
             // whose pen may be set.
             t.DrawnSegment();
             LineAttribute pen{};
             pen.one = 0;
             VekFigSetLineType2(t.LastFigure(), &pen);
         },
         "contract: VekFigSetLineType2: pen record field at 20 is 0; the contract says 1"},
        {"pen_with_2",
         [](ContractTest& t, sim::Host&) {
             t.DrawnSegment();
             LineAttribute pen{};
             // Together with the case of 0 this shows that the field must be exactly 1, not merely
             // nonzero.
             pen.one = 2;
             VekFigSetLineType2(t.LastFigure(), &pen);
         },
         "contract: VekFigSetLineType2: pen record field at 20 is 2; the contract says 1"},
        {"layer_of_a_segment_of_the_host", [](ContractTest&, sim::Host&) { VekSgmChangeLayer(2, 910); },
         "contract: VekSgmChangeLayer: segment 2 is none the module created; the contract says the id "
         "VekSgmCreateSegment returned"},
        {"attribute_of_kind_1",
         [](ContractTest& t, sim::Host&) {
             // The number and the text are harmless; the kind in the first field is what gets
             // reported.
             AttributeValue value{1, {}, "HexBolt1"};
             VekSgmSetAttribute(t.DrawnSegment(), 8888, &value);
         },
         "contract: VekSgmSetAttribute: attribute kind 1; the contract says 2 (text)"},
        {"attribute_asked_of_a_deleted_segment",
         [](ContractTest&, sim::Host&) {
             // Deleting a segment that came with the drawing is allowed, unlike drawing into it.
             // What is reported is the question about it afterwards.
             VekSgmDeleteSegment(2);
             AttributeValue value{};
             VekSgmGetAttribute(2, 8888, &value);
         },
         "contract: VekSgmGetAttribute: segment 2 does not exist; the contract says a segment of the drawing (none "
         "is asked about once deleted)"},
        {"segment_deleted_twice",
         [](ContractTest&, sim::Host&) {
             // The first deletion is valid; the second finds no segment 2 any more.
             VekSgmDeleteSegment(2);
             VekSgmDeleteSegment(2);
         },
         "contract: VekSgmDeleteSegment: segment 2 does not exist; the contract says a segment of the drawing, "
         "deleted once"},
        {"summary_with_the_list_open",
         [](ContractTest&, sim::Host&) {
             // The first list opened on a new host has the handle 1, which the expected line
             // relies on. The list is closed after the box so that the late order is the only
             // slip.
             const intptr_t list = VekIddOpenSelIdData(1);
             VekDlgMessageBox("summary");
             VekIddCloseSelIdData(list);
         },
         "contract: VekDlgMessageBox: selection list 1 is still open; the contract says the list is closed before "
         "the summary box"},
        {"drawn_after_the_summary",
         [](ContractTest&, sim::Host& h) {
             // The drawing has to happen inside the execute function, so the host is driven
             // through a script event instead of by direct calls.
             VekCtlSetExecuteFunc(DrawAfterSummary, "");
             std::string error;
             h.RunScript("event 0", error);
         },
         "contract: VekSgmCreateSegment: called after the message box; the contract says nothing is drawn after the "
         "summary"},
    };
}

class ContractViolationTest : public ContractTest, public testing::WithParamInterface<Violation> {};

TEST_P(ContractViolationTest, IsReportedAsOneLineNamingTheCallAndTheContract) {
    GetParam().calls(*this, host);
    // Comparing the whole list fails on a missing report, a different wording and any extra report
    // alike.
    EXPECT_EQ(host.violations, std::vector<std::string>{GetParam().line});
    // The line is printed where the user reads the host's output.
    EXPECT_NE(std::find(host.output.begin(), host.output.end(), GetParam().line), host.output.end());
    // None of these cases fetches a hole record, so the false result comes from the violation
    // alone.
    EXPECT_FALSE(host.CheckHoleRecords());
}

// The generator names each test after its case, so a failure shows the broken rule instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Calls, ContractViolationTest, testing::ValuesIn(Violations()),
                         [](const testing::TestParamInfo<Violation>& info) { return std::string(info.param.name); });

// The same calls inside the contract pass unremarked.
TEST_F(ContractTest, CallsInsideTheContractReportNothing) {
    host.LoadModule(CleanStartup);
    // The entry is put into the selection again after this call, so that the list opened below has
    // one at its head.
    VekIddClearSysIdData();
    SelectionEntry entry{};
    entry.segment = 1;
    entry.second = 10;
    host.selection.push_back(entry);
    VekEvtSetEventMask(32);
    PickObject pick{{16, 65538, 0, 0}};
    VekEvtSetObject(&pick);
    VekEvtSetCompareFunction(Compare);
    VekMsgPutMessage("p");
    VekMsgPutCursorMessage("c");
    VekCtlSetExecuteFunc(Execute, "");
    VekCtlSetReadyFunc(Ready, "");
    const intptr_t list = VekIddOpenSelIdData(1);
    SelectionEntry got{};
    VekIddGetHeadSelIdData(list, &got);
    // The two numbers change places on the way to the hole lookup: entry {segment 1, second 10}
    // becomes element {10, 1}.
    ElementRef ref{got.second, got.segment};
    const int hole = VekHolGetHoleId(&ref);
    HoleRecord record{};
    VekHolGetHoleData(hole, &record);
    // The record is given back before CheckHoleRecords is asked at the end, which must then return
    // true.
    VekHoleFreeHoleData(&record);
    HoleSegmentEntry entries[20];
    // The entries go back to VekFigGetFigure2 just as they were filled in, and only the first
    // count of them are used. One record buffer of 100 serves all of them.
    const int count = VekHolGetHoleSegmentId(hole, entries, 20);
    std::vector<FigureRecord> records(100);
    for (int i = 0; i < count; ++i) {
        VekFigGetFigure2(&entries[i], records.data(), 100);
    }
    VekIddGetNextSelIdData(list, &got);
    VekIddCloseSelIdData(list);
    // Drawing starts after the list is closed and ends before the box. The inserted line follows
    // the first one, so the segment holds two figures, the first at index 0 and the new one at
    // index 1.
    const int segment = DrawnSegment();
    FigureRecord line = Line();
    const int next = VekFigInsertFigure(LastFigure(), &line);
    LineAttribute pen{};
    pen.color = 5;
    pen.lineType = 3;
    pen.one = 1;
    // The pen goes on the inserted line only; the checks below use the first line to show that a
    // pen never set stays absent.
    VekFigSetLineType2(next, &pen);
    // Layer numbers, unlike the fixed arguments, are free: even a negative one passes, as do any
    // attribute number and text in the next call.
    VekSgmChangeLayer(segment, -7);
    AttributeValue tag{kVekAttributeText, {}, "any text"};
    VekSgmSetAttribute(segment, 12345, &tag);
    AttributeValue read{};
    // Segment 2 and its figure 20 are asked about here, before the deletion below; asking about
    // the segment afterwards would be a violation.
    VekSgmGetAttribute(2, 8888, &read);
    VekElmGetType(20);
    VekElmGetSegment(20);
    VekSgmDeleteSegment(2);
    // Comes last, when the list is closed and nothing is left to draw.
    VekDlgMessageBox("summary");
    EXPECT_TRUE(host.violations.empty()) << testing::PrintToString(host.violations);
    EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
    // What the module wrote stays in the drawing: every pen field and the creation arguments.
    const sim::Segment* drawn = host.drawing.FindSegment(segment);
    ASSERT_NE(drawn, nullptr);
    // The arguments are kept as an optional pair, so a segment created with 0, 0 differs from one
    // the module did not create, which has none.
    EXPECT_EQ(drawn->created, std::make_pair(0, 0));
    ASSERT_EQ(drawn->figures.size(), 2u);
    EXPECT_EQ(drawn->figures[1].color, 5);
    EXPECT_EQ(drawn->figures[1].linetype, 3);
    EXPECT_EQ(drawn->figures[1].penflag, 1);
    EXPECT_EQ(drawn->figures[0].penflag, std::nullopt) << "no pen was set on it";
    // ... and in the result file, which reads back as a drawing.
    const std::string json = sim::WriteDrawingJson(host.drawing);
    EXPECT_NE(json.find("\"created\": [0, 0]"), std::string::npos) << json;
    // The closing brace is part of the searched text, so it also fixes penflag as the last field
    // written for the figure.
    EXPECT_NE(json.find("\"color\": 5, \"linetype\": 3, \"penflag\": 1}"), std::string::npos) << json;
    std::string error;
    const auto back = sim::ParseDrawing(json, error);
    ASSERT_TRUE(back) << error;
    // Points into back, which must stay alive while it is used. An absent penflag has to survive
    // the round trip as absent, not as 0.
    const sim::Segment* reread = back->FindSegment(segment);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->created, std::make_pair(0, 0));
    EXPECT_EQ(reread->figures[1].penflag, 1);
    EXPECT_EQ(reread->figures[0].penflag, std::nullopt);
    EXPECT_EQ(back->FindSegment(1)->created, std::nullopt) << "the host's own segments were not created by the module";
}

// Runs the whole harness with a host of its own, so the fixture is not needed.
TEST(ContractHarness, AViolationFailsTheRunWithExitThreeNamingTheFirst) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("sim-contract-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string drawing = (dir / "in.json").string();
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the harness reads it.
    std::ofstream(drawing) << kDrawing;
    // Ignores the path and returns the faulty Startup directly, so no module file is needed. The
    // return type is spelled out to match what the harness expects of a loader.
    const auto loader = [](const std::string&, std::string&) -> sim::StartupFunc { return NarrowStartup; };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = sim::RunHarness({drawing}, loader);
    // Both captures end before the first check, so failure messages from the checks are not
    // swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(code, sim::kExitMisuse);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix: the report must be the first thing on standard output.
    EXPECT_EQ(out.rfind("contract: VekCtlRegisterVekLib2: 4th argument 0xffffffff90abcdef;", 0), 0u) << out;
    EXPECT_EQ(err.rfind("vekhost: 1 call(s) outside the host contract, first: contract: VekCtlRegisterVekLib2:", 0), 0u)
        << err;
}

} // namespace
