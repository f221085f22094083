// The seam between the create command and the main dialog. The DLL binds
// the real dialog; native tests bind a scripted outcome.
#pragma once

#include <optional>

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

// The three delete buttons, in the dialog's numbering 0, 1, 2.
enum class DeleteMode { All, Bolt, Screw };

// The dialog's mode number as a delete mode; any other number creates.
constexpr std::optional<DeleteMode> DeleteModeOf(int mode) {
    if (mode < 0 || mode > 2) {
        return std::nullopt;
    }
    return static_cast<DeleteMode>(mode);
}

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
