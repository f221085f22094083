// Screen pixels of a window's rectangle and a minimal PNG writer (stored
// deflate blocks). Header-only, so the harness's automation can use it
// without linking the class layer.
#pragma once

#include "host/unique_handle.h"

#include <algorithm>
#include <cstdint>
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

namespace screen_shot_detail {

struct MemoryDcTraits {
    using Handle = HDC;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteDC(h); }
};
struct ObjectTraits {
    using Handle = HGDIOBJ;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) noexcept {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

inline void PutBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

inline void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutBig32(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

} // namespace screen_shot_detail

// Copies what the screen shows inside rect (screen coordinates); what lies
// off the screen stays black. (A copy that reaches past the screen's edge
// gives nothing at all under Wine.)
inline bool CaptureScreen(const RECT& rect, RgbImage& image) {
    using namespace screen_shot_detail;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    RECT visible{std::max<LONG>(rect.left, screenLeft), std::max<LONG>(rect.top, screenTop),
                 std::min<LONG>(rect.right, screenLeft + ::GetSystemMetrics(SM_CXVIRTUALSCREEN)),
                 std::min<LONG>(rect.bottom, screenTop + ::GetSystemMetrics(SM_CYVIRTUALSCREEN))};
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    bool ok = false;
    {
        UniqueHandle<MemoryDcTraits> memory(::CreateCompatibleDC(screen));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        UniqueHandle<ObjectTraits> section(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (memory && section && bits != nullptr) {
            HGDIOBJ old = ::SelectObject(memory.get(), section.get());
            ::PatBlt(memory.get(), 0, 0, width, height, BLACKNESS);
            ok = visible.right <= visible.left || visible.bottom <= visible.top ||
                 ::BitBlt(memory.get(), visible.left - rect.left, visible.top - rect.top, visible.right - visible.left,
                          visible.bottom - visible.top, screen, visible.left, visible.top, SRCCOPY) != 0;
            ::GdiFlush();
            ::SelectObject(memory.get(), old);
            if (ok) {
                const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
                image.width = width;
                image.height = height;
                image.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
                const auto* src = static_cast<const uint8_t*>(bits);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const uint8_t* p = src + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
                        uint8_t* q =
                            &image.rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                       3];
                        q[0] = p[2]; // DIB pixels are blue, green, red
                        q[1] = p[1];
                        q[2] = p[0];
                    }
                }
            }
        }
    }
    ::ReleaseDC(nullptr, screen);
    return ok;
}

// An 8-bit RGB PNG; the image data are stored, not compressed.
inline std::string EncodePng(const RgbImage& image) {
    using namespace screen_shot_detail;
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig32(header, static_cast<uint32_t>(image.width));
    PutBig32(header, static_cast<uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(out, "IHDR", header);

    std::string raw;
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0'); // no filter
        raw.append(reinterpret_cast<const char*>(image.rgb.data()) + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    std::string zlib("\x78\x01", 2);
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(n & 0xFF));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n & 0xFF));
        zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
        zlib.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, b << 16 | a);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", std::string());
    return out;
}
