#include "host/VekLib.h"
#include "sim/host/harness.h"
#include "tests/native/sim_drawing_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

int gStartups = 0;

int DemoExecute(int event) {
    switch (event) {
    case 0: {
        const int segment = VekSgmCreateSegment(0, 0);
        FigureRecord line{};
        line.type = kVekLine;
        line.v[2] = 10;
        line.v[3] = 10;
        VekFigCreateFigure(segment, &line);
        VekDlgMessageBox("done\nok");
        return 0;
    }
    case 7:
        return 0;
    case 14:
        throw std::runtime_error("module bug");
    case 21: {
        HoleRecord record{};
        VekHolGetHoleData(1, &record);
        return 0;
    }
    default:
        return 3;
    }
}

int DemoReady() {
    VekMsgPutMessage("pick");
    VekCtlSetExecuteFunc(DemoExecute, "");
    return 0;
}

int DemoPreStart() { return 0; }
void DemoNoOp() {}

int DemoStartup(intptr_t, intptr_t, intptr_t, intptr_t hostArg) {
    ++gStartups;
    return VekCtlRegisterVekLib2(DemoReady, DemoPreStart, DemoNoOp, hostArg) > 0 ? 0 : -1;
}

struct Result {
    int code;
    std::string out;
    std::string err;
};

class SimHarness : public testing::Test {
  protected:
    void SetUp() override {
        gStartups = 0;
        std::string pattern = (fs::temp_directory_path() / "sim-harness-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Write("in.json", R"({"segments": [{"id": 1, "figures": [{"id": 2, "type": 2, "cx": 0, "cy": 0, "r": 3}]}],
                          "holes": [{"id": 1, "segments": [1], "items": [{"code": 401, "diameter": 6}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }

    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Result Run(std::vector<std::string> args, sim::ModuleLoader loader = nullptr) {
        if (!loader) {
            loader = [](const std::string& path, std::string& error) -> sim::StartupFunc {
                if (!path.empty()) {
                    error = "cannot load the module " + path;
                    return nullptr;
                }
                return DemoStartup;
            };
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = sim::RunHarness(args, loader);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        return {code, out, err};
    }

    fs::path dir;
};

TEST_F(SimHarness, ARunPrintsTheHostLinesAndWritesAllOutputs) {
    const Result r = Run({Path("in.json"), "--run", "start; pick all; confirm", "--out", Path("out.json"), "--svg",
                          Path("out.svg"), "--trace", Path("trace.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result: startup -> 0\nprompt: pick\nresult: ready -> 0\nresult: event 7 -> 0\n"
                     "message: done\\nok\nresult: event 0 -> 0\n");
    EXPECT_EQ(r.err, "");
    std::string error;
    const auto out = sim::ParseDrawing(Read("out.json"), error);
    ASSERT_TRUE(out) << error;
    ASSERT_EQ(out->Segments().size(), 2u);
    const sim::Segment& drawn = sim_drawing_fixtures::SegmentAt(*out, 1);
    EXPECT_EQ(drawn.id, 3);
    ASSERT_EQ(drawn.figures.size(), 1u);
    EXPECT_EQ(drawn.figures[0].v[2], 10.0);
    const std::string svg = Read("out.svg");
    EXPECT_NE(svg.find("<g id=\"before\""), std::string::npos) << "the loaded drawing lies under the result";
    const std::string trace = Read("trace.txt");
    EXPECT_NE(trace.find("VekSgmCreateSegment(0, 0) = 3\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("> execute(7)\n"), std::string::npos) << trace;
}

TEST_F(SimHarness, AScriptCanComeFromAFile) {
    Write("script.txt", "start\npick segment 1\nevent 0\n");
    const Result r = Run({Path("in.json"), "--run", "@" + Path("script.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("result: event 0 -> 0"), std::string::npos) << r.out;
}

TEST_F(SimHarness, TheRegistrationResultCanBeOverridden) {
    const Result r = Run({Path("in.json"), "--register-result", "-5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "result: startup -> -1\n");
}

TEST_F(SimHarness, BadArgumentsGiveOneLineAndExitTwoBeforeTheModuleStarts) {
    struct Case {
        std::vector<std::string> args;
        const char* starts;
    };
    const Case cases[] = {
        {{}, "vekhost: no drawing file given"},
        {{"--out"}, "vekhost: --out needs a value"},
        {{"a.json", "b.json"}, "vekhost: one drawing file only (\"a.json\" and \"b.json\")"},
        {{"a.json", "--colour", "1"}, "vekhost: unknown option --colour"},
        {{"a.json", "--run", "start", "--run", "start"}, "vekhost: --run is given twice"},
        {{"a.json", "--register-result", "one"}, "vekhost: --register-result: \"one\" is not an integer"},
        {{"a.json", "--register-result"}, "vekhost: --register-result needs a value"},
        {{Path("in.json"), "--run", "start; jump"}, "vekhost: --run: script command \"jump\": unknown command"},
        {{Path("in.json"), "--run", "@" + Path("none.txt")}, "vekhost: "},
        {{Path("missing.json")}, "vekhost: "},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, sim::kExitBadInput) << r.err;
        EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(gStartups, 0);
}

TEST_F(SimHarness, AMalformedDrawingIsNamedWithItsLineAndField) {
    Write("bad.json", "{\"segments\": [\n  {\"id\": 1, \"layer\": \"x\"}]}");
    const Result r = Run({Path("bad.json"), "--out", Path("out.json")});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err, "vekhost: " + Path("bad.json") + ":2: segments[0].layer: expected an integer\n");
    EXPECT_FALSE(fs::exists(dir / "out.json"));
    EXPECT_EQ(gStartups, 0);
}

// The circle of radius 1e308 once gave a picture of -nan and inf.
TEST_F(SimHarness, ADrawingBeyondTheBoundIsRefusedAndNoPictureIsWritten) {
    Write("huge.json", R"({"segments": [{"id": 1, "figures": [{"id": 2, "type": 2, "cx": 0, "cy": 0, "r": 1e308}]}]})");
    const Result r = Run({Path("huge.json"), "--svg", Path("out.svg")});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err,
              "vekhost: " + Path("huge.json") + ":1: segments[0].figures[0].r: expected a number from -1e12 to 1e12\n");
    EXPECT_FALSE(fs::exists(dir / "out.svg"));
    EXPECT_EQ(gStartups, 0);
}

TEST_F(SimHarness, AModuleThatDoesNotLoadIsExitTwo) {
    const Result r = Run({Path("in.json"), "--module", "Z:\\nowhere\\X.dll"});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err, "vekhost: cannot load the module Z:\\nowhere\\X.dll\n");
}

TEST_F(SimHarness, ACommandThatCannotRunStopsWithExitTwoButStillWritesTheOutputs) {
    const Result r = Run({Path("in.json"), "--run", "event 0", "--out", Path("out.json"), "--trace", Path("t.txt")});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err, "vekhost: --run: script command \"event 0\": no execute function is installed\n");
    EXPECT_TRUE(fs::exists(dir / "out.json"));
    EXPECT_TRUE(fs::exists(dir / "t.txt"));
}

TEST_F(SimHarness, HoleRecordMisuseIsExitThree) {
    const Result r = Run({Path("in.json"), "--run", "start; event 21", "--trace", Path("t.txt")});
    EXPECT_EQ(r.code, sim::kExitMisuse);
    EXPECT_NE(r.out.find("\nerror: the hole record of hole 1 was never freed\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "vekhost: 1 misuse(s) of host records or lists\n");
    EXPECT_NE(Read("t.txt").find("# error: the hole record of hole 1 was never freed"), std::string::npos);
}

TEST_F(SimHarness, AnExceptionOutOfTheModuleIsExitFour) {
    const Result r = Run({Path("in.json"), "--run", "start; event 14; event 0", "--out", Path("out.json")});
    EXPECT_EQ(r.code, sim::kExitCrash);
    EXPECT_NE(r.out.find("error: exception in execute(14)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("event 0"), std::string::npos) << "the script stops at the failure";
    EXPECT_EQ(r.err, "vekhost: the module failed: exception in execute(14)\n");
}

TEST_F(SimHarness, DialogAutomationIsAnErrorInTheNativeBuild) {
    const Result r = Run({Path("in.json"), "--ui", "ok", "--run", "start"});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err, "vekhost: --ui: dialog automation needs the Windows build of the harness\n");
}

TEST_F(SimHarness, AnOutputThatCannotBeWrittenIsExitTwo) {
    const Result r = Run({Path("in.json"), "--out", Path("no/such/folder/out.json")});
    EXPECT_EQ(r.code, sim::kExitBadInput);
    EXPECT_EQ(r.err, "vekhost: " + Path("no/such/folder/out.json") + ": cannot write the drawing\n");
}

TEST_F(SimHarness, HelpPrintsTheUsage) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("usage: vekhost DRAWING.json", 0), 0u) << r.out;
}

} // namespace
