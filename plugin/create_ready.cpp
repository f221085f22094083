/*
 * Starts the create command by arming the hole pick, whose later events go to CreateExecute.
 */
#include "host/VekLib.h"
#include "plugin/callback_guard.h"
#include "plugin/commands.h"
#include "plugin/pending_pass.h"
#include "settings/settings.h"

int CreateReady() noexcept {
    return GuardCallback(0, [] {
        // A Skip left over from an earlier dialog would make the next creation pass do nothing.
        SetPendingPass(PendingPass::Run);
        LoadPlugInSettings();
        ::VekIddClearSysIdData();
        ::VekEvtSetEventMask(kVekPickEventMask);
        PickObject holes = kVekHolePick;
        ::VekEvtSetObject(&holes);
        ::VekMsgPutMessage("구멍 범위선택(도면전체:Ctrl+A / 확정:Dialog Open)");
        ::VekCtlSetExecuteFunc(CreateExecute, "");
        return 0;
    });
}
