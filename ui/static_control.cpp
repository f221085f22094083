/*
 * Offers WM_PAINT to OnPaint first; whatever that leaves goes to Default.
 */
#include "ui/static_control.h"

LRESULT CStatic::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        if (OnPaint()) {
            return 0;
        }
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}
