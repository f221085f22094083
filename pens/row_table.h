// How both tables are built and searched; each table keeps its own constant.
#pragma once

#include "pens/pens.h"

#include <cstddef>

// Every slot outside 1..count holds the default row.
template <typename Table, typename Row, size_t N>
constexpr Table MakeRowTable(const Row& defaultRow, const Row (&rows)[N]) {
    static_assert(N < Table::kSlots);
    Table table{};
    table.count = static_cast<int32_t>(N);
    for (auto& row : table.rows) {
        row = defaultRow;
    }
    for (size_t i = 0; i < N; ++i) {
        table.rows[i + 1] = rows[i];
    }
    return table;
}

template <typename Table> int IndexIn(const Table& table, std::string_view name) {
    for (int i = 1; i <= table.count; ++i) {
        if (EqualsNoCase(name, table.rows[i].mName)) {
            return i;
        }
    }
    return 0;
}

template <typename Table> const auto& RowIn(const Table& table, int index) {
    return index < 1 || index > table.count ? table.rows[0] : table.rows[index];
}
