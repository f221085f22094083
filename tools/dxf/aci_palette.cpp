/*
 * Converts between host colour numbers, RGB values and ACI indices by table lookup and exhaustive
 * nearest-colour search. The 256-entry palette is computed once from ten fixed entries, the hue
 * block and six greys, and both AciRgb and NearestAci read that one copy. The searches share one
 * distance measure and replace a candidate only for a strictly nearer one, so table order settles
 * ties.
 */
#include "aci_palette.h"

#include <array>

namespace vekdxf {
namespace {

constexpr std::array<Rgb, kHostColorCount> kHostColors = {{
    {255, 255, 255},
    {0, 192, 255},
    {60, 255, 80},
    {255, 64, 192},
    {224, 224, 0},
    {255, 0, 0},
    {255, 128, 128},
    {0, 128, 255},
    {255, 255, 0},
    {128, 128, 128},
    {0, 255, 255},
    {0, 0, 255},
    {128, 0, 255},
    {128, 128, 255},
    {128, 0, 128},
    {128, 128, 0},
}};

// Without the square root the ranking stays the same and the arithmetic stays in integers; for
// channels 0..255 the largest result is 3 * 65025 = 195075.
int Distance2(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// ACI 10..249: 24 hues in 15 degree steps, each in five brightness levels,
// a full and a paler colour per level. The pale colour sits halfway
// between the full one and the level's grey.
Rgb HueColor(int aci) {
    constexpr int kLevels[5] = {255, 204, 153, 127, 76};
    const int hue = (aci - 10) / 10;
    // The last digit picks the shade: half of it selects the level, and an odd digit means pale.
    // ACI 13 has hue 0 and level 204, so the full colour (204, 0, 0) becomes (204, 102, 102).
    const int variant = aci % 10;
    const int level = kLevels[variant / 2];
    // Channel fractions in quarters around the colour wheel.
    int q[3];
    // Neighbouring branches agree where they meet: hue 4 gives (4, 4, 0) by either formula.
    if (hue <= 4) {
        q[0] = 4, q[1] = hue, q[2] = 0;
    } else if (hue <= 8) {
        q[0] = 8 - hue, q[1] = 4, q[2] = 0;
    } else if (hue <= 12) {
        q[0] = 0, q[1] = 4, q[2] = hue - 8;
    } else if (hue <= 16) {
        q[0] = 0, q[1] = 16 - hue, q[2] = 4;
    } else if (hue <= 20) {
        q[0] = hue - 16, q[1] = 0, q[2] = 4;
    } else {
        q[0] = 4, q[1] = 0, q[2] = 24 - hue;
    }
    int c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = level * q[i] / 4;
        if (variant % 2 == 1) {
            c[i] = (level + c[i]) / 2;
        }
    }
    return {c[0], c[1], c[2]};
}

std::array<Rgb, 256> MakePalette() {
    std::array<Rgb, 256> p{};
    p[0] = {0, 0, 0};
    p[1] = {255, 0, 0};
    p[2] = {255, 255, 0};
    p[3] = {0, 255, 0};
    p[4] = {0, 255, 255};
    p[5] = {0, 0, 255};
    p[6] = {255, 0, 255};
    p[7] = {255, 255, 255};
    p[8] = {128, 128, 128};
    p[9] = {192, 192, 192};
    for (int i = 10; i < 250; ++i) {
        p[i] = HueColor(i);
    }
    // Six greys from dark to white in equal steps.
    for (int k = 0; k < 6; ++k) {
        // Multiplying before dividing keeps rounding from piling up: the greys are 51, 91, 132,
        // 173, 214 and 255.
        const int grey = 51 + k * 204 / 5;
        p[250 + k] = {grey, grey, grey};
    }
    return p;
}

const std::array<Rgb, 256>& Palette() {
    // Built on the first call; the searches call this in every round and must not rebuild the
    // table.
    static const std::array<Rgb, 256> palette = MakePalette();
    return palette;
}

} // namespace

Rgb HostDisplayColor(int hostColor) {
    if (hostColor < 0 || hostColor >= kHostColorCount) {
        return kHostColors[0];
    }
    return kHostColors[hostColor];
}

int NearestHostColor(Rgb rgb) {
    int best = 0;
    for (int i = 1; i < kHostColorCount; ++i) {
        if (Distance2(kHostColors[i], rgb) < Distance2(kHostColors[best], rgb)) {
            best = i;
        }
    }
    return best;
}

Rgb AciRgb(int aci) {
    if (aci < 1 || aci > 255) {
        return Palette()[7];
    }
    return Palette()[aci];
}

int NearestAci(Rgb rgb) {
    int best = 1;
    // Entry 0 takes no part, so the result is always an index AciRgb looks up directly.
    for (int i = 2; i <= 255; ++i) {
        if (Distance2(Palette()[i], rgb) < Distance2(Palette()[best], rgb)) {
            best = i;
        }
    }
    return best;
}

// Channels must lie in 0..255, or one would spill into its neighbour's bits.
int TrueColorOf(Rgb rgb) { return (rgb.r << 16) | (rgb.g << 8) | rgb.b; }

Rgb RgbOfTrueColor(int value) { return {(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff}; }

} // namespace vekdxf
