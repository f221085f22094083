// A third kind of symbol is one row of the kinds table and its figure
// function: the create command draws and counts it, the delete-all mode
// takes it and a delete mode that names it deletes it alone, with none of
// the commands' code changed. The kind exists only here.
#include "dialogs/scripted_dialog.h"
#include "figures/symbol_kind.h"
#include "master/host_folder_native.h"
#include "master/master.h"
#include "plugin/commands.h"
#include "plugin/delete_pick.h"
#include "settings/registry_memory.h"
#include "settings/settings.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

// The centre mark: a cross as wide as its row's width across flats.
void DrawCross(int segment, Point center, const DimensionRow& row, const LineAttribute& pen) {
    // The row's width of 20 gives a half of 10, so a mark at (0, 0) runs from -10 to 10 on both
    // axes.
    const double half = row.mAcrossFlats * 0.5;
    FigureRecord lines[2] = {{}, {}};
    for (FigureRecord& line : lines) {
        line.type = kVekLine;
    }
    lines[0].v[0] = center.x - half;
    lines[0].v[1] = center.y;
    lines[0].v[2] = center.x + half;
    lines[0].v[3] = center.y;
    lines[1].v[0] = center.x;
    lines[1].v[1] = center.y - half;
    lines[1].v[2] = center.x;
    lines[1].v[3] = center.y + half;
    // The line type calls are given a pointer to this copy, since the pen itself comes in as a
    // const reference.
    LineAttribute linePen = pen;
    // The first line has to be created in the segment before the second, which is inserted by the
    // id of the first. Both then belong to one segment, and so the tag of that segment covers the
    // whole cross.
    const int first = ::VekFigCreateFigure(segment, &lines[0]);
    ::VekFigSetLineType2(first, &linePen);
    ::VekFigSetLineType2(::VekFigInsertFigure(first, &lines[1]), &linePen);
}

// The kind's row below is constexpr and holds this table's address, which is possible only for an
// object of static storage.
DimensionTable gMarkTable;
// The loader is a plain function pointer without a context argument, so the tests steer it and
// count its calls through these globals. SetUp resets both.
bool gMarkTableReadable = true;
int gMarkTableLoads = 0;

bool LoadMarkTable() {
    ++gMarkTableLoads;
    // The table is emptied before it is filled, so a second command in the same test finds one row
    // again and not two.
    gMarkTable = DimensionTable{};
    gMarkTable.rows[gMarkTable.count++] = DimensionRow{1, 8, 0, 20};
    // The row is filled in even when the answer is false, so a caller that ignored the answer
    // would still draw marks and fail the test for the unreadable table.
    return gMarkTableReadable;
}

using R = PlugInSettingsRecord;

// It marks every screw plug item, so it borrows the plugs' options; a kind
// of its own would bring its options to the options table.
constexpr SymbolKind kCentreMark{
    .tagNumber = 8890,
    .tagText = "CentreMark",
    .figureTypes = FigureTypeBit(kVekLine),
    .enabled = &R::mIsCheck2,
    .codeFrom = &R::mLayerFrom2,
    .codeTo = &R::mLayerTo2,
    .layer = &R::mLayer2,
    .color = &R::mColor2,
    .lineType = &R::mLType2,
    .table = &gMarkTable,
    .loadTable = LoadMarkTable,
    .tableError = "CentreMark table cannot be read.",
    .summaryLabel = "-.centre marks : ",
    .figure = DrawCross,
    .head = nullptr,
};

// The order matters: tables are read, symbols drawn and summary lines written in this order, which
// is why the mark's segment comes last and its table is not read once an earlier one has failed.
const SymbolKind* const kThreeKinds[] = {&kHexBolt, &kScrewPlug, &kCentreMark};

// Declared ahead because the pick record holds pointers to these two functions, while their bodies
// refer back to the record. The callbacks get no context argument, so a delete mode needs its own
// pair that names its record.
int DeleteMarksReady() noexcept;
int CompareMarks(int element) noexcept;
const DeletePick kDeleteMarks{DeleteMarksReady, CompareMarks, "Marks", "Pick the centre marks to delete", &kCentreMark};
int DeleteMarksReady() noexcept { return ArmDeletePick(kDeleteMarks); }
int CompareMarks(int element) noexcept { return AcceptForPick(kDeleteMarks, element); }

// One hole at (0, 0) with a bolt item and a plug item, and a line of no hole.
constexpr std::string_view kDrawing = R"({"segments":[
 {"id":1,"layer":3,"figures":[{"id":10,"type":2,"cx":0,"cy":0,"r":5}]},
 {"id":2,"layer":3,"figures":[{"id":20,"type":1,"x1":30,"y1":0,"x2":40,"y2":0}]}],
 "holes":[{"id":1,"status":0,"segments":[1],"items":[{"code":401,"diameter":10},{"code":460,"diameter":10}]}]})";

class ThirdKindTest : public testing::Test {
  protected:
    sim::Host host;
    MemoryRegistry registry;
    // The members are built in this order and destroyed in reverse, so the guard goes before the
    // registry it refers to. The saved base folder and settings below are also taken here, before
    // SetUp or a command can change the globals.
    RegistryBackendGuard registryGuard{registry};
    SymbolKindsGuard kinds{kThreeKinds};
    fs::path base;
    std::string savedBase = BaseFolder;
    PlugInSettingsRecord savedSettings = PlugInSettings;

    void SetUp() override {
        // The process id and this counter together give each test its own folder, even when
        // several test processes run at once.
        static int serial = 0;
        base = fs::temp_directory_path() /
               ("vortane-third-kind-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(base / "vek_ap");
        // Binary mode writes the line ends exactly as spelled here on any platform.
        std::ofstream(base / "vek_ap" / "Vortane1.txt", std::ios::binary) << "8\t13\t13\n10\t16\t17\n";
        std::ofstream(base / "vek_ap" / "Vortane2.txt", std::ios::binary) << "8\t12\n10\t14\n";
        // Has to be set before the module is loaded, because Startup derives the base folder from
        // it. Dropping \bin\vekhost.exe leaves the folder that holds vek_ap.
        SetHostExecutablePath(base.string() + "\\bin\\vekhost.exe");
        gMarkTableReadable = true;
        gMarkTableLoads = 0;
        ClearScriptedDialog();
        // The host must be current before LoadModule, since Startup registers its callbacks with
        // the current host.
        sim::SetCurrentHost(&host);
        ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, kDrawing));
        ASSERT_EQ(host.LoadModule(Startup), 0);
    }

    void TearDown() override {
        // These checks run after each test of the fixture, so any script that breaks the host
        // contract, keeps a hole record or leaves a list open fails here, even if its own
        // expectations hold.
        EXPECT_TRUE(host.violations.empty()) << testing::PrintToString(host.violations);
        EXPECT_EQ(host.moduleFailure, "");
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        EXPECT_EQ(host.liveHoleRecords(), 0);
        EXPECT_TRUE(host.openLists.empty());
        ClearScriptedDialog();
        sim::SetCurrentHost(nullptr);
        SetHostExecutablePath("");
        // The commands change both globals, so the values saved at construction are put back for
        // the tests that follow.
        BaseFolder = savedBase;
        PlugInSettings = savedSettings;
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    void Run(std::string_view script) {
        std::string error;
        // A failed assertion here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(host.RunScript(std::string(script), error)) << error;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string& line : host.output) {
            // rfind with position 0 asks whether the line starts with the prefix. The prefix is 9
            // characters long, so "message: abc" gives "abc".
            if (line.rfind("message: ", 0) == 0) {
                messages.push_back(line.substr(9));
            }
        }
        return messages;
    }

    // The tag of every segment the module added, in drawing order.
    std::vector<int> AddedTags() const {
        std::vector<int> tags;
        for (const sim::Segment& segment : host.drawing.Segments()) {
            // A segment counts as added when its id is not in the drawing as it was loaded.
            if (host.loaded.FindSegment(segment.id) == nullptr) {
                // A segment without a tag is listed as 0 and not skipped, so an untagged one shows
                // up as a mismatch.
                tags.push_back(segment.attributes.empty() ? 0 : segment.attributes.begin()->first);
            }
        }
        return tags;
    }

    std::vector<int> SurvivingOriginals() const {
        std::vector<int> ids;
        // Walks the drawing as loaded, so the ids come out in their original order whatever was
        // added later.
        for (const sim::Segment& segment : host.loaded.Segments()) {
            if (host.drawing.FindSegment(segment.id) != nullptr) {
                ids.push_back(segment.id);
            }
        }
        return ids;
    }
};

TEST_F(ThirdKindTest, TheCreateCommandDrawsAndCountsItAfterTheShippedKinds) {
    Run("start; pick all; confirm");
    EXPECT_EQ(gMarkTableLoads, 1);
    // Bolt hexagon and head, plug hexagon, then the mark on the plug item.
    EXPECT_EQ(AddedTags(), (std::vector<int>{8888, 8888, 8889, 8890}));
    const sim::Segment& mark = host.drawing.Segments().back();
    EXPECT_EQ(mark.attributes, (std::map<int, std::string>{{8890, "CentreMark"}}));
    // Nothing is stored in the registry, so the defaults apply: layer 910 and, further down,
    // colour 1 come from the plugs' options that the kind borrows.
    EXPECT_EQ(mark.layer, 910);
    ASSERT_EQ(mark.figures.size(), 2u);
    EXPECT_DOUBLE_EQ(mark.figures[0].v[0], -10);
    EXPECT_DOUBLE_EQ(mark.figures[0].v[2], 10);
    EXPECT_DOUBLE_EQ(mark.figures[1].v[1], -10);
    EXPECT_DOUBLE_EQ(mark.figures[1].v[3], 10);
    EXPECT_EQ(mark.figures[0].color, 1);
    // In the host's output the parts of the summary are separated by the two characters backslash
    // and n, hence the doubled backslash.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "-.육각볼트 작성수량 : 1\\n-.스크류 플러스 작성수량 : 1\\n-.centre marks : 1"}));
}

TEST_F(ThirdKindTest, ItsSwitchOffDrawsNoneAndItsLineCountsZero) {
    // The mark shares its switch with the plugs, so this one option turns off both: only the two
    // bolt segments are left, and the summary still lists both kinds with 0.
    QueueDialogStep({{kDialogOk, kNoDeleteButton}, {{"mIsCheck2", "0"}}});
    Run("start; pick all; confirm");
    EXPECT_EQ(AddedTags(), (std::vector<int>{8888, 8888}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "-.육각볼트 작성수량 : 1\\n-.스크류 플러스 작성수량 : 0\\n-.centre marks : 0"}));
}

TEST_F(ThirdKindTest, ItsUnreadableTableStopsThePassWithItsMessage) {
    gMarkTableReadable = false;
    Run("start; pick all; confirm");
    EXPECT_EQ(gMarkTableLoads, 1);
    // Not even the bolts are drawn, although their own table could be read: all tables have to
    // load before the first symbol is placed.
    EXPECT_TRUE(AddedTags().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"CentreMark table cannot be read."}));
}

TEST_F(ThirdKindTest, ItsTableIsNotReadWhenAnEarlierKindsTableFails) {
    // The plugs come before the mark in the kinds array, so their missing file ends the loading
    // before the mark's loader is called.
    fs::remove(base / "vek_ap" / "Vortane2.txt");
    Run("start; pick all; confirm");
    EXPECT_EQ(gMarkTableLoads, 0);
    EXPECT_TRUE(AddedTags().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Vortane2.txt 파일에 오류가 발생하였습니다."}));
}

TEST_F(ThirdKindTest, TheDeleteAllButtonTakesItWithTheShippedKinds) {
    Run("start; pick all; confirm");
    // Makes sure that there is something to delete; otherwise the empty result below would prove
    // nothing.
    ASSERT_EQ(AddedTags().size(), 4u);
    QueueDialogStep({{kDialogOk, kDeleteAllButton}, {}});
    Run("start; pick all; confirm; pick all; event 0");
    EXPECT_TRUE(AddedTags().empty());
    // Segment 2 is a plain line without a tag. It survives, so being a line, as the marks are, is
    // not enough to be deleted.
    EXPECT_EQ(SurvivingOriginals(), (std::vector<int>{1, 2}));
}

TEST_F(ThirdKindTest, AModeThatNamesItDeletesItAlone) {
    Run("start; pick all; confirm");
    // The mark was drawn last and the plug's hexagon just before it, so these are the last two
    // segments. The ids are figure ids, which is what the compare callbacks take.
    const int markLine = host.drawing.Segments().back().figures[0].id;
    const int plugLine = std::prev(host.drawing.Segments().end(), 2)->figures[0].id;
    // 1 accepts the element for the pick and 0 refuses it.
    EXPECT_EQ(CompareMarks(markLine), 1);
    EXPECT_EQ(CompareMarks(plugLine), 0);
    EXPECT_EQ(CompareScrew(markLine), 0) << "the shipped modes keep to their kinds";

    ::VekCtlSetReadyFunc(DeleteMarksReady, "");
    // The start now runs the ready function set above and not the create command, so the script
    // has no dialog step to confirm.
    Run("start; pick all; event 0");
    EXPECT_EQ(AddedTags(), (std::vector<int>{8888, 8888, 8889}));
    EXPECT_EQ(SurvivingOriginals(), (std::vector<int>{1, 2}));
    // The search starts and ends at position 0, so the last output line has to begin with this
    // text.
    EXPECT_EQ(host.output.back().rfind("result: event 0", 0), 0u) << host.output.back();
}

} // namespace
