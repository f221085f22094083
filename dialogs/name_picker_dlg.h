// What the colour and line-type pickers share: the current and previous
// selection by name, the two selection frames, the clicks and the keyboard.
#pragma once

#include "ui/dialog.h"

#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

using NameToControlId = int (*)(std::string_view name);
// Null for a control that is none of the picker's.
using ControlIdToName = const char* (*)(int controlId);

// A frame in the dialog's face colour around the control of prev (it covers
// the red frame painted there before), then a red one around the control of
// cur; an empty name draws no frame. Offsets and pen widths follow the DPI.
void DrawSelectionFrames(HWND dialog, HDC dc, std::string_view prev, std::string_view cur, NameToControlId idOf);

// How the arrow keys go left and right: within a row of the grid, or on
// through the list from the end of one row to the next.
enum class ArrowsAcross { WithinRow, ThroughList };

class NamePickerDlg : public CDialog {
  public:
    std::string mCurName;
    std::string mPrevName;

    // Moves the selection to name unless it is the current one (without regard to case).
    void SelectName(std::string_view name);

    // Enter and Space accept, Esc cancels, whichever control has the focus.
    // The arrow keys, Home and End move the selection and the focus together.
    // The press that ends the double-click which opened the picker is
    // dropped: it was meant for the control below it.
    BOOL PreTranslateMessage(MSG& msg) override;

  protected:
    NamePickerDlg(int templateId, CWnd* parent, std::string initialName, NameToControlId idOf, ControlIdToName nameOf,
                  ArrowsAcross across);
    // The focus on the selected control.
    BOOL OnInitDialog() override;
    bool OnPaint() override;
    // A click on one of the picker's controls selects its name; a double-click
    // also ends the dialog with OK, even when the name was selected already.
    bool OnCommand(int id, int code) override;

  private:
    void OnNameClicked(std::string_view name);
    void OnNameDblClk(std::string_view name);
    bool OnNavigationKey(UINT key);
    bool IsOpeningDoubleClick(const MSG& msg);
    // The picker's controls in the order of its table.
    std::vector<HWND> Items() const;

    NameToControlId mIdOf;
    ControlIdToName mNameOf;
    ArrowsAcross mAcross;
    // The press that opened the picker (message 0: none that could still be a double-click's first half).
    MSG mOpeningPress{};
};
