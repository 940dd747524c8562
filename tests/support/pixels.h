// Pictures as pixels: what a test draws is read back from a 32-bit DIB
// section, top row first, each pixel 0x00RRGGBB.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> data;  // empty when nothing was drawn
};

// The header of a top-down 32-bit DIB of that size.
BITMAPINFO TopDownBitmapInfo(int width, int height);

// Runs `draw` on a memory DC holding a fresh width x height DIB section
// (all 0) and reads the pixels back; when `draw` gives false, or the
// section cannot be made, the data stays empty.
Pixels RenderPixels(int width, int height, const std::function<bool(HDC)>& draw);
