/*
 * Picks the window class, styles and operation table for labels, group boxes and buttons, then
 * leaves creation to CreateControlWindow, whose result, 0 on failure, is returned unchanged.
 */
#include "ui/controls/basic_controls.h"

#include "ui/controls/control_table.h"

namespace vantrel {

namespace {

LRESULT ButtonGetCheck(HWND window)
{
    return SendMessageA(window, BM_GETCHECK, 0, 0);
}

LRESULT ButtonSetCheck(HWND window, LPARAM value)
{
    // The setState slot passes the state as an LPARAM, but BM_SETCHECK reads it from wParam.
    return SendMessageA(window, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

}  // namespace

intptr_t CreateTextControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* text, DWORD flags)
{
    const DWORD style = flags | TEXT_CONTROL_STYLE;
    // The TEXT_BORDER bits also stay in style, since flags is merged whole.
    const DWORD extendedStyle = (flags & TEXT_BORDER) ? WS_EX_CLIENTEDGE : 0;
    return CreateControlWindow(id, "STATIC", &TextKindTable, style, extendedStyle, text, x, y,
                               width, height);
}

// A frame takes the button kind's table: it is a window of the BUTTON class.
intptr_t CreateFrameControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char* text)
{
    return CreateControlWindow(id, "BUTTON", &ButtonKindTable, FRAME_CONTROL_STYLE, 0, text, x, y,
                               width, height);
}

intptr_t CreateButtonControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char* text, DWORD flags)
{
    const DWORD style = flags | BUTTON_CONTROL_STYLE;
    // ControlsInit empties this table, so each button creation fills both slots again. Records
    // point to the table, so existing frames and buttons see the change too.
    ButtonKindTable.getState = ButtonGetCheck;
    ButtonKindTable.setState = ButtonSetCheck;
    return CreateControlWindow(id, "BUTTON", &ButtonKindTable, style, 0, text, x, y, width, height);
}

}  // namespace vantrel
