// Texts that reach past the group box they start in would paint their
// background over its frame line there.
#pragma once

#include <windows.h>

// Narrows each static text of the dialog that starts inside a group box and
// ends past its right frame line, so that it ends inside it. Texts, places
// and fonts stay as they are.
void KeepTextsInsideGroupBoxes(HWND dialog) noexcept;
