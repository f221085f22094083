// The seam between the create command and the main dialog. The DLL binds
// the real dialog; native tests bind a scripted outcome.
#pragma once

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

struct MainDialogOutcome {
    int modalResult = kDialogCancel;
    int deleteMode = -1;
};

// Runs the main dialog modally with the module's resources current. After
// OK with no delete mode the dialog's values are already saved to the
// registry when this returns.
MainDialogOutcome RunMainDialog();
