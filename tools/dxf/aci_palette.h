// Colours between the host's sixteen and DXF: the AutoCAD colour index
// (ACI) palette, nearest-colour search both ways.
#pragma once

namespace vekdxf {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr int kHostColorCount = 16;

// Display colour of a host colour number; numbers outside 0..15 show as colour 0.
Rgb HostDisplayColor(int hostColor);
// The host colour whose display colour is nearest; ties go to the lower number.
int NearestHostColor(Rgb rgb);

// Palette colour of ACI 1..255; anything else gives ACI 7's white.
Rgb AciRgb(int aci);
// The ACI 1..255 nearest to rgb; ties go to the lower index, so white is 7.
int NearestAci(Rgb rgb);

// 24-bit value of DXF group 420: 0xRRGGBB.
int TrueColorOf(Rgb rgb);
Rgb RgbOfTrueColor(int value);

} // namespace vekdxf
