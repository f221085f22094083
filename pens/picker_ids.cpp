#include "pens/pens.h"
#include "res/resource.h"

// The first control of each picker stands apart; rows 2.. have consecutive ids.
static_assert(IDC_SWATCH16 - IDC_SWATCH02 == 14);
static_assert(IDC_LTYPE10 - IDC_LTYPE02 == 8);

int SwatchIdOf(std::string_view name) {
    const int index = ColorTable::IndexOf(name);
    return index <= 1 ? IDC_SWATCH01 : IDC_SWATCH02 + index - 2;
}

int LineTypeCtrlIdOf(std::string_view name) {
    const int index = LineTypeTable::IndexOf(name);
    return index <= 1 ? IDC_LTYPE01 : IDC_LTYPE02 + index - 2;
}

bool SwatchColorOf(int controlId, uint32_t& colorRef) {
    int index = 0;
    if (controlId == IDC_SWATCH01) {
        index = 1;
    } else if (controlId >= IDC_SWATCH02 && controlId <= IDC_SWATCH16) {
        index = controlId - IDC_SWATCH02 + 2;
    } else {
        colorRef = 0;
        return false;
    }
    colorRef = ColorRefOf(ColorTable::RowAt(index).mName);
    return true;
}
