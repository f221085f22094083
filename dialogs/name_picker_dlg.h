// What the colour and line-type pickers share: the current and previous
// selection by name, the two selection frames and the keyboard.
#pragma once

#include "ui/dialog.h"

#include <string>
#include <string_view>
#include <windows.h>

using NameToControlId = int (*)(std::string_view name);

// A frame in the dialog's face colour around the control of prev (it covers
// the red frame painted there before), then a red one around the control of
// cur; an empty name draws no frame.
void DrawSelectionFrames(HWND dialog, HDC dc, std::string_view prev, std::string_view cur, NameToControlId idOf);

class NamePickerDlg : public CDialog {
  public:
    std::string mCurName;
    std::string mPrevName;

    // Moves the selection to name unless it is the current one (without regard to case).
    void SelectName(std::string_view name);

    // Enter and Space accept, Esc cancels, whichever control has the focus.
    BOOL PreTranslateMessage(MSG& msg) override;

  protected:
    NamePickerDlg(int templateId, CWnd* parent, std::string initialName, NameToControlId idOf);
    bool OnPaint() override;

  private:
    NameToControlId mIdOf;
};
