// Real input through SendInput, as a user gives it. Tests that use these
// take the "desktop" resource lock (vantrel_test ... INPUT), because there
// is one pointer and one keyboard.
#pragma once

#include <windows.h>

// Moves the pointer to a screen point with an absolute mouse move.
void MovePointerTo(int x, int y);
// Button down and up at a screen point; `button` is VK_LBUTTON or VK_RBUTTON.
void ClickAt(int x, int y, int button = VK_LBUTTON);
void DoubleClickAt(int x, int y, int button = VK_LBUTTON);
// A press or release alone, at the point the pointer was last moved to.
void ButtonDown(int button = VK_LBUTTON);
void ButtonUp(int button = VK_LBUTTON);
// A key press and release, with Shift, Ctrl or Alt held around it when given.
void PressKey(WORD virtualKey, bool shift = false, bool control = false, bool alt = false);
// The screen point at the middle of a window's rectangle.
POINT WindowCentre(HWND window);
// Makes a top-level window the active foreground window; true when it is.
bool BringToForeground(HWND window);
// Clicks a child window (a dialog's button, say) at its middle.
void ClickChild(HWND child);
// Brings the window to the front and clicks its close box; true when the
// window has one and the click was sent.
bool ClickCloseBox(HWND window);
