/*
 * Calls the Vek functions directly, as a module would, and checks their answers and their effects
 * on the simulated host behind them: its drawing, selection, callbacks, output, trace and contract
 * violations. The fixture loads a drawing with built-in faults and makes its host the current one,
 * which is how the functions find it. Tests then read the host's fields or its newest trace line.
 * A selection list left open makes CheckHoleRecords fail, so tests that expect it to pass close
 * their lists and clear the violations they provoked.
 */
#include "host/VekLib.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The highest id is figure 15, so the first new id is 16. Segments 3 and 4 have figures but are
// set to fail or to report none, and holes 3 and 4 fail at reading data and at listing segments.
// Segment 2 is empty without any fault. Segment 5 belongs to no hole and carries an attribute that
// exists but is null.
constexpr const char* kDrawing = R"({
  "segments": [
    {"id": 1, "figures": [{"id": 10, "type": 2, "cx": 3, "cy": 4, "r": 5},
                          {"id": 11, "type": 1, "x1": 0, "y1": 0, "x2": 1, "y2": 1}]},
    {"id": 2, "figures": []},
    {"id": 3, "fault": "figures", "figures": [{"id": 12, "type": 2, "cx": 0, "cy": 0, "r": 1}]},
    {"id": 4, "fault": "nofigures", "figures": [{"id": 13, "type": 2, "cx": 0, "cy": 0, "r": 1}]},
    {"id": 5, "layer": 910, "attributes": {"8888": "HexBolt1", "8889": null, "7": "구멍"},
     "figures": [{"id": 14, "type": 1, "x1": 0, "y1": 0, "x2": 2, "y2": 0}]},
    {"id": 6, "figures": [{"id": 15, "type": 3}]}
  ],
  "holes": [
    {"id": 1, "segments": [1, 2], "items": [{"code": 401, "diameter": 10}, {"code": 451, "diameter": 8.5}]},
    {"id": 2, "status": 5, "segments": [3]},
    {"id": 3, "fault": "read", "segments": [4]},
    {"id": 4, "fault": "segments", "segments": [6]}
  ]
})";

class SimVekLibCalls : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, kDrawing));
        sim::SetCurrentHost(&host);
    }
    // The host member is destroyed after this, so the global pointer must not keep pointing at it.
    void TearDown() override { sim::SetCurrentHost(nullptr); }

    // The trace must already hold a line, because back() on an empty one is undefined.
    const std::string& LastTrace() const { return host.trace.back(); }

    sim::Host host;
};

// The tests here check which of these functions the host has stored and how the trace names it;
// what they return plays no part.
int ReadyA() { return 0; }
int ReadyB() { return 0; }
int PreStartA() { return 0; }
void NoOpA() {}
int ExecuteA(int) { return 0; }
int CompareA(int) { return 1; }

TEST_F(SimVekLibCalls, RegistrationStoresTheCallbacksAndAnswersTheConfiguredResult) {
    // Answers of 0 and below have to reach the caller unchanged, since a module tells a refused
    // registration by them.
    for (const int result : {1, 0, -5}) {
        host.registerResult = result;
        const intptr_t arg = static_cast<intptr_t>(0x1234567890ABCDEFLL);
        EXPECT_EQ(VekCtlRegisterVekLib2(ReadyA, PreStartA, NoOpA, arg), result);
        EXPECT_EQ(host.registeredReady, ReadyA);
        EXPECT_EQ(host.currentReady, ReadyA);
        EXPECT_EQ(host.preStart, PreStartA);
        EXPECT_EQ(host.noOp, NoOpA);
        EXPECT_EQ(host.registeredArg, arg);
        EXPECT_EQ(LastTrace(), "VekCtlRegisterVekLib2(fn1, fn2, fn3, 0x1234567890abcdef) = " + std::to_string(result));
    }
}

TEST_F(SimVekLibCalls, ExecuteAndReadyFunctionsAreInstalledAndNamedStablyInTheTrace) {
    EXPECT_EQ(VekCtlSetExecuteFunc(ExecuteA, ""), 0);
    EXPECT_EQ(host.execute, ExecuteA);
    EXPECT_EQ(LastTrace(), "VekCtlSetExecuteFunc(fn1, \"\") = 0");
    EXPECT_EQ(VekCtlSetReadyFunc(ReadyB, ""), 0);
    EXPECT_EQ(host.currentReady, ReadyB);
    EXPECT_EQ(LastTrace(), "VekCtlSetReadyFunc(fn2, \"\") = 0");
    // Installing the same function again shows fn1 and not fn3: the number belongs to the
    // function, not to the call.
    VekCtlSetExecuteFunc(ExecuteA, "");
    EXPECT_EQ(LastTrace(), "VekCtlSetExecuteFunc(fn1, \"\") = 0");
    // A null function takes the installed one away and is no error. The trace writes a null text
    // as null, apart from the empty text shown as \"\" above.
    VekCtlSetExecuteFunc(nullptr, nullptr);
    EXPECT_EQ(host.execute, nullptr);
    EXPECT_EQ(LastTrace(), "VekCtlSetExecuteFunc(null, null) = 0");
}

TEST_F(SimVekLibCalls, SettingThePickObjectArmsTheHolePickAndDropsTheCompareFunction) {
    EXPECT_EQ(VekEvtSetEventMask(32), 0);
    EXPECT_EQ(host.eventMask, 32);
    EXPECT_EQ(VekEvtSetCompareFunction(CompareA), 0);
    EXPECT_EQ(host.compare, CompareA);
    // The order matters to a module: a compare function set before the pick object is lost, so a
    // filter has to be installed after it.
    PickObject pick{{16, 65538, 0, 0}};
    EXPECT_EQ(VekEvtSetObject(&pick), 0);
    EXPECT_TRUE(host.pickArmed);
    EXPECT_EQ(host.pickObject.value[1], 65538);
    EXPECT_EQ(host.compare, nullptr);
    EXPECT_EQ(LastTrace(), "VekEvtSetObject(16, 65538, 0, 0) = 0");
    EXPECT_EQ(VekEvtSetObject(nullptr), -1);
}

TEST_F(SimVekLibCalls, TextsArePrintedAsUtf8WithLineFeedsShownAsBackslashN) {
    struct Case {
        std::function<int(const char*)> call;
        const char* prefix;
    };
    const Case cases[] = {
        {VekMsgPutMessage, "prompt: "}, {VekMsgPutCursorMessage, "cursor: "}, {VekDlgMessageBox, "message: "}};
    for (const Case& c : cases) {
        host.output.clear();
        // "구멍" in CP949, then a line feed.
        EXPECT_GE(c.call("\xB1\xB8\xB8\xDB 1\n2\r\n3"), 0);
        ASSERT_EQ(host.output.size(), 1u);
        EXPECT_EQ(host.output[0], std::string(c.prefix) + "구멍 1\\n2\\r\\n3");
        EXPECT_EQ(c.call(nullptr), -1);
        ASSERT_EQ(host.output.size(), 2u) << "a null text prints nothing but the violation";
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(host.output[1].rfind("contract: ", 0), 0u) << host.output[1];
    }
}

TEST_F(SimVekLibCalls, MessageBoxAnswersOkUnlessTheHostSaysOtherwise) {
    EXPECT_EQ(VekDlgMessageBox("a"), 1);
    std::string seen;
    // Once set, the handler decides the answer, and its 2 is both returned to the caller and
    // written to the trace.
    host.onMessageBox = [&](const std::string& text) {
        seen = text;
        return 2;
    };
    EXPECT_EQ(VekDlgMessageBox("\xB1\xB8"), 2);
    // The handler is given the text already converted to UTF-8, not the bytes the module passed.
    EXPECT_EQ(seen, "구");
    EXPECT_EQ(LastTrace(), "VekDlgMessageBox(\"구\") = 2");
}

TEST_F(SimVekLibCalls, SelectionListsWalkTheEntriesAndEndWithMinusOne) {
    host.selection = {{1, 10, {}}, {5, 14, {}}};
    const intptr_t list = VekIddOpenSelIdData(1);
    EXPECT_NE(list, 0);
    // Opening the same selection again gives a second handle, so two walks can run side by side.
    const intptr_t other = VekIddOpenSelIdData(1);
    EXPECT_NE(other, list);
    SelectionEntry entry{};
    ASSERT_EQ(VekIddGetHeadSelIdData(list, &entry), 0);
    EXPECT_EQ(entry.segment, 1);
    EXPECT_EQ(entry.second, 10);
    ASSERT_EQ(VekIddGetNextSelIdData(list, &entry), 0);
    EXPECT_EQ(entry.segment, 5);
    EXPECT_EQ(entry.second, 14);
    // Past the end the list stays at its end: a further call answers -1 again and does not wrap
    // round to the head.
    EXPECT_EQ(VekIddGetNextSelIdData(list, &entry), -1);
    EXPECT_EQ(VekIddGetNextSelIdData(list, &entry), -1);
    // The head starts over; the other list has its own position.
    ASSERT_EQ(VekIddGetHeadSelIdData(list, &entry), 0);
    EXPECT_EQ(entry.segment, 1);
    ASSERT_EQ(VekIddGetHeadSelIdData(other, &entry), 0);
    // This sum is a handle that was not given out: with lists 1 and 2 open it is 10.
    EXPECT_EQ(VekIddGetHeadSelIdData(list + other + 7, &entry), -1);
    EXPECT_EQ(VekIddGetHeadSelIdData(list, nullptr), -1);
    EXPECT_EQ(VekIddCloseSelIdData(list), 0);
    EXPECT_EQ(VekIddCloseSelIdData(other), 0);
    EXPECT_EQ(VekIddGetHeadSelIdData(list, &entry), -1) << "a closed list has no entries";
    // An unknown handle, a null buffer and the closed list are outside the contract.
    EXPECT_EQ(host.violations.size(), 3u) << testing::PrintToString(host.violations);
    host.violations.clear();
    EXPECT_TRUE(host.CheckHoleRecords());

    EXPECT_EQ(VekIddClearSysIdData(), 0);
    EXPECT_TRUE(host.selection.empty());
    // A list opened on an empty selection still gets a handle, which has to be closed; only its
    // head is missing.
    const intptr_t empty = VekIddOpenSelIdData(1);
    EXPECT_EQ(VekIddGetHeadSelIdData(empty, &entry), -1);
    VekIddCloseSelIdData(empty);
}

TEST_F(SimVekLibCalls, ClosingAListThatIsNotOpenAndLeavingOneOpenAreMisuse) {
    const intptr_t list = VekIddOpenSelIdData(1);
    EXPECT_EQ(VekIddCloseSelIdData(list), 0);
    // The handle is spent after the first close. The second one is refused and also kept as an
    // error, which the check below turns into a failure.
    EXPECT_EQ(VekIddCloseSelIdData(list), -1);
    VekIddOpenSelIdData(1);
    EXPECT_FALSE(host.CheckHoleRecords());
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[0], "error: selection list 1 closed but not open");
    // The second list is number 2 although list 1 was closed before it was opened, so a closed
    // handle is not given out again.
    EXPECT_EQ(host.errors[1], "error: selection list 2 was never closed");
}

TEST_F(SimVekLibCalls, HoleIdComesFromTheElementsSegmentOnlyWhenTheElementLiesInIt) {
    struct Case {
        int element;
        int segment;
        int hole;
    };
    const Case cases[] = {
        {10, 1, 1},  // the circle of hole 1
        {11, 1, 1},  // another element of the same segment
        {10, 2, -1}, // segment 2 is the hole's, but element 10 is not in it
        {99, 1, -1}, // no such element
        {14, 5, -1}, // a segment of no hole
        {12, 3, 2},  // status and faults do not matter here
        {1, 10, -1}, // the entry passed unswapped
    };
    for (const Case& c : cases) {
        // The element comes first and the segment second, the reverse of a SelectionEntry. The
        // last case passes them in the order of a selection entry, 1 and 10, and finds no hole.
        ElementRef ref{c.element, c.segment};
        EXPECT_EQ(VekHolGetHoleId(&ref), c.hole) << "element " << c.element << " segment " << c.segment;
    }
    EXPECT_EQ(LastTrace(), "VekHolGetHoleId({1, 10}) = -1");
    EXPECT_EQ(VekHolGetHoleId(nullptr), -1);
}

TEST_F(SimVekLibCalls, HoleDataFillsStatusAndItemsOrLeavesTheRecordUntouched) {
    HoleRecord record{};
    ASSERT_EQ(VekHolGetHoleData(1, &record), 0);
    EXPECT_EQ(record.status, 0);
    ASSERT_EQ(record.itemCount, 2);
    ASSERT_NE(record.items, nullptr);
    EXPECT_EQ(record.items[0].code, 401u);
    EXPECT_EQ(record.items[0].diameter, 10.0);
    EXPECT_EQ(record.items[1].code, 451u);
    EXPECT_EQ(record.items[1].diameter, 8.5);
    EXPECT_EQ(LastTrace(), "VekHolGetHoleData(1, {status 0, 2 items}) = 0");
    // The items are looked at before this call, which hands the filled record back.
    EXPECT_EQ(VekHoleFreeHoleData(&record), 0);

    // A non-zero status is still a successful read.
    HoleRecord unusable{};
    // The return value and the status are separate matters: 0 says that the record was filled,
    // while 5 is the status the drawing gives to hole 2. A caller has to look at both, and the
    // record is handed back even though it has no items.
    ASSERT_EQ(VekHolGetHoleData(2, &unusable), 0);
    EXPECT_EQ(unusable.status, 5);
    EXPECT_EQ(unusable.itemCount, 0);
    EXPECT_EQ(VekHoleFreeHoleData(&unusable), 0);

    // Hole 3 exists but has a read fault, and hole 99 does not exist; both have to look the same
    // to the caller.
    for (const int hole : {3, 99}) {
        HoleRecord untouched;
        // The pattern makes even a partial write show up in the byte comparison below.
        std::memset(&untouched, 0xAB, sizeof untouched);
        HoleRecord copy = untouched;
        EXPECT_EQ(VekHolGetHoleData(hole, &untouched), -1) << "hole " << hole;
        EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof copy), 0) << "hole " << hole;
    }
    EXPECT_EQ(VekHolGetHoleData(1, nullptr), -1);
    // The null record is the one breach of the contract. Asking for hole 3 or 99 is an ordinary
    // failure and is not counted.
    EXPECT_EQ(host.violations.size(), 1u) << testing::PrintToString(host.violations);
    host.violations.clear();
    EXPECT_TRUE(host.CheckHoleRecords());
}

TEST_F(SimVekLibCalls, HoleSegmentsFillUpToTheCapacity) {
    HoleSegmentEntry entries[3];
    // Four bytes of 0x7F read as 0x7F7F7F7F in an int, which is how an untouched entry is
    // recognised.
    std::memset(entries, 0x7F, sizeof entries);
    ASSERT_EQ(VekHolGetHoleSegmentId(1, entries, 3), 2);
    EXPECT_EQ(entries[0].value[0], 1);
    EXPECT_EQ(entries[0].value[1], 1);
    EXPECT_EQ(entries[1].value[0], 2);
    EXPECT_EQ(entries[2].value[0], 0x7F7F7F7F) << "beyond the count nothing is written";

    // One place more than the capacity passed below, so that a write too far would land in memory
    // the test owns and can inspect.
    HoleSegmentEntry one[2];
    std::memset(one, 0x7F, sizeof one);
    // Hole 1 has two segments, but the answer is the number written, 1, and not the number there
    // are. A caller cannot tell from it that the list was cut short.
    EXPECT_EQ(VekHolGetHoleSegmentId(1, one, 1), 1);
    EXPECT_EQ(one[1].value[0], 0x7F7F7F7F);

    EXPECT_EQ(VekHolGetHoleSegmentId(99, entries, 3), -1);
    EXPECT_EQ(VekHolGetHoleSegmentId(4, entries, 3), -1) << "\"fault\": \"segments\"";
    EXPECT_EQ(VekHolGetHoleSegmentId(3, entries, 3), 1) << "a read fault does not touch the segments";
    EXPECT_EQ(VekHolGetHoleSegmentId(1, nullptr, 3), -1);
}

// Here 0 is the failure and -1 means that there are no figures. A caller that takes a negative
// answer for the error, as with the other drawing calls, would mix up a broken segment and an
// empty one.
TEST_F(SimVekLibCalls, FiguresOfASegmentCountFailAndEmptyApart) {
    struct Case {
        int segment;
        int capacity;
        int result;
        const char* why;
    };
    const Case cases[] = {
        {1, 100, 2, "the segment's figures"},
        {1, 1, 1, "no more than the capacity"},
        {2, 100, -1, "a segment without figures"},
        {3, 100, 0, "\"fault\": \"figures\" is a failure"},
        {4, 100, -1, "\"fault\": \"nofigures\" reports none although it has some"},
        {99, 100, 0, "a missing segment is a failure"},
    };
    for (const Case& c : cases) {
        // There are three places although most cases pass a capacity of 100, so a segment added to
        // the table must not have more than three figures.
        FigureRecord records[3];
        std::memset(records, 0x11, sizeof records);
        HoleSegmentEntry entry{{c.segment, 1}};
        EXPECT_EQ(VekFigGetFigure2(&entry, records, c.capacity), c.result) << c.why;
        if (c.result > 0) {
            // Segment 1 begins with its circle, and for a circle v holds cx, cy and r, here 3, 4
            // and 5.
            EXPECT_EQ(records[0].type, 2);
            EXPECT_EQ(records[0].v[0], 3.0);
            EXPECT_EQ(records[0].v[1], 4.0);
            EXPECT_EQ(records[0].v[2], 5.0);
        }
        // Covers the refusals too: with an answer of 0 or -1 the second record must still hold the
        // fill pattern.
        if (c.result == 1 || c.result <= 0) {
            EXPECT_EQ(records[1].type, 0x11111111) << c.why << ": nothing written beyond the count";
        }
        if (c.result == 2) {
            EXPECT_EQ(records[1].type, 1);
            EXPECT_EQ(records[1].v[3], 1.0);
            EXPECT_EQ(records[2].type, 0x11111111);
        }
    }
    EXPECT_EQ(VekFigGetFigure2(nullptr, nullptr, 0), 0);
}

TEST_F(SimVekLibCalls, NewSegmentsAndFiguresGetIdsAboveEveryIdAndKeepCreationOrder) {
    const int segment = VekSgmCreateSegment(0, 0);
    EXPECT_EQ(segment, 16) << "above figure 15, the highest id";
    EXPECT_EQ(LastTrace(), "VekSgmCreateSegment(0, 0) = 16");
    FigureRecord line{};
    line.type = kVekLine;
    line.v[2] = 4;
    // Segments and figures take their ids from one sequence: the segment got 16, and the three
    // figures get 17, 18 and 19.
    const int first = VekFigCreateFigure(segment, &line);
    EXPECT_EQ(first, 17);
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[2] = 2;
    const int second = VekFigCreateFigure(segment, &circle);
    const int between = VekFigInsertFigure(first, &circle);
    EXPECT_EQ(between, 19);
    // A new segment is appended, so it is the last one. The reference is used only before the next
    // segment is created, which could move the stored ones.
    const sim::Segment& created = host.drawing.Segments().back();
    EXPECT_EQ(created.id, segment);
    ASSERT_EQ(created.figures.size(), 3u);
    // The ids now stand in the order 17, 19, 18, so the position in the list, not the id, tells
    // the drawing order.
    EXPECT_EQ(created.figures[0].id, first);
    EXPECT_EQ(created.figures[1].id, between) << "inserted right after the previous figure";
    EXPECT_EQ(created.figures[2].id, second);
    EXPECT_EQ(created.figures[1].type, 2);
    EXPECT_EQ(created.figures[1].v[2], 2.0);
    // No segment is passed: the id of the previous figure alone leads to the segment, here from
    // figure 11 to segment 1.
    EXPECT_EQ(VekFigInsertFigure(11, &line), 20);
    EXPECT_EQ(host.drawing.Segments().front().figures[2].id, 20) << "after figure 11, the last of segment 1";

    EXPECT_EQ(VekFigCreateFigure(99, &line), -1);
    EXPECT_EQ(VekFigCreateFigure(segment, nullptr), -1);
    EXPECT_EQ(VekFigInsertFigure(99, &line), -1);
    EXPECT_EQ(VekFigInsertFigure(first, nullptr), -1);

    // A deleted newest segment does not give its id away again.
    const int doomed = VekSgmCreateSegment(0, 0);
    EXPECT_EQ(VekSgmDeleteSegment(doomed), 0);
    // Taking the next id from the highest one still present would hand out the deleted id again,
    // and an id kept by a module would then mean another segment.
    EXPECT_GT(VekSgmCreateSegment(0, 0), doomed);
}

TEST_F(SimVekLibCalls, LineTypeAndLayerChangeWhatTheyName) {
    LineAttribute pen{};
    pen.color = 5;
    pen.lineType = 4;
    // This field has to be 1; a pen without it counts as a breach of the contract.
    pen.one = 1;
    EXPECT_EQ(VekFigSetLineType2(11, &pen), 0);
    const sim::Figure& figure = host.drawing.Segments().front().figures[1];
    EXPECT_EQ(figure.color, 5);
    EXPECT_EQ(figure.linetype, 4);
    EXPECT_EQ(LastTrace(), "VekFigSetLineType2(11, {color 5, linetype 4, 1}) = 0");
    // Ids are looked up by kind: a figure call does not accept a segment's id, nor a segment call
    // a figure's, although both come from one sequence.
    EXPECT_EQ(VekFigSetLineType2(1, &pen), -1) << "1 is a segment, not a figure";
    EXPECT_EQ(VekFigSetLineType2(11, nullptr), -1);
    EXPECT_EQ(VekSgmChangeLayer(1, 910), 0);
    EXPECT_EQ(host.drawing.Segments().front().layer, 910);
    EXPECT_EQ(VekSgmChangeLayer(10, 910), -1) << "10 is a figure, not a segment";
}

TEST_F(SimVekLibCalls, AttributesAreStoredAsCopiesAndReadBackAsStableTexts) {
    char text[] = "HexBolt2";
    AttributeValue value{kVekAttributeText, {}, text};
    EXPECT_EQ(VekSgmSetAttribute(1, 8889, &value), 0);
    // If the host had kept the pointer, the stored attribute would now read XexBolt2.
    text[0] = 'X';
    EXPECT_EQ(host.drawing.Segments().front().attributes.at(8889), "HexBolt2");

    AttributeValue read{};
    ASSERT_EQ(VekSgmGetAttribute(1, 8889, &read), 0);
    EXPECT_EQ(read.kind, kVekAttributeText);
    ASSERT_NE(read.text, nullptr);
    EXPECT_STREQ(read.text, "HexBolt2");
    AttributeValue again{};
    VekSgmGetAttribute(1, 8889, &again);
    // The addresses are compared, not the texts: reading an unchanged attribute again must leave a
    // pointer from the first read usable.
    EXPECT_EQ(again.text, read.text) << "the same text stays at the same place";

    AttributeValue korean{};
    // The drawing was written with this text in UTF-8, so the read converts it on the way out.
    ASSERT_EQ(VekSgmGetAttribute(5, 7, &korean), 0);
    EXPECT_STREQ(korean.text, "\xB1\xB8\xB8\xDB") << "texts reach the module in CP949";
}

TEST_F(SimVekLibCalls, AttributeReadsThatFindNothingLeaveTheRecordAlone) {
    struct Case {
        int segment;
        int number;
    };
    // Segment 5 has no attribute 1, segment 99 does not exist, and 10 is the id of a figure.
    for (const Case c : {Case{5, 1}, Case{99, 8888}, Case{10, 8888}}) {
        // The odd kind and the text are set beforehand so that a write on the failing path would
        // be noticed.
        AttributeValue value{7, {}, "untouched"};
        EXPECT_EQ(VekSgmGetAttribute(c.segment, c.number, &value), -1);
        EXPECT_EQ(value.kind, 7);
        EXPECT_STREQ(value.text, "untouched");
    }
    EXPECT_EQ(VekSgmGetAttribute(5, 8888, nullptr), -1);
}

TEST_F(SimVekLibCalls, ANullAttributeReadsAsTextKindWithoutText) {
    AttributeValue value{0, {}, "something"};
    // A null attribute exists, so the read succeeds and replaces the old text pointer with null. A
    // module therefore has to check the pointer as well as the result before it uses the text.
    EXPECT_EQ(VekSgmGetAttribute(5, 8889, &value), 0);
    EXPECT_EQ(value.kind, kVekAttributeText);
    EXPECT_EQ(value.text, nullptr);
    EXPECT_EQ(LastTrace(), "VekSgmGetAttribute(5, 8889, {2, null}) = 0");
    AttributeValue text{kVekAttributeText, {}, "HexBolt2"};
    // Storing a text turns the null attribute into an ordinary one, and the next read returns it.
    EXPECT_EQ(VekSgmSetAttribute(5, 8889, &text), 0);
    EXPECT_EQ(VekSgmGetAttribute(5, 8889, &value), 0);
    EXPECT_STREQ(value.text, "HexBolt2");
}

// The trace quotes a text and escapes its quotes, line feeds and returns; the
// user's lines show the quotes as they are.
TEST_F(SimVekLibCalls, TracedTextsAreQuotedWithTheirQuotesEscaped) {
    EXPECT_EQ(VekMsgPutMessage("say \"hi\"\r\n"), 0);
    EXPECT_EQ(host.output.back(), "prompt: say \"hi\"\\r\\n");
    // In the raw string each escape is a pair of characters, just as the trace line contains it.
    EXPECT_EQ(LastTrace(), R"(VekMsgPutMessage("say \"hi\"\r\n") = 0)");
    const int segment = VekSgmCreateSegment(0, 0);
    // The refused call is traced as well, with its null argument and the -1.
    EXPECT_EQ(VekSgmSetAttribute(segment, 8888, nullptr), -1);
    EXPECT_EQ(LastTrace(), "VekSgmSetAttribute(" + std::to_string(segment) + ", 8888, null) = -1");
    AttributeValue tag{kVekAttributeText, {}, "a\"b"};
    EXPECT_EQ(VekSgmSetAttribute(segment, 8888, &tag), 0);
    EXPECT_EQ(LastTrace(), "VekSgmSetAttribute(" + std::to_string(segment) + R"(, 8888, {2, "a\"b"}) = 0)");
    AttributeValue read{};
    EXPECT_EQ(VekSgmGetAttribute(segment, 8888, &read), 0);
    EXPECT_EQ(LastTrace(), "VekSgmGetAttribute(" + std::to_string(segment) + R"(, 8888, {2, "a\"b"}) = 0)");
}

TEST_F(SimVekLibCalls, OnlyTextAttributesWithTextAreStored) {
    // Kind 1 is refused although a text is supplied, so the kind is checked and not just the
    // pointer.
    AttributeValue number{1, {}, "x"};
    EXPECT_EQ(VekSgmSetAttribute(1, 8888, &number), -1);
    AttributeValue noText{kVekAttributeText, {}, nullptr};
    EXPECT_EQ(VekSgmSetAttribute(1, 8888, &noText), -1);
    EXPECT_EQ(VekSgmSetAttribute(1, 8888, nullptr), -1);
    AttributeValue missing{kVekAttributeText, {}, "x"};
    EXPECT_EQ(VekSgmSetAttribute(99, 8888, &missing), -1);
    // Segment 1 starts without attributes, so an empty map shows that none of the refused calls
    // left anything behind.
    EXPECT_TRUE(host.drawing.Segments().front().attributes.empty());
}

TEST_F(SimVekLibCalls, ElementsReportTheirTypeAndSegment) {
    struct Case {
        int element;
        int type;
        int segment;
    };
    // Only figures count as elements: the segment id 1 gets -1 just like the unknown id 99. Figure
    // 15 shows that a type other than line or circle is passed through as it stands in the
    // drawing.
    for (const Case c : {Case{10, 2, 1}, Case{11, 1, 1}, Case{15, 3, 6}, Case{99, -1, -1}, Case{1, -1, -1}}) {
        EXPECT_EQ(VekElmGetType(c.element), c.type) << c.element;
        EXPECT_EQ(VekElmGetSegment(c.element), c.segment) << c.element;
    }
}

TEST_F(SimVekLibCalls, DeletingASegmentRemovesItEverywhere) {
    EXPECT_EQ(VekSgmDeleteSegment(2), 0);
    EXPECT_EQ(host.drawing.FindSegment(2), nullptr);
    // Hole 1 listed the segments 1 and 2 before the call.
    EXPECT_EQ(host.drawing.Holes()[0].segments, std::vector<int>{1}) << "the hole forgets the segment";
    EXPECT_EQ(VekSgmDeleteSegment(2), -1);
    EXPECT_EQ(VekSgmDeleteSegment(10), -1) << "10 is a figure";
    // What is written afterwards still reads as a drawing.
    std::string error;
    // A hole still naming segment 2 would refer to a segment that the written text no longer
    // contains.
    EXPECT_TRUE(sim::ParseDrawing(sim::WriteDrawingJson(host.drawing), error)) << error;
    AttributeValue value{};
    EXPECT_EQ(VekSgmDeleteSegment(5), 0);
    EXPECT_EQ(VekSgmGetAttribute(5, 8888, &value), -1);
}

TEST_F(SimVekLibCalls, EveryCallAddsExactlyOneTraceLineNamedAfterIt) {
    HoleRecord record{};
    SelectionEntry entry{};
    ElementRef ref{10, 1};
    HoleSegmentEntry segments[20];
    FigureRecord figures[100];
    FigureRecord line{};
    line.type = kVekLine;
    LineAttribute pen{};
    AttributeValue value{kVekAttributeText, {}, "t"};
    PickObject pick{};
    // The order of the rows matters. The list has to be opened before the head, next and close
    // calls use handle 1, the first handle of a fresh host. The hole record is filled before it is
    // freed, the segment entries are fetched before the figure call reads the first of them, and
    // attribute 3 is set before it is read.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"VekCtlRegisterVekLib2", [] { VekCtlRegisterVekLib2(ReadyA, PreStartA, NoOpA, 0); }},
        {"VekCtlSetExecuteFunc", [] { VekCtlSetExecuteFunc(ExecuteA, ""); }},
        {"VekCtlSetReadyFunc", [] { VekCtlSetReadyFunc(ReadyA, ""); }},
        {"VekEvtSetEventMask", [] { VekEvtSetEventMask(32); }},
        {"VekEvtSetObject", [&] { VekEvtSetObject(&pick); }},
        {"VekEvtSetCompareFunction", [] { VekEvtSetCompareFunction(CompareA); }},
        {"VekMsgPutMessage", [] { VekMsgPutMessage("p"); }},
        {"VekMsgPutCursorMessage", [] { VekMsgPutCursorMessage("c"); }},
        {"VekDlgMessageBox", [] { VekDlgMessageBox("m"); }},
        {"VekIddClearSysIdData", [] { VekIddClearSysIdData(); }},
        {"VekIddOpenSelIdData", [] { VekIddOpenSelIdData(1); }},
        {"VekIddGetHeadSelIdData", [&] { VekIddGetHeadSelIdData(1, &entry); }},
        {"VekIddGetNextSelIdData", [&] { VekIddGetNextSelIdData(1, &entry); }},
        {"VekIddCloseSelIdData", [] { VekIddCloseSelIdData(1); }},
        {"VekHolGetHoleId", [&] { VekHolGetHoleId(&ref); }},
        {"VekHolGetHoleData", [&] { VekHolGetHoleData(1, &record); }},
        {"VekHoleFreeHoleData", [&] { VekHoleFreeHoleData(&record); }},
        {"VekHolGetHoleSegmentId", [&] { VekHolGetHoleSegmentId(1, segments, 20); }},
        {"VekFigGetFigure2", [&] { VekFigGetFigure2(&segments[0], figures, 100); }},
        {"VekSgmCreateSegment", [] { VekSgmCreateSegment(0, 0); }},
        {"VekFigCreateFigure", [&] { VekFigCreateFigure(1, &line); }},
        {"VekFigInsertFigure", [&] { VekFigInsertFigure(10, &line); }},
        {"VekFigSetLineType2", [&] { VekFigSetLineType2(10, &pen); }},
        {"VekSgmChangeLayer", [] { VekSgmChangeLayer(1, 3); }},
        {"VekSgmSetAttribute", [&] { VekSgmSetAttribute(1, 3, &value); }},
        {"VekSgmGetAttribute", [&] { VekSgmGetAttribute(1, 3, &value); }},
        {"VekElmGetType", [] { VekElmGetType(10); }},
        {"VekElmGetSegment", [] { VekElmGetSegment(10); }},
        {"VekSgmDeleteSegment", [] { VekSgmDeleteSegment(2); }},
    };
    for (const auto& [name, call] : calls) {
        const size_t before = host.trace.size();
        call();
        // An exact count catches a call that writes no line as well as one that writes a second
        // line by going through another traced function.
        ASSERT_EQ(host.trace.size(), before + 1) << name;
        // The parenthesis belongs to the prefix, so that a longer function name with the same
        // beginning does not pass.
        EXPECT_EQ(host.trace.back().rfind(std::string(name) + "(", 0), 0u) << host.trace.back();
    }
    // Some of these break the contract (a pen without its 1, figures in the
    // host's own segments): that has tests of its own, this one is the trace.
    host.violations.clear();
    EXPECT_TRUE(host.CheckHoleRecords());
}

// Uses no fixture, because the fixture would set a host. The pointer is cleared explicitly so that
// the result does not depend on tests that ran before.
TEST(SimCurrentHost, CallsWithoutAHostLandInASpareOneInsteadOfCrashing) {
    sim::SetCurrentHost(nullptr);
    // The spare host has no element and no segment 1, so both calls give their ordinary answer for
    // an unknown id.
    EXPECT_EQ(VekElmGetType(1), -1);
    EXPECT_EQ(VekSgmDeleteSegment(1), -1);
}

} // namespace
