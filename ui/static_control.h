// A static control whose painting is ours once it is subclassed.
#pragma once

#include "ui/wnd.h"

class CStatic : public CWnd {
  protected:
    LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Without an override the control paints itself.
    virtual bool OnPaint() { return false; }
};
