/*
 * Draws with GDI into memory that the program can also read as plain pixels. The constructor
 * selects a DIB section into a memory DC, and RenderPixels wraps one such surface around a single
 * drawing call. GDI may batch its calls, so each method that touches the bits runs GdiFlush first.
 */
#include "tests/support/pixels.h"

#include <cstdio>

BITMAPINFO TopDownBitmapInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

PixelSurface::PixelSurface(int width, int height) : width_(width), height_(height)
{
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Stays null when the section could not be made, which is what Valid reports.
    bits_ = bitmap_ ? static_cast<uint32_t*>(bits) : nullptr;
    previous_ = bitmap_ ? SelectObject(dc_, bitmap_) : nullptr;
}

PixelSurface::~PixelSurface()
{
    if (bitmap_) {
        // A bitmap still selected into a DC cannot be deleted, so the earlier one goes back first.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
    }
    DeleteDC(dc_);
}

void PixelSurface::Fill(uint32_t colour)
{
    GdiFlush();
    for (int i = 0; bits_ && i < width_ * height_; ++i) bits_[i] = colour;
}

uint32_t PixelSurface::At(int x, int y) const
{
    GdiFlush();
    // The top byte carries no colour and is masked off, here and in Compare; All returns it as
    // stored. The surface must be valid and the point inside it.
    return bits_[y * width_ + x] & 0x00FFFFFF;
}

std::vector<DWORD> PixelSurface::All() const
{
    GdiFlush();
    if (!bits_) return {};
    return std::vector<DWORD>(bits_, bits_ + static_cast<size_t>(width_) * height_);
}

std::string PixelSurface::Compare(int left, int top, int width, int height, PixelFunction pixel) const
{
    std::string text;
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t want = pixel(x, y) & 0x00FFFFFF;
            const uint32_t got = At(left + x, top + y);
            if (want == got) continue;
            // Counting goes on after the fifth mismatch, so 7 of them give five details and "7
            // mismatches in all".
            if (++mismatches <= 5) {
                char row[80];
                std::snprintf(row, sizeof row, "(%d,%d): want %06X got %06X; ", x, y,
                              static_cast<unsigned>(want), static_cast<unsigned>(got));
                text += row;
            }
        }
    if (mismatches > 5) text += std::to_string(mismatches) + " mismatches in all";
    return text;
}

void PixelSurface::CopyFromWindow(HWND window)
{
    HDC windowDc = GetDC(window);
    BitBlt(dc_, 0, 0, width_, height_, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
    GdiFlush();
}

Pixels RenderPixels(int width, int height, const std::function<bool(HDC)>& draw)
{
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    PixelSurface surface(width, height);
    if (surface.Valid() && draw(surface.dc())) pixels.data = surface.All();
    return pixels;
}
