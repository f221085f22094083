// Screen pixels of a window's rectangle, and the picture as a PNG file's
// bytes (written by stb_image_write).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top-down rows, 3 bytes per pixel

    // As a COLORREF: red in the lowest byte.
    uint32_t At(int x, int y) const noexcept {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return static_cast<uint32_t>(rgb[i]) | static_cast<uint32_t>(rgb[i + 1]) << 8 |
               static_cast<uint32_t>(rgb[i + 2]) << 16;
    }
    bool Contains(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The header of a top-down, uncompressed DIB of bitCount bits per pixel.
BITMAPINFO TopDownDibInfo(int width, int height, WORD bitCount);

// Wine copies a window's pixels to the screen when its thread idles: the
// picture is taken once two in a row, 60 ms apart, agree, or is the last of
// tries. where() gives the rectangle before each, or why there is none,
// which is returned; null once taken.
const char* CaptureSteady(int tries, RgbImage& image, const std::function<const char*(RECT&)>& where);

// An 8-bit RGB PNG, every row unfiltered.
std::string EncodePng(const RgbImage& image);
