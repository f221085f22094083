// A swatch of the colour picker: its colour follows from its control id.
#pragma once

#include "ui/static_control.h"

class StaticBkColor : public CStatic {
  protected:
    bool OnPaint() override;
};
