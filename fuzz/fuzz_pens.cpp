// The colour and line-type lookups on arbitrary names and control ids.
#include "pens/pens.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(x) != lower(y)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    const int color = ColorTable::IndexOf(name);
    Require(color >= 0 && color <= kColorTable.count);
    const ColorRow& colorRow = ColorTable::RowAt(color);
    Require(color == 0 || SameNoCase(name, colorRow.mName));
    Require(HostColorOf(name) == colorRow.mHostColor);
    const uint32_t ref = ColorRefOf(name);
    Require(ref == (static_cast<uint32_t>(colorRow.mRed) | static_cast<uint32_t>(colorRow.mGreen) << 8 |
                    static_cast<uint32_t>(colorRow.mBlue) << 16));

    const int lineType = LineTypeTable::IndexOf(name);
    Require(lineType >= 0 && lineType <= kLineTypeTable.count);
    const LineTypeRow& lineRow = LineTypeTable::RowAt(lineType);
    Require(lineType == 0 || SameNoCase(name, lineRow.mName));
    Require(HostLineTypeOf(name) == lineRow.mHostLineType);
    Require(LineTypeBitmapOf(name) == (lineType == 0 ? 17046 : 17045 + lineType));

    (void)SwatchIdOf(name);
    (void)LineTypeCtrlIdOf(name);

    // Half against half: the comparison is symmetric and agrees with a plain ASCII fold.
    const std::string_view left = name.substr(0, size / 2);
    const std::string_view right = name.substr(size / 2);
    Require(EqualsNoCase(left, right) == EqualsNoCase(right, left));
    Require(EqualsNoCase(left, right) == SameNoCase(left, right));
    Require(EqualsNoCase(name, name));

    if (size >= sizeof(int)) {
        int controlId = 0;
        std::memcpy(&controlId, data, sizeof controlId);
        uint32_t swatch = 0xdeadbeef;
        (void)SwatchColorOf(controlId, swatch);
    }
    // Every row and the slots beyond the count answer without reading out of bounds.
    for (int index : {-1, 0, kColorTable.count, kColorTable.count + 1, ColorTable::kSlots}) {
        (void)ColorTable::RowAt(index).mHostColor;
    }
    for (int index : {-1, 0, kLineTypeTable.count, kLineTypeTable.count + 1, LineTypeTable::kSlots}) {
        (void)LineTypeTable::RowAt(index).mHostLineType;
    }
    return 0;
}
