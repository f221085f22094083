#include "dialogs/run_main_dialog.h"
#include "figures/figures.h"
#include "host/VekLib.h"
#include "master/master.h"
#include "plugin/commands.h"
#include "plugin/handled_holes.h"
#include "plugin/pending_pass.h"
#include "plugin/selection_list.h"
#include "settings/settings.h"

#include <cstdio>

namespace {

int RunConfirmation() {
    // Until the dialog has ended in OK, the pass that follows must not run,
    // also when the dialog could not be shown at all.
    SetPendingPass(PendingPass::Skip);
    const MainDialogOutcome outcome = RunMainDialog();
    if (outcome.modalResult != kDialogOk) {
        return kVekHandled;
    }
    if (!outcome.deleteMode) {
        // The dialog has saved its values; bring them into the record.
        LoadPlugInSettings();
        SetPendingPass(PendingPass::Run);
        return kVekHandled;
    }
    switch (*outcome.deleteMode) {
    case DeleteMode::All:
        ::VekCtlSetReadyFunc(DeleteAllReady, "");
        break;
    case DeleteMode::Bolt:
        ::VekCtlSetReadyFunc(DeleteBoltReady, "");
        break;
    case DeleteMode::Screw:
        ::VekCtlSetReadyFunc(DeleteScrewReady, "");
        break;
    }
    return kVekReadyReplaced;
}

int RunCreationPass() {
    if (!LoadBoltTable()) {
        ::VekDlgMessageBox("Vortane1.txt 파일에 오류가 발생하였습니다.");
        return kVekHandled;
    }
    if (!LoadScrewPlugTable()) {
        ::VekDlgMessageBox("Vortane2.txt 파일에 오류가 발생하였습니다.");
        return kVekHandled;
    }

    int32_t boltCount = 0;
    int32_t plugCount = 0;
    HandledHoles handledHoles;
    FigurePass pass = MakeFigurePass(PlugInSettings, BoltTable, ScrewPlugTable);
    {
        SelectionList list;
        SelectionEntry entry{};
        for (bool more = list.First(entry); more; more = list.Next(entry)) {
            ElementRef element{entry.second, entry.segment};
            const int hole = ::VekHolGetHoleId(&element);
            if (hole == kVekNoHole || !handledHoles.Insert(hole)) {
                continue;
            }
            if (PlugInSettings.mIsCheck1 != 0) {
                DrawBoltFigure(hole, boltCount, pass);
            }
            if (PlugInSettings.mIsCheck2 != 0) {
                DrawScrewPlugFigure(hole, plugCount, pass);
            }
        }
    }

    char summary[160];
    std::snprintf(summary, sizeof summary, "-.육각볼트 작성수량 : %d\n-.스크류 플러스 작성수량 : %d", boltCount,
                  plugCount);
    ::VekDlgMessageBox(summary);
    return kVekHandled;
}

} // namespace

int CreateExecute(int event) noexcept {
    try {
        switch (event) {
        case kVekEventConfirm:
            return RunConfirmation();
        case kVekEventProcess:
            if (TakePendingPass() == PendingPass::Skip) {
                return kVekHandled;
            }
            return RunCreationPass();
        default:
            return kVekUnhandled;
        }
    } catch (...) {
        return kVekHandled;
    }
}
