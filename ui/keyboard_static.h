// A static that notifies clicks and is a tab stop, made usable from the
// keyboard: the standard focus rectangle while it has the focus, and Space
// sends the parent the same click notification as the mouse does.
#pragma once

#include "ui/static_control.h"

class KeyboardStatic : public CStatic {
  protected:
    LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
