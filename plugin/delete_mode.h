// The three delete modes, numbered as the main dialog's delete buttons number them.
#pragma once

#include "dialogs/run_main_dialog.h"

#include <optional>

enum class DeleteMode { All = kDeleteAllButton, Bolt, Screw };
static_assert(static_cast<int>(DeleteMode::Screw) + 1 == kDeleteButtons);

// The delete button that ended the dialog as a delete mode; any other number creates.
constexpr std::optional<DeleteMode> DeleteModeOf(int button) {
    if (button < 0 || button >= kDeleteButtons) {
        return std::nullopt;
    }
    return static_cast<DeleteMode>(button);
}
