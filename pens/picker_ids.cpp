#include "pens/pens.h"
#include "res/resource.h"

// The first control of each picker stands apart; rows 2.. have consecutive ids.
static_assert(IDC_SWATCH16 - IDC_SWATCH02 == 14);
static_assert(IDC_LTYPE10 - IDC_LTYPE02 == 8);

namespace {

// The control of a table row; row 0 (no row) shares the first row's control.
int ControlOfRow(int row, int first, int second) { return row <= 1 ? first : second + row - 2; }

// The table row of a picker's control, 0 for an id the picker has not.
int RowOfControl(int controlId, int first, int second, int last) {
    if (controlId == first) {
        return 1;
    }
    return controlId >= second && controlId <= last ? controlId - second + 2 : 0;
}

} // namespace

int SwatchIdOf(std::string_view name) { return ControlOfRow(ColorTable::IndexOf(name), IDC_SWATCH01, IDC_SWATCH02); }

int LineTypeCtrlIdOf(std::string_view name) {
    return ControlOfRow(LineTypeTable::IndexOf(name), IDC_LTYPE01, IDC_LTYPE02);
}

const char* ColorNameOfSwatch(int controlId) {
    const int row = RowOfControl(controlId, IDC_SWATCH01, IDC_SWATCH02, IDC_SWATCH16);
    return row == 0 ? nullptr : ColorTable::RowAt(row).mName;
}

const char* LineTypeNameOfCtrl(int controlId) {
    const int row = RowOfControl(controlId, IDC_LTYPE01, IDC_LTYPE02, IDC_LTYPE10);
    return row == 0 ? nullptr : LineTypeTable::RowAt(row).mName;
}

bool SwatchColorOf(int controlId, uint32_t& colorRef) {
    const char* name = ColorNameOfSwatch(controlId);
    colorRef = name == nullptr ? 0 : ColorRefOf(name);
    return name != nullptr;
}
