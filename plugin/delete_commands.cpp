#include "figures/symbol_kind.h"
#include "host/VekLib.h"
#include "plugin/callback_guard.h"
#include "plugin/commands.h"
#include "plugin/delete_pick.h"
#include "plugin/selection_list.h"

#include <iterator>
#include <unordered_set>

namespace {

// In the order of DeleteMode.
constinit const DeletePick kDeletePicks[] = {
    {DeleteAllReady, CompareAll, "All", "삭제 범위선택(도면전체:Ctrl+A)", nullptr},
    {DeleteBoltReady, CompareBolt, "Bolt", "삭제할 육각볼트 범위선택(도면전체:Ctrl+A)", &kHexBolt},
    {DeleteScrewReady, CompareScrew, "Screw", "삭제할 스크류 플러그 범위선택(도면전체:Ctrl+A)", &kScrewPlug},
};
static_assert(std::size(kDeletePicks) == static_cast<size_t>(DeleteMode::Screw) + 1);

// The pick the last ready function armed; DeleteExecute deletes by its tags.
const DeletePick* gActivePick = &kDeletePicks[0];

void DeletePickedSegments(const DeletePick& pick) {
    SelectionList list;
    SelectionEntry entry{};
    // Several entries may name one segment: once it is gone the host owes no
    // answer about it, so later entries of it are skipped unasked.
    std::unordered_set<int32_t> deleted;
    for (bool more = list.First(entry); more; more = list.Next(entry)) {
        if (deleted.count(entry.segment) != 0) {
            continue;
        }
        // Only our own symbols go, whatever else the pick caught.
        if (PickTakesSegment(pick, entry.segment)) {
            ::VekSgmDeleteSegment(entry.segment);
            deleted.insert(entry.segment);
        }
    }
}

} // namespace

const DeletePick& DeletePickOf(DeleteMode mode) { return kDeletePicks[static_cast<int>(mode)]; }

int ArmDeletePick(const DeletePick& pick) noexcept {
    return GuardCallback(0, [&] {
        gActivePick = &pick;
        // The hole pick's entries would otherwise be deleted along with the user's
        // delete pick: a Ctrl+A hole pick catches every drawn symbol too.
        ::VekIddClearSysIdData();
        ::VekEvtSetEventMask(kVekPickEventMask);
        ::VekEvtSetCompareFunction(pick.compare);
        ::VekMsgPutCursorMessage(pick.cursor);
        ::VekMsgPutMessage(pick.prompt);
        ::VekCtlSetExecuteFunc(DeleteExecute, "");
        return 0;
    });
}

int DeleteAllReady() noexcept { return ArmDeletePick(DeletePickOf(DeleteMode::All)); }

int DeleteBoltReady() noexcept { return ArmDeletePick(DeletePickOf(DeleteMode::Bolt)); }

int DeleteScrewReady() noexcept { return ArmDeletePick(DeletePickOf(DeleteMode::Screw)); }

int DeleteExecute(int event) noexcept {
    return GuardCallback(kVekHandled, [event] {
        switch (event) {
        case kVekEventProcess:
            DeletePickedSegments(*gActivePick);
            return kVekHandled;
        case kVekEventConfirm:
            return kVekHandled;
        default:
            return kVekUnhandled;
        }
    });
}
