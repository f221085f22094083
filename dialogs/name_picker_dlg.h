// What the colour and line-type pickers share: the current and previous
// selection by name, the two selection frames, the clicks and the keyboard.
#pragma once

#include "ui/dialog.h"

#include <string>
#include <string_view>
#include <windows.h>

using NameToControlId = int (*)(std::string_view name);
// Null for a control that is none of the picker's.
using ControlIdToName = const char* (*)(int controlId);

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
    NamePickerDlg(int templateId, CWnd* parent, std::string initialName, NameToControlId idOf, ControlIdToName nameOf);
    bool OnPaint() override;
    // A click on one of the picker's controls selects its name; a double-click
    // also ends the dialog with OK, even when the name was selected already.
    bool OnCommand(int id, int code) override;

  private:
    void OnNameClicked(std::string_view name);
    void OnNameDblClk(std::string_view name);

    NameToControlId mIdOf;
    ControlIdToName mNameOf;
};
