// A static that notifies clicks and is a tab stop, made usable from the
// keyboard: the standard focus rectangle while it has the focus (unless the
// dialog's UI state hides focus cues, as after an opening by the mouse),
// and Space sends the parent the same click notification as the mouse does.
#pragma once

#include "ui/static_control.h"

class KeyboardStatic : public CStatic {
  protected:
    LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    bool FocusCueHidden() noexcept;

    // The UI state as WM_UPDATEUISTATE last set it, for a system that keeps none itself.
    bool mHideFocus = false;
};
