// A swatch of the main dialog: paints itself in the display colour of its colour name.
#pragma once

#include "ui/keyboard_static.h"

#include <string>

class StaticMainColor : public KeyboardStatic {
  public:
    std::string mColorName;

  protected:
    bool OnPaint() override;
};
