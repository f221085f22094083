/*
 * Drives a simulated host with short text scripts against a fake module and checks which callbacks
 * run, what gets printed, what gets selected and how failures are reported. The fixture parses a
 * small drawing, makes its host the current one so that the Vek calls reach it, and resets the
 * globals through which the fake functions record calls and take their answers. A typical test
 * loads the module, runs "start" so that the ready function installs the execute function, and
 * then sends events. The parser tests need no host and call the script functions directly.
 */
#include "host/VekLib.h"
#include "sim/host/host.h"
#include "sim/host/script.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// A module made of plain functions, recording what the host asked of it.
std::vector<std::string> gCalls;
// Answers by event number. An event without an entry is answered with kVekUnhandled, which the
// host prints as 3.
std::map<int, int> gEventResults;
// What FakePreStart answers: 0 lets a start go on, while 1 makes the host stop before the ready
// function.
int gPreStartResult = 0;

// Its 5 breaks the rule that a ready function returns 0, so calling it produces a contract line
// ahead of the result line.
int OtherReady() {
    gCalls.push_back("other ready");
    return 5;
}

// Records the event first, then looks up the answer. For kVekReadyReplaced it installs OtherReady
// before returning, so that the new function is already in place when the host acts on the answer.
int FakeExecute(int event) {
    gCalls.push_back("execute " + std::to_string(event));
    const auto found = gEventResults.find(event);
    const int result = found != gEventResults.end() ? found->second : kVekUnhandled;
    if (result == kVekReadyReplaced) {
        VekCtlSetReadyFunc(OtherReady, "");
    }
    return result;
}

// Events have a receiver only once a start has got this far, because the execute function is
// installed here and not at registration.
int FakeReady() {
    gCalls.push_back("ready");
    VekCtlSetExecuteFunc(FakeExecute, "");
    return 0;
}

int FakePreStart() {
    gCalls.push_back("prestart");
    return gPreStartResult;
}

// Fills the third callback place of the registration. It records nothing, so a call to it would
// leave no mark in gCalls.
void FakeNoOp() {}

// Asks the host about the element while the host is still in the middle of a pick, so a Vek call
// from inside a compare function has to work.
int CirclesOnly(int element) {
    gCalls.push_back("compare " + std::to_string(element));
    return VekElmGetType(element) == kVekCircle ? 1 : 0;
}

// Neither 0 nor 1: shows that a non-zero answer is not enough to accept an element.
int AnswersTwo(int) { return 2; }

// Lets an exception escape into the host, which has to catch it and report it under the callback's
// name and argument.
int ThrowingExecute(int) { throw std::runtime_error("module bug"); }

// Turns the registration answer into the startup result: above 0 becomes 0, anything else becomes
// -1. The host argument has to be passed on unchanged, since the host stores what comes back.
int FakeStartup(intptr_t, intptr_t, intptr_t, intptr_t hostArg) {
    return VekCtlRegisterVekLib2(FakeReady, FakePreStart, FakeNoOp, hostArg) > 0 ? 0 : -1;
}

constexpr const char* kDrawing = R"({"segments": [
    {"id": 1, "figures": [{"id": 10, "type": 2, "cx": 0, "cy": 0, "r": 5},
                          {"id": 11, "type": 1, "x1": -5, "y1": 0, "x2": 5, "y2": 0}]},
    {"id": 2, "figures": [{"id": 12, "type": 2, "cx": 20, "cy": 20, "r": 1},
                          {"id": 13, "type": 1, "x1": 19, "y1": 20, "x2": 30, "y2": 20}]},
    {"id": 3, "figures": []}]})";

class SimScript : public testing::Test {
  protected:
    // The globals outlive a test, unlike the host member, so they are cleared by hand. A drawing
    // that does not parse leaves SetUp before it is dereferenced, and gtest then skips the test
    // body.
    void SetUp() override {
        gCalls.clear();
        gEventResults.clear();
        gPreStartResult = 0;
        std::string error;
        auto drawing = sim::ParseDrawing(kDrawing, error);
        ASSERT_TRUE(drawing) << error;
        host.drawing = *drawing;
        sim::SetCurrentHost(&host);
    }
    // The host dies with the fixture, so the global pointer to it must be gone before that.
    void TearDown() override { sim::SetCurrentHost(nullptr); }

    // For scripts that must succeed. The assertion only leaves this helper, so after a failure the
    // calling test still goes on with its own checks.
    void Run(std::string_view script) {
        std::string error;
        ASSERT_TRUE(host.RunScript(script, error)) << error;
    }

    std::vector<std::pair<int, int>> Selection() const {
        std::vector<std::pair<int, int>> entries;
        for (const SelectionEntry& e : host.selection) {
            entries.emplace_back(e.segment, e.second);
        }
        return entries;
    }

    sim::Host host;
};

TEST_F(SimScript, StartupGetsTheHostArgumentAtFullWidthAndIsPrinted) {
    EXPECT_EQ(host.LoadModule(FakeStartup), 0);
    // The value needs 64 bits. Squeezed through a 32-bit type on the way, it would lose its upper
    // half, 0x12345678.
    EXPECT_EQ(host.registeredArg, static_cast<intptr_t>(0x1234567890ABCDEFLL));
    EXPECT_EQ(host.output, std::vector<std::string>{"result: startup -> 0"});
    host.registerResult = 0;
    EXPECT_EQ(host.LoadModule(FakeStartup), -1);
    EXPECT_EQ(host.output.back(), "result: startup -> -1");
}

TEST_F(SimScript, StartAsksThePreStartFunctionThenCallsTheReadyFunction) {
    host.LoadModule(FakeStartup);
    Run("start");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"prestart", "ready"}));
    EXPECT_EQ(host.output.back(), "result: ready -> 0");
    EXPECT_EQ(host.execute, FakeExecute);

    gCalls.clear();
    gPreStartResult = 1;
    Run("start");
    EXPECT_EQ(gCalls, std::vector<std::string>{"prestart"}) << "a refused start calls no ready function";
    EXPECT_EQ(host.output.back(), "result: prestart -> 1");
}

TEST_F(SimScript, EventsGoToTheInstalledExecuteFunction) {
    host.LoadModule(FakeStartup);
    gEventResults = {{0, 0}};
    Run("start; event 0; event 5");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"prestart", "ready", "execute 0", "execute 5"}));
    // The two events print one line apiece, so the second to last line belongs to event 0.
    EXPECT_EQ(host.output[host.output.size() - 2], "result: event 0 -> 0");
    EXPECT_EQ(host.output.back(), "result: event 5 -> 3");
}

// Confirming sends event 7 and lets its answer choose the next step: 0 leads to event 0, 2 to a
// call of the current ready function, and 3 to nothing more.
TEST_F(SimScript, ConfirmFollowsWhatEventSevenAnswers) {
    struct Case {
        int answer;
        std::vector<std::string> calls;
        std::vector<std::string> lines;
    };
    // In the first case event 0 prints 3 because only event 7 has an entry in gEventResults.
    const Case cases[] = {
        {kVekHandled, {"execute 7", "execute 0"}, {"result: event 7 -> 0", "result: event 0 -> 3"}},
        {kVekReadyReplaced,
         {"execute 7", "other ready"},
         {"result: event 7 -> 2", "contract: ready(): returned 5; the contract says a ready function returns 0",
          "result: ready -> 5"}},
        {kVekUnhandled, {"execute 7"}, {"result: event 7 -> 3"}},
    };
    for (const Case& c : cases) {
        // Registering again makes FakeReady current once more, which the third case needs because
        // the second one leaves OtherReady installed.
        host.LoadModule(FakeStartup);
        Run("start");
        // Drops what the load and the start recorded, so that the comparison sees the effects of
        // "confirm" alone.
        gCalls.clear();
        host.output.clear();
        gEventResults = {{7, c.answer}};
        Run("confirm");
        EXPECT_EQ(gCalls, c.calls) << "event 7 answered " << c.answer;
        EXPECT_EQ(host.output, c.lines) << "event 7 answered " << c.answer;
    }
}

TEST_F(SimScript, AReplacedReadyFunctionIsWhatTheNextStartCalls) {
    host.LoadModule(FakeStartup);
    gEventResults = {{7, kVekReadyReplaced}};
    Run("start; confirm");
    gCalls.clear();
    Run("start");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"prestart", "other ready"}));
    // The host keeps the registered function apart from the current one, and a replacement changes
    // only the latter.
    EXPECT_EQ(host.registeredReady, FakeReady);
}

TEST_F(SimScript, PicksAddOneEntryPerElementInDrawingOrder) {
    struct Case {
        const char* script;
        std::vector<std::pair<int, int>> entries;
    };
    const Case cases[] = {
        {"pick all", {{1, 10}, {1, 11}, {2, 12}, {2, 13}}},
        {"pick segment 2", {{2, 12}, {2, 13}}},
        {"pick segment 3", {}},
        // Inside the box means the whole bounding box: the circle reaches to 5.
        {"pick box -5 -5 5 5", {{1, 10}, {1, 11}}},
        {"pick box -4.9 -5 5 5", {}},
        {"pick box 31 21 18 19", {{2, 12}, {2, 13}}},
        {"pick box 0 0 25 25", {{2, 12}}},
        {"pick segment 2; pick segment 2", {{2, 12}, {2, 13}, {2, 12}, {2, 13}}},
    };
    for (const Case& c : cases) {
        // Picks append to the selection, so without this a case would also see the entries of the
        // ones before it.
        host.selection.clear();
        Run(c.script);
        EXPECT_EQ(Selection(), c.entries) << c.script;
    }
}

TEST_F(SimScript, TheCompareFunctionDecidesEveryCandidate) {
    VekEvtSetCompareFunction(CirclesOnly);
    Run("pick all");
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{1, 10}, {2, 12}}));
    // Rejected elements were asked about as well, one call for each candidate.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"compare 10", "compare 11", "compare 12", "compare 13"}));

    // Only 1 accepts.
    host.selection.clear();
    VekEvtSetCompareFunction(AnswersTwo);
    Run("pick all");
    EXPECT_TRUE(host.selection.empty());

    // Arming a new pick object drops the filter.
    PickObject pick{{16, 65538, 0, 0}};
    VekEvtSetObject(&pick);
    Run("pick segment 1");
    // With AnswersTwo still installed this pick would select nothing.
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{1, 10}, {1, 11}}));
}

TEST_F(SimScript, AThrowingCallbackStopsTheScriptAndIsNamed) {
    host.LoadModule(FakeStartup);
    Run("start");
    // Has to come after the start, because FakeReady installs FakeExecute and would overwrite this
    // function.
    VekCtlSetExecuteFunc(ThrowingExecute, "");
    std::string error;
    EXPECT_FALSE(host.RunScript("event 5; start", error));
    // The same failure shows up in three forms: bare in moduleFailure, with the command in front
    // in error, and as an error line in the output.
    EXPECT_EQ(host.moduleFailure, "exception in execute(5)");
    EXPECT_EQ(error, "script command \"event 5\": exception in execute(5)");
    EXPECT_EQ(host.output.back(), "error: exception in execute(5)");
    EXPECT_EQ(gCalls.back(), "ready") << "nothing ran after the failure";
    EXPECT_STREQ(sim::RunningCallback(), "") << "no callback is running any more";
}

struct BadScript {
    const char* script;
    const char* error;
};

// gtest finds this through the argument's namespace and uses it to show the parameter. Without it
// a failing row would be printed as raw bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.script; }

class SimScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(SimScriptErrors, NameTheCommand) {
    std::vector<sim::ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(sim::ParseScript(GetParam().script, commands, error));
    // Comparing the whole message also pins which part is quoted: for "start; jump" it is "jump"
    // alone, not the script.
    EXPECT_EQ(error, GetParam().error);
}

// A number has to fill its whole word, so 4x fails, and nan is refused although common number
// parsers accept it. 99999999999 does not fit a 32-bit int, and "Start" fails because case counts.
// The lambda names rows by index, as in case_0, because gtest allows only letters, digits and
// underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    Table, SimScriptErrors,
    testing::Values(
        BadScript{"start; jump", "script command \"jump\": unknown command (commands: start, pick all, pick segment N, "
                                 "pick box X1 Y1 X2 Y2, event N, confirm)"},
        BadScript{"pick", "script command \"pick\": expected pick all, pick segment N or pick box X1 Y1 X2 Y2"},
        BadScript{"pick everything",
                  "script command \"pick everything\": expected pick all, pick segment N or pick box X1 Y1 X2 Y2"},
        BadScript{"pick all now",
                  "script command \"pick all now\": expected pick all, pick segment N or pick box X1 Y1 X2 Y2"},
        BadScript{"pick segment x", "script command \"pick segment x\": expected pick segment N with a segment id N"},
        BadScript{"pick segment", "script command \"pick segment\": expected pick segment N with a segment id N"},
        BadScript{"pick box 1 2 3", "script command \"pick box 1 2 3\": expected pick box X1 Y1 X2 Y2"},
        BadScript{"pick box 1 2 3 4x", "script command \"pick box 1 2 3 4x\": \"4x\" is not a number"},
        BadScript{"pick box 1 2 3 nan", "script command \"pick box 1 2 3 nan\": \"nan\" is not a number"},
        BadScript{"event", "script command \"event\": expected event N with an integer N"},
        BadScript{"event 1.5", "script command \"event 1.5\": expected event N with an integer N"},
        BadScript{"event 99999999999", "script command \"event 99999999999\": expected event N with an integer N"},
        BadScript{"start now", "script command \"start now\": takes no arguments"},
        BadScript{"Start", "script command \"Start\": unknown command (commands: start, pick all, pick segment N, "
                           "pick box X1 Y1 X2 Y2, event N, confirm)"}),
    [](const testing::TestParamInfo<BadScript>& info) { return "case_" + std::to_string(info.index); });

TEST(SimScriptParse, SplitsAtSemicolonsAndLineFeedsAndSkipsBlanks) {
    // The carriage return stands alone between a semicolon and a line feed here; it counts as
    // blank and yields no command.
    EXPECT_EQ(sim::SplitScript(" start ;; pick all\n\n event 0 ;\r\nconfirm; "),
              (std::vector<std::string>{"start", "pick all", "event 0", "confirm"}));
    std::vector<sim::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(sim::ParseScript("pick box -1.5 2e1 3 4; event -7; pick segment 12", commands, error)) << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, sim::ScriptCommand::Kind::PickBox);
    EXPECT_EQ(commands[0].box[0], -1.5);
    EXPECT_EQ(commands[0].box[1], 20.0);
    // The field number serves both commands: the event number here, the segment id in the next
    // one.
    EXPECT_EQ(commands[1].number, -7);
    EXPECT_EQ(commands[2].kind, sim::ScriptCommand::Kind::PickSegment);
    EXPECT_EQ(commands[2].number, 12);
    // An empty script is valid, and the three commands still in the vector are removed rather than
    // added to.
    EXPECT_TRUE(sim::ParseScript("", commands, error));
    EXPECT_TRUE(commands.empty());
}

TEST_F(SimScript, CommandsThatCannotRunYetAreErrorsAndStopTheScript) {
    struct Case {
        const char* script;
        const char* error;
    };
    // No module is loaded here, so neither a ready nor an execute function exists. The pick of
    // segment 9 parses well and fails only when it runs.
    const Case cases[] = {
        {"start", "script command \"start\": no ready function is registered"},
        {"event 0", "script command \"event 0\": no execute function is installed"},
        {"confirm", "script command \"confirm\": no execute function is installed"},
        {"pick segment 9", "script command \"pick segment 9\": no segment has the id 9"},
        {"pick all; jump; start", "script command \"jump\": unknown command (commands: start, pick all, "
                                  "pick segment N, pick box X1 Y1 X2 Y2, event N, confirm)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host.RunScript(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
    // Four entries are one pick of the whole drawing, so the failed pick of segment 9 added
    // nothing.
    EXPECT_EQ(host.selection.size(), 4u) << "the pick before the bad command ran";
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(SimScript, CallbacksAreMarkedInTheTrace) {
    host.LoadModule(FakeStartup);
    Run("start");
    // A call made inside a callback is traced between that callback's > and < lines. FakeExecute
    // is fn4 because the registration has already named three functions.
    const std::vector<std::string> expected = {"> prestart()", "< prestart() = 0", "> ready()",
                                               "VekCtlSetExecuteFunc(fn4, \"\") = 0", "< ready() = 0"};
    // Guards the subtraction below, which would otherwise reach in front of the first trace line.
    ASSERT_GE(host.trace.size(), expected.size());
    // Only the tail is compared, since the registration wrote a trace line earlier.
    EXPECT_EQ(std::vector<std::string>(host.trace.end() - expected.size(), host.trace.end()), expected);
}

} // namespace
