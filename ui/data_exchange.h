// One exchange routine for both directions: each helper loads the control
// from the member or saves the control into it, as the exchange says.
#pragma once

#include "ui/wnd.h"

#include <string>
#include <windows.h>

class DataExchange {
  public:
    DataExchange(HWND dialog, bool saving) noexcept : mDialog(dialog), mSaving(saving) {}

    bool saving() const noexcept { return mSaving; }
    // A saving exchange that refuses what the controls hold: the members keep
    // what they had from there on and UpdateData answers false.
    void Fail() noexcept { mFailed = true; }
    bool failed() const noexcept { return mFailed; }

    // A check box as 0 or 1.
    void Check(int id, int& value) const noexcept;
    // A window text in the system's multibyte code page, taken as typed.
    void Text(int id, std::string& value) const;
    // Attaches the object to its control the first time, in either direction.
    void Control(int id, CWnd& control) const noexcept;

  private:
    HWND mDialog;
    bool mSaving;
    bool mFailed = false;
};
