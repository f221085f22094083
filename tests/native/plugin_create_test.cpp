/*
 * Drives the create command from start to finish against a simulated host, a registry in memory, a
 * scripted dialog and temporary master files. CreateReady loads the settings and arms the hole
 * pick. The confirm event then runs the dialog and, after OK, saves and reloads the settings; the
 * process event reads the master files, walks the selection, draws each hole once and shows a
 * summary. A dialog that ends without OK makes the next process event do nothing. Tests judge by
 * the messages, the trace of host calls, the registry and the segments added to the drawing.
 */
#include "dialogs/scripted_dialog.h"
#include "master/master.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "settings/settings.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

// The same text as Summary(0, 0), written out so that the zero cases do not depend on that helper.
const std::string kSummaryZero = "-.육각볼트 작성수량 : 0\n-.스크류 플러스 작성수량 : 0";
const std::string kBoltFileError = "Vortane1.txt 파일에 오류가 발생하였습니다.";
const std::string kPlugFileError = "Vortane2.txt 파일에 오류가 발생하였습니다.";

std::string Summary(int bolts, int plugs) {
    return "-.육각볼트 작성수량 : " + std::to_string(bolts) + "\n-.스크류 플러스 작성수량 : " + std::to_string(plugs);
}

// Hole 1: segments 1 (circle at 0,0) and 4 (two lines), a bolt item and a plug item.
// Hole 2: segment 2 (circle at 50,0), one bolt item. Hole 3 cannot be read.
// Segment 9 belongs to no hole.
constexpr std::string_view kDrawing = R"({"segments":[
 {"id":1,"layer":3,"figures":[{"id":10,"type":2,"cx":0,"cy":0,"r":5}]},
 {"id":2,"layer":3,"figures":[{"id":20,"type":2,"cx":50,"cy":0,"r":6}]},
 {"id":3,"layer":3,"figures":[{"id":30,"type":2,"cx":90,"cy":0,"r":6}]},
 {"id":4,"layer":3,"figures":[{"id":40,"type":1,"x1":-5,"y1":0,"x2":5,"y2":0},
                              {"id":41,"type":1,"x1":0,"y1":-5,"x2":0,"y2":5}]},
 {"id":9,"layer":3,"figures":[{"id":90,"type":1,"x1":100,"y1":100,"x2":110,"y2":110}]}],
 "holes":[
 {"id":1,"status":0,"segments":[1,4],"items":[{"code":401,"diameter":10},{"code":460,"diameter":10}]},
 {"id":2,"status":0,"segments":[2],"items":[{"code":420,"diameter":12}]},
 {"id":3,"status":0,"segments":[3],"items":[{"code":420,"diameter":12}],"fault":"read"}]})";

// Sets up the simulated surroundings for each test and takes them down again. Host, BaseFolder and
// PlugInSettings are shared by the whole process, so whatever a test changes there must be put
// back.
class CreateCommandTest : public testing::Test {
  protected:
    sim::Host host;
    MemoryRegistry registry;
    // Must follow registry, which it refers to: members are built in the order of their
    // declaration and destroyed in reverse.
    RegistryBackendGuard registryGuard{registry};
    fs::path base;
    std::vector<std::string> messages;
    // Initialised together with the fixture and so before SetUp changes BaseFolder; savedSettings
    // works the same way.
    std::string savedBase = BaseFolder;
    PlugInSettingsRecord savedSettings = PlugInSettings;

    void SetUp() override {
        // The counter separates the tests of one process and the process id separates parallel
        // runs, so no two share a folder.
        static int serial = 0;
        base = fs::temp_directory_path() /
               ("vortane-create-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(base);
        BaseFolder = base.string();
        // The rows cover the diameters used in kDrawing, 10 and 12 for the bolts and 10 for the
        // plug. BaseFolder must already be set, since the file paths are built from it.
        WriteMaster(MasterKind::Bolt, "8\t13\t13\n10\t16\t17\n12\t18\t19\n");
        WriteMaster(MasterKind::ScrewPlug, "8\t12\n10\t14\n");

        sim::SetCurrentHost(&host);
        ClearScriptedDialog();
        // Collects the texts in order of appearance; many tests compare the whole list, so a
        // surplus message fails them too.
        host.onMessageBox = [this](const std::string& text) {
            messages.push_back(text);
            return 1;
        };
        ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, kDrawing));
    }

    // Also checks after each test that the command gave everything back: hole records, selection
    // lists and registry keys. Tests of failing input thereby cover the cleanup on those paths.
    // The checks come first, while the host is still installed.
    void TearDown() override {
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        EXPECT_EQ(host.liveHoleRecords(), 0);
        EXPECT_TRUE(host.openLists.empty());
        EXPECT_EQ(registry.KeysOpen(), 0);
        EXPECT_EQ(registry.BadCloses(), 0);
        ClearScriptedDialog();
        sim::SetCurrentHost(nullptr);
        BaseFolder = savedBase;
        PlugInSettings = savedSettings;
        std::error_code ignored;
        // Takes an error code so that a failed removal does not throw out of the teardown.
        fs::remove_all(base, ignored);
    }

    // The master paths use "\"; natively they name the same files with "/".
    static fs::path NativePath(MasterKind kind) {
        std::string path = MasterFilePath(kind);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    // Replaces the whole file when it exists, which lets a test change a master file between two
    // passes.
    void WriteMaster(MasterKind kind, std::string_view content) {
        const fs::path path = NativePath(kind);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Adds an element to the host's selection as a pick would. Both numbers are ids from kDrawing,
    // and the element must belong to the segment.
    void Pick(int segment, int element) {
        SelectionEntry entry{};
        entry.segment = segment;
        entry.second = element;
        host.selection.push_back(entry);
    }

    // The text for an absent value keeps it apart from one that is stored but empty.
    std::string Setting(std::string_view name) const { return registry.TextOf(kKey, name).value_or("<missing>"); }

    // Counts the trace lines that contain the name anywhere, so a name that is part of a longer
    // one would be counted with it.
    int Calls(std::string_view name) const {
        return static_cast<int>(std::count_if(host.trace.begin(), host.trace.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos;
        }));
    }

    // Compares with the drawing as it was loaded, so the difference counts new segments as long as
    // none are removed.
    size_t Added() const { return host.drawing.Segments().size() - host.loaded.Segments().size(); }

    // Ready, then the host's confirmation: event 7 and, when it returned 0, event 0.
    int Confirm() {
        // Tests that queue no dialog step still get a full pass from here, so an unscripted dialog
        // counts as OK.
        const int confirmed = CreateExecute(kVekEventConfirm);
        if (confirmed == kVekHandled) {
            EXPECT_EQ(CreateExecute(kVekEventProcess), kVekHandled);
        }
        return confirmed;
    }
};

TEST_F(CreateCommandTest, ReadyLoadsSettingsEmptiesTheSelectionArmsTheHolePickAndPrompts) {
    registry.PutString(kKey, "mLayer1", "555");
    Pick(1, 10);
    // Cleared last, so that the trace compared below holds the calls of CreateReady alone.
    host.trace.clear();
    EXPECT_EQ(CreateReady(), 0);
    // A value found in the registry wins; the other settings take their defaults, which are also
    // stored.
    EXPECT_EQ(PlugInSettings.mLayer1, "555");
    EXPECT_EQ(PlugInSettings.mLayerFrom2, "451");
    EXPECT_EQ(Setting("mLayerTo2"), "499"); // defaults written back
    EXPECT_TRUE(host.selection.empty());
    EXPECT_EQ(host.eventMask, 32);
    EXPECT_TRUE(host.pickArmed);
    EXPECT_EQ(std::vector<int>(host.pickObject.value, host.pickObject.value + 4), (std::vector<int>{16, 65538, 0, 0}));
    EXPECT_EQ(host.execute, &CreateExecute);
    const std::vector<std::string> order{"VekIddClearSysIdData", "VekEvtSetEventMask", "VekEvtSetObject",
                                         "VekMsgPutMessage", "VekCtlSetExecuteFunc"};
    // The equal size rules out further calls, and the loop then checks the order: the old
    // selection goes before the pick is armed, and the execute function comes last.
    ASSERT_EQ(host.trace.size(), order.size()) << testing::PrintToString(host.trace);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_NE(host.trace[i].find(order[i]), std::string::npos) << host.trace[i];
    }
    EXPECT_NE(
        std::find(host.output.begin(), host.output.end(), "prompt: 구멍 범위선택(도면전체:Ctrl+A / 확정:Dialog Open)"),
        host.output.end())
        << testing::PrintToString(host.output);
}

TEST_F(CreateCommandTest, ReadyTwiceReloadsAndReArms) {
    EXPECT_EQ(CreateReady(), 0);
    registry.PutString(kKey, "mLayer2", "12");
    Pick(1, 10);
    EXPECT_EQ(CreateReady(), 0);
    EXPECT_EQ(PlugInSettings.mLayer2, "12");
    EXPECT_TRUE(host.selection.empty());
    EXPECT_EQ(Calls("VekCtlSetExecuteFunc"), 2);
    EXPECT_EQ(host.execute, &CreateExecute);
}

TEST_F(CreateCommandTest, UnhandledEventsChangeNothing) {
    CreateReady();
    host.trace.clear();
    // Leaves out 7 and 0, the confirm and process events.
    for (int event : {5, 1, 2, 3, 8, -1}) {
        EXPECT_EQ(CreateExecute(event), kVekUnhandled) << event;
    }
    EXPECT_TRUE(host.trace.empty()) << testing::PrintToString(host.trace);
    EXPECT_EQ(ScriptedDialogRuns(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CreateCommandTest, OkSavesTheDialogValuesReloadsThemAndDraws) {
    CreateReady();
    // A step gives the result of the dialog and the mode of its delete button, followed by the
    // fields it changes.
    QueueDialogStep({{kDialogOk, kNoDeleteButton}, {{"mLayer1", "777"}, {"mIsCheck2", "0"}}});
    Pick(2, 20);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(Setting("mLayer1"), "777");
    EXPECT_EQ(PlugInSettings.mLayer1, "777");
    EXPECT_EQ(PlugInSettings.mIsCheck2, 0);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 0)});
    // One bolt is drawn as two segments, a hexagon and a head; switching off mIsCheck2 leaves
    // plugs out.
    ASSERT_EQ(Added(), 2u);
    EXPECT_EQ(std::next(host.drawing.Segments().begin(), host.loaded.Segments().size())->layer, 777);
}

TEST_F(CreateCommandTest, OkWithAModeOutsideTheDeleteModesCreates) {
    CreateReady();
    // The delete modes are 0, 1 and 2. With 7 the OK must still save the settings as a normal
    // create does.
    QueueDialogStep({{kDialogOk, 7}, {{"mLayer2", "31"}}});
    EXPECT_EQ(CreateExecute(kVekEventConfirm), kVekHandled);
    EXPECT_EQ(PlugInSettings.mLayer2, "31");
}

class NotOkTest : public CreateCommandTest, public testing::WithParamInterface<int> {};

TEST_P(NotOkTest, SavesNothingAndTheFollowingPassDoesNothing) {
    CreateReady();
    // Differs from both the stored "910" and the dialog's "777", so a save as well as a reload
    // would show.
    PlugInSettings.mLayer1 = "sentinel";
    QueueDialogStep({{GetParam(), kNoDeleteButton}, {{"mLayer1", "777"}}});
    Pick(1, 10);
    // Taken after the pick, so the equal size below means that neither event called the host at
    // all.
    const size_t before = host.trace.size();
    EXPECT_EQ(CreateExecute(kVekEventConfirm), kVekHandled);
    EXPECT_EQ(CreateExecute(kVekEventProcess), kVekHandled);
    EXPECT_EQ(ScriptedDialogRuns(), 1);
    EXPECT_EQ(Setting("mLayer1"), "910");
    EXPECT_EQ(PlugInSettings.mLayer1, "sentinel");
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(host.trace.size(), before) << testing::PrintToString(host.trace);
    EXPECT_EQ(Added(), 0u);

    // The skip is used up: a later pass without a confirmation runs.
    PlugInSettings.mLayer1 = "910";
    EXPECT_EQ(CreateExecute(kVekEventProcess), kVekHandled);
    // The pick made at the start is still selected: hole 1, with one bolt item and one plug item.
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 1)});
}

// Cancel, no result at all, the close box and a master-file button all end the dialog without OK.
INSTANTIATE_TEST_SUITE_P(Outcomes, NotOkTest, testing::Values(kDialogCancel, 0, -1, 12007));

TEST_F(CreateCommandTest, ReadyClearsAPendingSkip) {
    CreateReady();
    QueueDialogStep({{kDialogCancel, kNoDeleteButton}, {}});
    EXPECT_EQ(CreateExecute(kVekEventConfirm), kVekHandled);
    CreateReady();
    EXPECT_EQ(CreateExecute(kVekEventProcess), kVekHandled);
    // Nothing is selected after CreateReady, yet the summary appears. That tells a pass that ran
    // from a skipped one, which shows no message.
    EXPECT_EQ(messages, std::vector<std::string>{kSummaryZero});
}

TEST_F(CreateCommandTest, APassWithoutAConfirmationRuns) {
    CreateReady();
    Pick(2, 20);
    EXPECT_EQ(CreateExecute(kVekEventProcess), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 0)});
}

struct DeleteButton {
    int mode;
    // The ready function that the host must hold once this button has ended the dialog.
    VekReadyFunc ready;
};

// GoogleTest finds this by the type's namespace and uses it to describe the parameter; otherwise
// it would print raw bytes.
void PrintTo(const DeleteButton& c, std::ostream* os) { *os << "mode " << c.mode; }

class DeleteButtonTest : public CreateCommandTest, public testing::WithParamInterface<DeleteButton> {};

TEST_P(DeleteButtonTest, InstallsTheModesReadyFunctionAndSavesNothing) {
    CreateReady();
    PlugInSettings.mLayer1 = "sentinel";
    // The dialog ends with OK here as well, so the mode has to be looked at before anything is
    // saved.
    QueueDialogStep({{kDialogOk, GetParam().mode}, {{"mLayer1", "777"}}});
    // Sends the event directly, because no process event follows when the ready function has been
    // replaced.
    EXPECT_EQ(CreateExecute(kVekEventConfirm), kVekReadyReplaced);
    EXPECT_EQ(host.currentReady, GetParam().ready);
    EXPECT_EQ(Setting("mLayer1"), "910");
    EXPECT_EQ(PlugInSettings.mLayer1, "sentinel");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Added(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeleteButtonTest,
                         testing::Values(DeleteButton{0, DeleteAllReady}, DeleteButton{1, DeleteBoltReady},
                                         DeleteButton{2, DeleteScrewReady}));

TEST_F(CreateCommandTest, AnEmptySelectionReportsZeroAndZero) {
    CreateReady();
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{kSummaryZero});
    // The selection list is opened and closed even when it is empty.
    EXPECT_EQ(Calls("VekIddOpenSelIdData"), 1);
    EXPECT_EQ(Calls("VekIddCloseSelIdData"), 1);
    EXPECT_EQ(Added(), 0u);
}

TEST_F(CreateCommandTest, ThreeElementsOfOneHoleDrawItOnce) {
    CreateReady();
    Pick(1, 10);
    // Segment 4 belongs to hole 1 like segment 1, so the three picks name one hole.
    Pick(4, 40);
    Pick(4, 41);
    host.trace.clear();
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 1)});
    EXPECT_EQ(Calls("VekHolGetHoleId"), 3);
    // The hole is recognised before its data is read. Reading it for each of the three picks would
    // take 3 * 4 = 12 calls.
    EXPECT_EQ(Calls("VekHolGetHoleData"), 4); // centre and items, once per kind
    EXPECT_EQ(Added(), 3u);                   // hexagon, head, plug
}

TEST_F(CreateCommandTest, HolesPickedAlternatelyAreEachDrawnOnce) {
    CreateReady();
    // Picks run 1, 2, 1, 2, 1, 2. Comparing each hole with the one before it alone would draw all
    // six.
    for (int round = 0; round < 3; ++round) {
        Pick(1, 10);
        Pick(2, 20);
    }
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(2, 1)});
    // Three segments for hole 1 (hexagon, head, plug) and two for hole 2.
    EXPECT_EQ(Added(), 5u);
}

TEST_F(CreateCommandTest, AnElementOfNoHoleIsSkippedAndTheNextHoleIsDrawn) {
    CreateReady();
    // Picked first, so a pass that stopped at an element without a hole would miss the bolt of
    // hole 2.
    Pick(9, 90);
    Pick(2, 20);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 0)});
    EXPECT_EQ(Added(), 2u);
}

TEST_F(CreateCommandTest, AnUnreadableHoleCountsNothingAndThePassGoesOn) {
    CreateReady();
    // The drawing marks hole 3 with a read fault. It comes first to show that the failure neither
    // ends the pass nor enters the count.
    Pick(3, 30);
    Pick(1, 10);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(1, 1)});
}

TEST_F(CreateCommandTest, BothSwitchesOffDrawNothing) {
    // Must be stored before CreateReady, which loads the settings.
    registry.PutString(kKey, "mIsCheck1", "0");
    registry.PutString(kKey, "mIsCheck2", "0");
    CreateReady();
    Pick(1, 10);
    Pick(2, 20);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{kSummaryZero});
    EXPECT_EQ(Calls("VekHolGetHoleData"), 0);
    EXPECT_EQ(Added(), 0u);
}

TEST_F(CreateCommandTest, TheSummaryCountsEveryDrawnFigure) {
    CreateReady();
    Pick(9, 90);
    Pick(1, 10);
    Pick(3, 30);
    Pick(2, 20);
    // Hole 1 again through its other segment, after other holes have been handled; it must not be
    // counted twice.
    Pick(4, 41);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{Summary(2, 1)});
    ASSERT_EQ(Added(), 5u);
    int bolts = 0;
    int plugs = 0;
    const auto& segments = host.drawing.Segments();
    // Starts behind the loaded segments, so only drawn figures are counted.
    for (auto at = std::next(segments.begin(), host.loaded.Segments().size()); at != segments.end(); ++at) {
        const sim::Segment& segment = *at;
        EXPECT_EQ(segment.layer, 910);
        // Looks for the key before at(), which throws when it is absent; the comparison adds 1 or
        // 0.
        bolts += segment.attributes.count(8888) != 0 && segment.attributes.at(8888) == "HexBolt1";
        plugs += segment.attributes.count(8889) != 0 && segment.attributes.at(8889) == "HexBolt2";
    }
    // The summary counts two bolts but the drawing holds four bolt segments, as each bolt has two.
    EXPECT_EQ(bolts, 4); // two hexagons, two heads
    EXPECT_EQ(plugs, 1);
}

struct MissingMaster {
    // The two flags say which files stay in place; name becomes part of the test's name.
    const char* name;
    bool bolt;
    bool plug;
    std::string message;
};

void PrintTo(const MissingMaster& c, std::ostream* os) { *os << c.name; }

class MissingMasterTest : public CreateCommandTest, public testing::WithParamInterface<MissingMaster> {};

TEST_P(MissingMasterTest, ShowsItsOwnMessageAndDrawsNothing) {
    if (!GetParam().bolt) {
        fs::remove(NativePath(MasterKind::Bolt));
    }
    if (!GetParam().plug) {
        fs::remove(NativePath(MasterKind::ScrewPlug));
    }
    // SetUp has written both files, so removing one above leaves exactly the state under test.
    CreateReady();
    Pick(1, 10);
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, std::vector<std::string>{GetParam().message});
    // Both files are checked before the selection is opened, so a missing one costs no host calls
    // for holes.
    EXPECT_EQ(Calls("VekIddOpenSelIdData"), 0);
    EXPECT_EQ(Calls("VekHolGetHoleId"), 0);
    EXPECT_EQ(Added(), 0u);
}

// With both files gone only the bolt message appears, as the first failure ends the pass.
INSTANTIATE_TEST_SUITE_P(Files, MissingMasterTest,
                         testing::Values(MissingMaster{"bolt", false, true, kBoltFileError},
                                         MissingMaster{"both", false, false, kBoltFileError},
                                         MissingMaster{"plug", true, false, kPlugFileError}),
                         [](const testing::TestParamInfo<MissingMaster>& info) {
                             // GoogleTest requires these names to be unique and free of spaces and
                             // punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(CreateCommandTest, MasterFilesAreReadAfreshEveryPass) {
    CreateReady();
    Pick(2, 20);
    EXPECT_EQ(Confirm(), kVekHandled);
    // An empty file loads without error but has no row for diameter 12. The second pass therefore
    // ends with a zero summary instead of a file error, which it could not do with rows kept from
    // the first pass.
    WriteMaster(MasterKind::Bolt, "");
    EXPECT_EQ(Confirm(), kVekHandled);
    EXPECT_EQ(messages, (std::vector<std::string>{Summary(1, 0), kSummaryZero}));
}

} // namespace
