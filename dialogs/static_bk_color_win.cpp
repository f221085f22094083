#include "dialogs/static_bk_color.h"
#include "pens/pens.h"
#include "ui/dc_guards.h"

bool StaticBkColor::OnPaint() {
    PaintDc dc(GetSafeHwnd());
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    uint32_t color = 0; // an id the picker has not paints black
    SwatchColorOf(GetDlgCtrlID(), color);
    FillSolidRect(dc.get(), client, color);
    return true;
}
