#include "host/VekLib.h"
#include "plugin/commands.h"
#include "plugin/segment_tag.h"
#include "plugin/selection_list.h"

namespace {

int ArmDeletePick(DeleteMode mode, VekCompareFunc compare, const char* cursor, const char* prompt) {
    SetActiveDeleteMode(mode);
    ::VekEvtSetEventMask(32);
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
    for (bool more = list.First(entry); more; more = list.Next(entry)) {
        // The list may still hold the hole pick's entries: only our own symbols go.
        if (SegmentCarriesModeTag(entry.segment, mode)) {
            ::VekSgmDeleteSegment(entry.segment);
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
