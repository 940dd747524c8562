// Tab and Shift+Tab through the tab stops of the active window, in the
// order EnumChildWindows reports its descendants.
#include "ui/windows/focus_cycling.h"

#include <windows.h>

namespace vantrel {

namespace {

// State of one call; each call starts from it cleared.
struct FocusNextRecord {
    HWND start;  // the focused descendant, or none
    bool found;  // the start was passed; the next tab stop takes the focus
};

struct FocusPreviousRecord {
    HWND start;
    HWND lastTabStop;  // the tab stop seen last, or none
    bool done;
};

FocusNextRecord FocusNext;
FocusPreviousRecord FocusPrevious;

bool IsTabStop(HWND window)
{
    return IsWindowEnabled(window) && IsWindowVisible(window) &&
           (GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP) != 0;
}

HWND FocusedDescendant(HWND active)
{
    HWND focus = GetFocus();
    return IsChild(active, focus) ? focus : nullptr;
}

BOOL CALLBACK VisitForNext(HWND window, LPARAM)
{
    if (!IsTabStop(window)) return TRUE;
    if (FocusNext.found) {
        SetFocus(window);
        FocusNext.found = false;
        return FALSE;
    }
    if (!FocusNext.start) {
        SetFocus(window);
        return FALSE;
    }
    if (window == FocusNext.start) FocusNext.found = true;
    return TRUE;
}

BOOL CALLBACK VisitForPrevious(HWND window, LPARAM)
{
    if (!IsTabStop(window)) return TRUE;
    if (window == FocusPrevious.start && FocusPrevious.lastTabStop) {
        SetFocus(FocusPrevious.lastTabStop);
        FocusPrevious.done = true;
        FocusPrevious.lastTabStop = window;
        return FALSE;
    }
    FocusPrevious.lastTabStop = window;
    return TRUE;
}

}  // namespace

void FocusNextTabStop()
{
    HWND active = GetActiveWindow();
    // Enumerating the children of no window would walk every top-level
    // window of the desktop instead.
    if (!active) return;
    FocusNext = FocusNextRecord{FocusedDescendant(active), false};
    EnumChildWindows(active, VisitForNext, 0);
    // The start was the last tab stop: wrap round to the first.
    if (FocusNext.found) EnumChildWindows(active, VisitForNext, 0);
}

void FocusPreviousTabStop()
{
    HWND active = GetActiveWindow();
    if (!active) return;
    FocusPrevious = FocusPreviousRecord{FocusedDescendant(active), nullptr, false};
    EnumChildWindows(active, VisitForPrevious, 0);
    // No tab stop before the start (or no start): the last one of the window.
    if (!FocusPrevious.done && FocusPrevious.lastTabStop) SetFocus(FocusPrevious.lastTabStop);
}

}  // namespace vantrel
