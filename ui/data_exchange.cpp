/*
 * Moves values between dialog controls and members, with mSaving choosing the direction.
 */
#include "ui/data_exchange.h"

void DataExchange::Check(int id, int& value) const noexcept {
    if (mSaving) {
        value = ::IsDlgButtonChecked(mDialog, id) == BST_CHECKED ? 1 : 0;
    } else {
        ::CheckDlgButton(mDialog, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DataExchange::Text(int id, std::string& value) const {
    HWND control = ::GetDlgItem(mDialog, id);
    if (!mSaving) {
        ::SetWindowTextA(control, value.c_str());
        return;
    }
    const int length = ::GetWindowTextLengthA(control);
    // The extra byte is for the terminator that GetWindowTextA writes; an empty control gives a
    // buffer of 1.
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = ::GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    // The reported length can exceed the real one, so the count copied sets the size and drops the
    // terminator.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    value = std::move(text);
}

void DataExchange::Control(int id, CWnd& control) const noexcept {
    if (control.GetSafeHwnd() == nullptr) {
        control.SubclassDlgItem(id, mDialog);
    }
}
