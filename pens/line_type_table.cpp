#include "pens/pens.h"
#include "res/resource.h"

namespace {

constexpr LineTypeRow kDefaultLineTypeRow{"LINETYPE01", 0};

// Table order is the picker's grid order; the host numbers do not follow it.
constexpr LineTypeRow kLineTypeRows[] = {
    {"LINETYPE01", 0}, {"LINETYPE02", 4}, {"LINETYPE03", 5}, {"LINETYPE04", 6}, {"LINETYPE05", 1},
    {"LINETYPE06", 2}, {"LINETYPE07", 3}, {"LINETYPE08", 7}, {"LINETYPE09", 8}, {"LINETYPE10", 9},
};

constexpr int kLineTypeCount = static_cast<int>(sizeof(kLineTypeRows) / sizeof(kLineTypeRows[0]));
static_assert(kLineTypeCount < LineTypeTable::kSlots);
static_assert(IDB_LTYPE10 - IDB_LTYPE01 + 1 == kLineTypeCount);

// Built and searched as the colour table is; each table is its own constant.
constexpr LineTypeTable MakeLineTypeTable() {
    LineTypeTable table{};
    table.count = kLineTypeCount;
    for (auto& row : table.rows) {
        row = kDefaultLineTypeRow;
    }
    for (int i = 0; i < kLineTypeCount; ++i) {
        table.rows[i + 1] = kLineTypeRows[i];
    }
    return table;
}

} // namespace

constinit const LineTypeTable kLineTypeTable = MakeLineTypeTable();

int LineTypeTable::IndexOf(std::string_view name) {
    for (int i = 1; i <= kLineTypeTable.count; ++i) {
        if (EqualsNoCase(name, kLineTypeTable.rows[i].mName)) {
            return i;
        }
    }
    return 0;
}

const LineTypeRow& LineTypeTable::RowAt(int index) {
    if (index < 1 || index > kLineTypeTable.count) {
        return kLineTypeTable.rows[0];
    }
    return kLineTypeTable.rows[index];
}

int32_t HostLineTypeOf(std::string_view name) {
    return LineTypeTable::RowAt(LineTypeTable::IndexOf(name)).mHostLineType;
}

int LineTypeBitmapOf(std::string_view name) {
    const int index = LineTypeTable::IndexOf(name);
    return index == 0 ? IDB_LTYPE01 : IDB_LTYPE01 + index - 1;
}
