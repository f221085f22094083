// The three delete modes, numbered as the main dialog's delete buttons number them.
#pragma once

#include <optional>

enum class DeleteMode { All, Bolt, Screw };

// The dialog's mode number as a delete mode; any other number creates.
constexpr std::optional<DeleteMode> DeleteModeOf(int mode) {
    if (mode < 0 || mode > 2) {
        return std::nullopt;
    }
    return static_cast<DeleteMode>(mode);
}
