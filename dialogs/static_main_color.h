// A swatch of the main dialog: paints itself in the display colour of its colour name.
#pragma once

#include "ui/static_control.h"

#include <string>

class StaticMainColor : public CStatic {
  public:
    std::string mColorName;

  protected:
    bool OnPaint() override;
};
