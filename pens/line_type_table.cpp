/*
 * Resolves a line type name to its host number or its pattern bitmap. The host number is stored in
 * the row, while the bitmap is computed from the row's position.
 */
#include "pens/row_table.h"
#include "res/resource.h"

#include <iterator>

namespace {

constexpr LineTypeRow kDefaultLineTypeRow{"LINETYPE01", 0};

// Table order is the picker's grid order; the host numbers do not follow it.
constexpr LineTypeRow kLineTypeRows[] = {
    {"LINETYPE01", 0}, {"LINETYPE02", 4}, {"LINETYPE03", 5}, {"LINETYPE04", 6}, {"LINETYPE05", 1},
    {"LINETYPE06", 2}, {"LINETYPE07", 3}, {"LINETYPE08", 7}, {"LINETYPE09", 8}, {"LINETYPE10", 9},
};

// LineTypeBitmapOf counts on from IDB_LTYPE01, so there must be one bitmap id per row.
static_assert(IDB_LTYPE10 - IDB_LTYPE01 + 1 == std::ssize(kLineTypeRows));

} // namespace

constinit const LineTypeTable kLineTypeTable = MakeRowTable<LineTypeTable>(kDefaultLineTypeRow, kLineTypeRows);

int LineTypeTable::IndexOf(std::string_view name) { return IndexIn(kLineTypeTable, name); }

const LineTypeRow& LineTypeTable::RowAt(int index) { return RowIn(kLineTypeTable, index); }

int32_t HostLineTypeOf(std::string_view name) {
    return LineTypeTable::RowAt(LineTypeTable::IndexOf(name)).mHostLineType;
}

// LINETYPE02 has index 2 and gives IDB_LTYPE01 + 1, although its host number is 4.
int LineTypeBitmapOf(std::string_view name) {
    const int index = LineTypeTable::IndexOf(name);
    return index == 0 ? IDB_LTYPE01 : IDB_LTYPE01 + index - 1;
}
