#include "ui/controls/image_control.h"

#include "ui/controls/control_table.h"
#include "ui/windows/events.h"

namespace vantrel {

WNDPROC imageClassProc;
int32_t suppressRightUp;

static_assert(sizeof(BITMAP) == 24, "GetObjectA of a bitmap fills 24 bytes");

namespace {

// Draws at the client origin in the image's own size; the background is
// left as it is.
void DrawImage(HDC dc, HANDLE image)
{
    if (!image) return;
    const UINT kind = GetObjectType(image) == OBJ_BITMAP ? DST_BITMAP : DST_ICON;
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, 0, 0, 0, 0, kind);
}

bool BitmapSize(HBITMAP bitmap, SIZE* size)
{
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return false;
    *size = {info.bmWidth, info.bmHeight};
    return true;
}

// The size a bitmap or icon draws in. An icon without a colour bitmap is
// monochrome: its mask holds the AND and XOR halves one above the other.
// False when the handle cannot be measured.
bool MeasureImage(HANDLE image, SIZE* size)
{
    if (GetObjectType(image) == OBJ_BITMAP) return BitmapSize(static_cast<HBITMAP>(image), size);

    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(image), &info)) return false;
    bool measured = BitmapSize(info.hbmColor, size);
    if (!measured && BitmapSize(info.hbmMask, size)) {
        size->cy /= 2;
        measured = true;
    }
    // GetIconInfo hands out copies; they are ours to delete.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return measured;
}

LRESULT SetImage(HWND window, ControlRecord* record, HANDLE image)
{
    if (!record) return 0;
    record->image = image;
    if (!image) return 0;

    // An image that cannot be measured keeps the control's size but is still shown.
    SIZE size;
    if (MeasureImage(image, &size)) {
        if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
            size.cx += IMAGE_EDGE_EXTRA;
            size.cy += IMAGE_EDGE_EXTRA;
        }
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    return reinterpret_cast<LRESULT>(image);
}

LRESULT ForwardToClass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!imageClassProc) return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(imageClassProc, window, message, wParam, lParam);
}

}  // namespace

intptr_t CreateImageControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                            HANDLE image, DWORD extendedStyle)
{
    ImageKindTable = ControlType{};
    ImageKindTable.setState = SetImageOperation;
    ControlRecord* record = OpenControl(id, "STATIC", &ImageKindTable, ImageControlProc, IMAGE_CONTROL_STYLE,
                                        extendedStyle, nullptr, x, y, width, height);
    if (!record) return 0;
    HWND window = record->window;
    // Every image control is a STATIC window, so one variable keeps the class procedure.
    imageClassProc = record->previousProc;
    SetImageOperation(window, reinterpret_cast<LPARAM>(image));
    return ControlCreationResult(id, record);
}

LRESULT SetImageOperation(HWND window, LPARAM image)
{
    return SendMessageA(window, STM_SETIMAGE, 0, image);
}

LRESULT CALLBACK ImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const ObjectId id = GetWindowLongA(window, GWL_ID);
    ControlRecord* record = ObjectTableLookup(ControlTable, id).found;
    // A record of another window under the same id is not this control's.
    if (record && record->window != window) record = nullptr;
    HANDLE image = record ? record->image : nullptr;

    switch (message) {
    case WM_ENABLE:
        // The image looks the same either way; the class would redraw it as text.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc) {
            DrawImage(dc, image);
            EndPaint(window, &paint);
        }
        return 0;
    }
    case WM_PRINT:
        if (wParam) DrawImage(reinterpret_cast<HDC>(wParam), image);
        return 0;
    case WM_NCDESTROY:
        if (record) ObjectTableFree(ControlTable, id);
        return ForwardToClass(window, message, wParam, lParam);
    case STM_SETICON:
        return SetImage(window, record, reinterpret_cast<HANDLE>(wParam));
    case STM_SETIMAGE:
        return SetImage(window, record, reinterpret_cast<HANDLE>(lParam));
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(image);
    case WM_LBUTTONDBLCLK:
        ReportControlEvent(window, SUBKIND_LEFT_DOUBLE_CLICK);
        return 0;
    case WM_RBUTTONUP:
        // The release that ends a right double click is part of it, not a click of its own.
        if (suppressRightUp) {
            suppressRightUp = 0;
        } else {
            ReportControlEvent(window, SUBKIND_RIGHT_CLICK);
        }
        return 0;
    case WM_RBUTTONDBLCLK:
        ReportControlEvent(window, SUBKIND_RIGHT_DOUBLE_CLICK);
        suppressRightUp = 1;
        return 0;
    default:
        return ForwardToClass(window, message, wParam, lParam);
    }
}

void ReportControlEvent(HWND window, int32_t kind)
{
    HWND target = TopLevelAncestor(window);
    const LONG id = GetWindowLongA(window, GWL_ID);
    // Sent, so the top-level window has taken the event before the mouse message returns.
    SendMessageA(target, MSG_CONTROL_EVENT, static_cast<WPARAM>(id), kind);
}

HWND TopLevelAncestor(HWND window)
{
    for (HWND parent = GetParent(window); parent; parent = GetParent(window)) window = parent;
    return window;
}

}  // namespace vantrel
