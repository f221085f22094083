// The seam between the create command and the main dialog. The DLL binds
// the real dialog; native tests bind a scripted outcome.
#pragma once

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

// The dialog's delete buttons by number (its mDeleteMode): all, bolts, plugs.
constexpr int kNoDeleteButton = -1;
constexpr int kDeleteAllButton = 0;
constexpr int kDeleteButtons = 3;

struct MainDialogOutcome {
    int modalResult = kDialogCancel;
    int deleteMode = kNoDeleteButton;

    // Only OK that creates keeps the dialog's values; a delete button saves nothing.
    bool SavesValues() const { return modalResult == kDialogOk && (deleteMode < 0 || deleteMode >= kDeleteButtons); }
};

// Runs the main dialog modally with the module's resources current. After
// OK with no delete mode the dialog's values are already saved to the
// registry when this returns.
MainDialogOutcome RunMainDialog();
