// Pictures as pixels: what is drawn is read back from a 32-bit top-down
// DIB section, each pixel 0x00RRGGBB.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// The header of a top-down 32-bit DIB of that size.
BITMAPINFO TopDownBitmapInfo(int width, int height);

using PixelFunction = uint32_t (*)(int x, int y);

// A memory DC over a 32-bit top-down DIB section, for drawing and reading
// back what was drawn.
class PixelSurface {
public:
    PixelSurface(int width, int height);
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    void Fill(uint32_t colour);
    uint32_t At(int x, int y) const;
    // Every pixel, row by row; empty when the section could not be made.
    std::vector<DWORD> All() const;
    // "" when the rectangle at (left, top) holds pixel(x - left, y - top),
    // else the first few mismatches.
    std::string Compare(int left, int top, int width, int height, PixelFunction pixel) const;
    // Copies what a window shows on screen (its client area) into the surface.
    void CopyFromWindow(HWND window);

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* bits_;
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> data;  // empty when nothing was drawn
};

// Runs `draw` on a fresh width x height surface (all 0) and reads the
// pixels back; when `draw` gives false, or the surface cannot be made, the
// data stays empty.
Pixels RenderPixels(int width, int height, const std::function<bool(HDC)>& draw);
