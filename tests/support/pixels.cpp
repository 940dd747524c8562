#include "tests/support/pixels.h"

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

Pixels RenderPixels(int width, int height, const std::function<bool(HDC)>& draw)
{
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (target) {
        HGDIOBJ old = SelectObject(dc, target);
        if (draw(dc)) {
            GdiFlush();
            const DWORD* first = static_cast<const DWORD*>(bits);
            pixels.data.assign(first, first + static_cast<size_t>(width) * height);
        }
        SelectObject(dc, old);
        DeleteObject(target);
    }
    DeleteDC(dc);
    return pixels;
}
