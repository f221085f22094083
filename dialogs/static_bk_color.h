// A swatch of the colour picker: its colour follows from its control id.
#pragma once

#include "ui/keyboard_static.h"

class StaticBkColor : public KeyboardStatic {
  protected:
    bool OnPaint() override;
};
