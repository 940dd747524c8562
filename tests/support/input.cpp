#include "tests/support/input.h"

#include "tests/support/wait.h"
#include "tests/support/window_facts.h"

namespace {

// Where the pointer was last asked to go. Every button event carries it:
// the display reports earlier pointer positions late, and a press that took
// the position of the moment could land where the pointer was before.
bool havePosition;
LONG positionX;
LONG positionY;

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.dx = dx;
    input.mi.dy = dy;
    SendInput(1, &input, sizeof(input));
}

void SendButton(DWORD flags)
{
    if (havePosition) {
        SendMouse(flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, positionX, positionY);
    } else {
        SendMouse(flags);
    }
}

void SendKey(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

DWORD DownFlag(int button)
{
    return button == VK_RBUTTON ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
}

DWORD UpFlag(int button)
{
    return button == VK_RBUTTON ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
}

}  // namespace

void MovePointerTo(int x, int y)
{
    // Absolute coordinates are 0..65535 across the primary screen; rounding
    // up makes the system's scaling back land on exactly (x, y). No
    // SetCursorPos on top: a second move to the same point leaves the
    // pointer where the move before had put it.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    positionX = static_cast<LONG>((x * 65536LL + width - 1) / width);
    positionY = static_cast<LONG>((y * 65536LL + height - 1) / height);
    havePosition = true;
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, positionX, positionY);
}

void ButtonDown(int button)
{
    SendButton(DownFlag(button));
}

void ButtonUp(int button)
{
    SendButton(UpFlag(button));
}

void ClickAt(int x, int y, int button)
{
    MovePointerTo(x, y);
    ButtonDown(button);
    ButtonUp(button);
}

void DoubleClickAt(int x, int y, int button)
{
    ClickAt(x, y, button);
    ButtonDown(button);
    ButtonUp(button);
}

void PressKey(WORD virtualKey, bool shift, bool control, bool alt)
{
    if (shift) SendKey(VK_SHIFT, false);
    if (control) SendKey(VK_CONTROL, false);
    if (alt) SendKey(VK_MENU, false);
    SendKey(virtualKey, false);
    SendKey(virtualKey, true);
    if (alt) SendKey(VK_MENU, true);
    if (control) SendKey(VK_CONTROL, true);
    if (shift) SendKey(VK_SHIFT, true);
}

POINT WindowCentre(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool BringToForeground(HWND window)
{
    SetForegroundWindow(window);
    // The active window is a thread's own: only a window of this thread can
    // be checked for it (another thread's window is active in its thread
    // once it is the foreground window).
    const bool ownThread = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    if (ownThread) SetActiveWindow(window);
    return WaitUntil([&] { return GetForegroundWindow() == window && (!ownThread || GetActiveWindow() == window); },
                     3000);
}

void ClickChild(HWND child)
{
    const POINT centre = WindowCentre(child);
    ClickAt(centre.x, centre.y);
}

bool ClickCloseBox(HWND window)
{
    POINT point;
    if (!FindCloseBox(window, &point)) return false;
    BringToForeground(window);
    ClickAt(point.x, point.y);
    return true;
}
