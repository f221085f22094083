/*
 * Runs the real dialog and saves its values while the dialog object and the resource guard still
 * exist.
 */
#include "dialogs/run_main_dialog.h"
#include "dialogs/vortane_dlg.h"
#include "ui/module_state.h"

MainDialogOutcome RunMainDialog() {
    ModuleResourceGuard resources;
    VortaneDlg dialog;
    const MainDialogOutcome outcome{static_cast<int>(dialog.DoModal()), dialog.mDeleteMode};
    if (outcome.SavesValues()) {
        dialog.SaveSettings();
    }
    return outcome;
}
