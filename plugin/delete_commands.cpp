#include "host/VekLib.h"
#include "plugin/commands.h"
#include "plugin/segment_tag.h"
#include "plugin/selection_list.h"

#include <unordered_set>

namespace {

int ArmDeletePick(DeleteMode mode, VekCompareFunc compare, const char* cursor, const char* prompt) {
    SetActiveDeleteMode(mode);
    // The hole pick's entries would otherwise be deleted along with the user's
    // delete pick: a Ctrl+A hole pick catches every drawn symbol too.
    ::VekIddClearSysIdData();
    ::VekEvtSetEventMask(kVekPickEventMask);
    ::VekEvtSetCompareFunction(compare);
    ::VekMsgPutCursorMessage(cursor);
    ::VekMsgPutMessage(prompt);
    ::VekCtlSetExecuteFunc(DeleteExecute, "");
    return 0;
}

void DeletePickedSegments() {
    const DeleteMode mode = ActiveDeleteMode();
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
        if (SegmentCarriesModeTag(entry.segment, mode)) {
            ::VekSgmDeleteSegment(entry.segment);
            deleted.insert(entry.segment);
        }
    }
}

} // namespace

int DeleteAllReady() noexcept {
    try {
        return ArmDeletePick(DeleteMode::All, CompareAll, "All", "삭제 범위선택(도면전체:Ctrl+A)");
    } catch (...) {
        return 0;
    }
}

int DeleteBoltReady() noexcept {
    try {
        return ArmDeletePick(DeleteMode::Bolt, CompareBolt, "Bolt", "삭제할 육각볼트 범위선택(도면전체:Ctrl+A)");
    } catch (...) {
        return 0;
    }
}

int DeleteScrewReady() noexcept {
    try {
        return ArmDeletePick(DeleteMode::Screw, CompareScrew, "Screw",
                             "삭제할 스크류 플러그 범위선택(도면전체:Ctrl+A)");
    } catch (...) {
        return 0;
    }
}

int DeleteExecute(int event) noexcept {
    try {
        switch (event) {
        case kVekEventProcess:
            DeletePickedSegments();
            return kVekHandled;
        case kVekEventConfirm:
            return kVekHandled;
        default:
            return kVekUnhandled;
        }
    } catch (...) {
        return kVekHandled;
    }
}
