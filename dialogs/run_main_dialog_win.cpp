#include "dialogs/run_main_dialog.h"
#include "dialogs/vortane_dlg.h"
#include "ui/module_state.h"

MainDialogOutcome RunMainDialog() {
    ModuleResourceGuard resources;
    VortaneDlg dialog;
    const INT_PTR result = dialog.DoModal();
    MainDialogOutcome outcome;
    outcome.modalResult = static_cast<int>(result);
    outcome.deleteMode = dialog.mDeleteMode;
    const bool deletes = dialog.mDeleteMode >= 0 && dialog.mDeleteMode <= 2;
    if (result == IDOK && !deletes) {
        dialog.SaveSettings();
    }
    return outcome;
}
