// Live window sizing: with full-window dragging on, the runtime sizes its
// windows itself, by mouse and by arrow keys, while the event loop runs.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// The WMSZ_ codes of WM_SIZING; 0 = no edge chosen yet (keyboard start).
using SizingEdge = int32_t;

constexpr int32_t SIZING_KEY_STEP = 10;
constexpr int32_t SIZING_EDGE_INSET = 2;

struct SizingRecord {
    int32_t active;
    MINMAXINFO limits;
    SizingEdge edge;
    RECT startRect;     // screen coordinates; Escape returns to it
    RECT trackingRect;  // offered with WM_SIZING, applied with MoveWindow
    POINT savedPointer;
    int32_t restorePointer;
    HWND window;  // the window being sized; its loss of the capture or its end stops the sizing
};

extern SizingRecord SizingState;

// 0 for a message the sizing consumed, NOT_HANDLED for everything else.
LRESULT LiveSizingHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void TrackSizingEdges(int32_t x, int32_t y);
void ApplySizingRect(HWND window, const RECT& rectangle);
void PlaceSizingCursor(int32_t cursorNumber, int32_t x, int32_t y);
void KeyboardSizingStep(HWND window, int32_t x, int32_t y);

}  // namespace vantrel
