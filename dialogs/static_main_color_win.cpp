/*
 * Fills a main dialog swatch with the colour that its mColorName stands for.
 */
#include "dialogs/static_main_color.h"
#include "pens/pens.h"
#include "ui/dc_guards.h"

bool StaticMainColor::OnPaint() {
    PaintDc dc(GetSafeHwnd());
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    FillSolidRect(dc.get(), client, ColorRefOf(mColorName));
    return true;
}
