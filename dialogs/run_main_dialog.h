// The seam between the create command and the main dialog. The DLL binds
// the real dialog; native tests bind a scripted outcome.
#pragma once

#include "plugin/delete_mode.h"

#include <optional>

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

struct MainDialogOutcome {
    int modalResult = kDialogCancel;
    std::optional<DeleteMode> deleteMode;

    // Only OK that creates keeps the dialog's values; a delete button saves nothing.
    bool SavesValues() const { return modalResult == kDialogOk && !deleteMode; }
};

// Runs the main dialog modally with the module's resources current. After
// OK with no delete mode the dialog's values are already saved to the
// registry when this returns.
MainDialogOutcome RunMainDialog();
