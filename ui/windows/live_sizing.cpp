// Live window sizing. With full-window dragging on, the size command of a
// border drag or of the system menu does not enter the system's modal
// sizing loop: the window captures the mouse and is sized from the mouse
// and arrow-key messages that come through the program's own event wait,
// so the event loop keeps running while the user drags.
#include "ui/windows/live_sizing.h"

#include "ui/windows/coordinates.h"
#include "ui/windows/events.h"

namespace vantrel {

SizingRecord SizingState;

namespace {

// Sizing cursors, system numbers.
constexpr int32_t CURSOR_SIZE_NWSE = 32642;
constexpr int32_t CURSOR_SIZE_NESW = 32643;
constexpr int32_t CURSOR_SIZE_WE = 32644;
constexpr int32_t CURSOR_SIZE_NS = 32645;
constexpr int32_t CURSOR_SIZE_ALL = 32646;

constexpr WPARAM SYSCOMMAND_MASK = 0xFFF0;  // the command without the edge bits
constexpr WPARAM SIZING_EDGE_MASK = 0xF;

enum : SizingEdge {
    EDGE_NONE = 0,
    EDGE_LEFT = WMSZ_LEFT,
    EDGE_RIGHT = WMSZ_RIGHT,
    EDGE_TOP = WMSZ_TOP,
    EDGE_TOP_LEFT = WMSZ_TOPLEFT,
    EDGE_TOP_RIGHT = WMSZ_TOPRIGHT,
    EDGE_BOTTOM = WMSZ_BOTTOM,
    EDGE_BOTTOM_LEFT = WMSZ_BOTTOMLEFT,
    EDGE_BOTTOM_RIGHT = WMSZ_BOTTOMRIGHT,
};

HCURSOR LoadSizingCursor(int32_t number)
{
    return static_cast<HCURSOR>(LoadImageA(nullptr, MAKEINTRESOURCEA(number), IMAGE_CURSOR, 0, 0,
                                           LR_SHARED | LR_DEFAULTSIZE));
}

bool MovesLeft(SizingEdge edge)
{
    return edge == EDGE_LEFT || edge == EDGE_TOP_LEFT || edge == EDGE_BOTTOM_LEFT;
}

bool MovesRight(SizingEdge edge)
{
    return edge == EDGE_RIGHT || edge == EDGE_TOP_RIGHT || edge == EDGE_BOTTOM_RIGHT;
}

bool MovesTop(SizingEdge edge)
{
    return edge == EDGE_TOP || edge == EDGE_TOP_LEFT || edge == EDGE_TOP_RIGHT;
}

bool MovesBottom(SizingEdge edge)
{
    return edge == EDGE_BOTTOM || edge == EDGE_BOTTOM_LEFT || edge == EDGE_BOTTOM_RIGHT;
}

// A width or height held within the track limits (the minimum first).
int32_t TrackedSize(int32_t size, int32_t minimum, int32_t maximum)
{
    if (size < minimum) return minimum;
    if (size > maximum) return maximum;
    return size;
}

// A left or top edge moved to `moved`, put back where the size to the
// opposite edge `high`, which stays, is within the limits.
int32_t HeldLowEdge(int32_t moved, int32_t high, int32_t minimum, int32_t maximum)
{
    return CoordinateDifference(high, TrackedSize(CoordinateDifference(high, moved), minimum, maximum));
}

// A right or bottom edge likewise, against the opposite edge `low`.
int32_t HeldHighEdge(int32_t low, int32_t moved, int32_t minimum, int32_t maximum)
{
    return CoordinateSum(low, TrackedSize(CoordinateDifference(moved, low), minimum, maximum));
}

// The system's sizing limits, offered to the window to change.
void FillSizingLimits(HWND window)
{
    MINMAXINFO& limits = SizingState.limits;
    limits.ptReserved = POINT{0, 0};
    limits.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    if (GetWindowLongA(window, GWL_STYLE) & WS_BORDER) {
        limits.ptMaxPosition = POINT{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    } else if (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_WINDOWEDGE) {
        limits.ptMaxPosition = POINT{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    } else {
        limits.ptMaxPosition = POINT{0, 0};
    }
    limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
}

LRESULT StartSizing(HWND window, WPARAM command)
{
    BOOL fullWindowDragging = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &fullWindowDragging, 0);
    if (!fullWindowDragging) return NOT_HANDLED;

    SizingState.active = 1;
    SizingState.window = window;
    SizingState.edge = static_cast<SizingEdge>(command & SIZING_EDGE_MASK);
    GetWindowRect(window, &SizingState.trackingRect);
    SizingState.startRect = SizingState.trackingRect;
    FillSizingLimits(window);
    // A start from the system menu comes without a pressed button.
    if (GetKeyState(VK_LBUTTON) == 0) SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCapture(window);
    PostMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    if (SizingState.edge == EDGE_NONE) {
        // A keyboard start: the pointer goes back where it was unless the
        // user moves the mouse before the end.
        SizingState.restorePointer = 1;
        GetCursorPos(&SizingState.savedPointer);
        SetCursor(LoadSizingCursor(CURSOR_SIZE_ALL));
    } else {
        SizingState.restorePointer = 0;
    }
    return 0;
}

enum CaptureRelease { RELEASE_CAPTURE, CAPTURE_ALREADY_GONE };

void EndSizing(HWND window, bool backToStart, CaptureRelease release = RELEASE_CAPTURE)
{
    // Cleared first: the WM_CAPTURECHANGED that our own ReleaseCapture
    // sends must find the sizing over, not end it a second time.
    SizingState.active = 0;
    if (release == RELEASE_CAPTURE) ReleaseCapture();
    if (backToStart) ApplySizingRect(window, SizingState.startRect);
    PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    if (SizingState.restorePointer) SetCursorPos(SizingState.savedPointer.x, SizingState.savedPointer.y);
}

void OfferAndApply(HWND window)
{
    SendMessageA(window, WM_SIZING, static_cast<WPARAM>(SizingState.edge),
                 reinterpret_cast<LPARAM>(&SizingState.trackingRect));
    ApplySizingRect(window, SizingState.trackingRect);
}

void TrackMouse(HWND window, LPARAM clientPoint)
{
    SizingState.restorePointer = 0;
    POINT point{static_cast<SHORT>(LOWORD(clientPoint)), static_cast<SHORT>(HIWORD(clientPoint))};
    MapWindowPoints(window, HWND_DESKTOP, &point, 1);
    TrackSizingEdges(point.x, point.y);
    OfferAndApply(window);
}

void ChooseEdge(SizingEdge edge, int32_t cursorNumber, int32_t x, int32_t y)
{
    SizingState.edge = edge;
    PlaceSizingCursor(cursorNumber, x, y);
}

// An arrow key either chooses the edge to move (the pointer goes to it)
// or moves the chosen edge by one step.
void SizeByArrowKey(HWND window, WPARAM key)
{
    POINT pointer;
    GetCursorPos(&pointer);
    const RECT& t = SizingState.trackingRect;
    // The pointer places of the edges, inside the right and bottom ones.
    const int32_t leftInside = CoordinateSum(t.left, SIZING_EDGE_INSET);
    const int32_t topInside = CoordinateSum(t.top, SIZING_EDGE_INSET);
    const int32_t rightInside = CoordinateDifference(t.right, SIZING_EDGE_INSET);
    const int32_t bottomInside = CoordinateDifference(t.bottom, SIZING_EDGE_INSET);
    const bool left = key == VK_LEFT, up = key == VK_UP, right = key == VK_RIGHT, down = key == VK_DOWN;

    switch (SizingState.edge) {
    case EDGE_NONE:
        if (left) return ChooseEdge(EDGE_LEFT, CURSOR_SIZE_WE, t.left, pointer.y);
        if (up) return ChooseEdge(EDGE_TOP, CURSOR_SIZE_NS, pointer.x, t.top);
        if (right) return ChooseEdge(EDGE_RIGHT, CURSOR_SIZE_WE, rightInside, pointer.y);
        return ChooseEdge(EDGE_BOTTOM, CURSOR_SIZE_NS, pointer.x, bottomInside);
    case EDGE_LEFT:
        if (up) return ChooseEdge(EDGE_TOP_LEFT, CURSOR_SIZE_NWSE, leftInside, topInside);
        if (down) return ChooseEdge(EDGE_BOTTOM_LEFT, CURSOR_SIZE_NESW, t.left, bottomInside);
        break;
    case EDGE_RIGHT:
        if (up) return ChooseEdge(EDGE_TOP_RIGHT, CURSOR_SIZE_NESW, rightInside, t.top);
        if (down) return ChooseEdge(EDGE_BOTTOM_RIGHT, CURSOR_SIZE_NWSE, rightInside, bottomInside);
        break;
    case EDGE_TOP:
        if (left) return ChooseEdge(EDGE_TOP_LEFT, CURSOR_SIZE_NWSE, leftInside, topInside);
        if (right) return ChooseEdge(EDGE_TOP_RIGHT, CURSOR_SIZE_NESW, rightInside, t.top);
        break;
    case EDGE_BOTTOM:
        if (left) return ChooseEdge(EDGE_BOTTOM_LEFT, CURSOR_SIZE_NESW, t.left, bottomInside);
        if (right) return ChooseEdge(EDGE_BOTTOM_RIGHT, CURSOR_SIZE_NWSE, rightInside, bottomInside);
        break;
    default:  // corners: every key is a step
        break;
    }
    const int32_t step = SIZING_KEY_STEP;
    KeyboardSizingStep(window, CoordinateSum(pointer.x, right ? step : left ? -step : 0),
                       CoordinateSum(pointer.y, down ? step : up ? -step : 0));
}

bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

LRESULT WhileSizing(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        TrackMouse(window, lParam);
        return 0;
    case WM_LBUTTONUP:
        EndSizing(window, false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            EndSizing(window, false);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            EndSizing(window, true);
            return 0;
        }
        // The translator and DefWindowProcA see arrow keys as well.
        if (IsArrowKey(wParam)) SizeByArrowKey(window, wParam);
        return NOT_HANDLED;
    case WM_CAPTURECHANGED:
        // Without the capture the mouse messages go elsewhere, and a later
        // move with no button held would size whatever window got them. The
        // capture now belongs to someone else: it is not ours to release.
        if (window == SizingState.window && reinterpret_cast<HWND>(lParam) != window)
            EndSizing(window, false, CAPTURE_ALREADY_GONE);
        return NOT_HANDLED;
    case WM_DESTROY:
    case WM_NCDESTROY:
        if (window == SizingState.window)
            EndSizing(window, false, GetCapture() == window ? RELEASE_CAPTURE : CAPTURE_ALREADY_GONE);
        return NOT_HANDLED;
    default:
        return NOT_HANDLED;
    }
}

}  // namespace

LRESULT LiveSizingHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (SizingState.active) return WhileSizing(window, message, wParam, lParam);
    if (message == WM_SYSCOMMAND && (wParam & SYSCOMMAND_MASK) == SC_SIZE) return StartSizing(window, wParam);
    return NOT_HANDLED;
}

void TrackSizingEdges(int32_t x, int32_t y)
{
    RECT& t = SizingState.trackingRect;
    const POINT minimum = SizingState.limits.ptMinTrackSize;
    const POINT maximum = SizingState.limits.ptMaxTrackSize;
    const SizingEdge edge = SizingState.edge;
    // The pointer stands 2 pixels inside a right or bottom edge, and inside
    // both edges of the top-left corner. The opposite edge stays put while
    // the size is held within the track limits, and within the 32-bit range.
    if (MovesLeft(edge)) {
        const int32_t moved = edge == EDGE_TOP_LEFT ? CoordinateDifference(x, SIZING_EDGE_INSET) : x;
        t.left = HeldLowEdge(moved, t.right, minimum.x, maximum.x);
    }
    if (MovesRight(edge)) t.right = HeldHighEdge(t.left, CoordinateSum(x, SIZING_EDGE_INSET), minimum.x, maximum.x);
    if (MovesTop(edge)) {
        const int32_t moved = edge == EDGE_TOP_LEFT ? CoordinateDifference(y, SIZING_EDGE_INSET) : y;
        t.top = HeldLowEdge(moved, t.bottom, minimum.y, maximum.y);
    }
    if (MovesBottom(edge)) t.bottom = HeldHighEdge(t.top, CoordinateSum(y, SIZING_EDGE_INSET), minimum.y, maximum.y);
}

void ApplySizingRect(HWND window, const RECT& rectangle)
{
    MoveWindow(window, rectangle.left, rectangle.top, CoordinateDifference(rectangle.right, rectangle.left),
               CoordinateDifference(rectangle.bottom, rectangle.top), TRUE);
}

void PlaceSizingCursor(int32_t cursorNumber, int32_t x, int32_t y)
{
    SetCursorPos(x, y);
    SetCursor(LoadSizingCursor(cursorNumber));
}

void KeyboardSizingStep(HWND window, int32_t x, int32_t y)
{
    SetCursorPos(x, y);
    TrackSizingEdges(x, y);
    OfferAndApply(window);
}

}  // namespace vantrel
