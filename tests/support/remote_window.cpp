/*
 * Finds top-level windows, also those of other processes, reads their text and clicks on them.
 * Each search passes a small struct through EnumWindows to a callback that stores the first match;
 * the waiting forms repeat that search until it succeeds or time runs out. Window messages that
 * need an answer mostly go through SendMessageTimeoutA, so that a window that does not respond
 * costs a limited time.
 */
#include "tests/support/remote_window.h"

#include <vector>

#include "tests/support/input.h"
#include "tests/support/wait.h"

namespace {

struct Search {
    const char* title;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    // A process id of 0 accepts a window of any process.
    if (search->processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId) return TRUE;
    }
    // Holds 255 characters and the closing zero, so a longer title is compared by its cut form and
    // cannot match in full.
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (lstrcmpA(title, search->title) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindTopLevelWindow(const char* title, DWORD processId)
{
    Search search{title, processId, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopLevelWindow(const char* title, DWORD timeoutMs, DWORD processId)
{
    HWND window = nullptr;
    WaitUntil([&] { return (window = FindTopLevelWindow(title, processId)) != nullptr; }, timeoutMs);
    return window;
}

void LetWindowSettle(HWND window)
{
    DWORD_PTR ignored;
    UpdateWindow(window);
    // WM_NULL does nothing itself; its answer shows that the window's thread is handling messages
    // again. A timeout is ignored.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
}

bool FindCloseBox(HWND window, POINT* point)
{
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    // Walk the top band of the window from the right; the close box is the
    // first spot that answers HTCLOSE.
    const int band = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2;
    for (int y = rect.top + 1; y < rect.top + band; y += 2) {
        // With a right edge at 500, x runs from 498 down to 422, in steps small enough not to jump
        // over a button.
        for (int x = rect.right - 2; x > rect.right - 80 && x > rect.left; x -= 2) {
            DWORD_PTR hit = HTNOWHERE;
            SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 2000, &hit);
            if (hit == HTCLOSE) {
                // Aim at the middle of the box, not its edge.
                *point = {x - 4, y + 4};
                DWORD_PTR again = HTNOWHERE;
                SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(point->x, point->y), SMTO_NORMAL,
                                    2000, &again);
                // The scan meets the box near its upper right, so the aim moves left and down. If
                // that spot no longer answers HTCLOSE, the one that did is used.
                if (again != HTCLOSE) *point = {x, y};
                return true;
            }
        }
    }
    return false;
}

bool ClickCloseBox(HWND window)
{
    POINT point;
    if (!FindCloseBox(window, &point)) return false;
    BringToForeground(window);
    ClickAt(point.x, point.y);
    return true;
}

std::string WindowText(HWND window, DWORD boundMs)
{
    // WM_GETTEXT is carried across processes; with a bound, a hung window
    // cannot hang the caller.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, boundMs, &length)) return {};
    // The extra byte is for the closing zero, which the size given to WM_GETTEXT includes: a
    // length of 5 makes a buffer of 6.
    std::vector<char> text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, boundMs, &copied))
        return {};
    // The count comes from the other window, so it is held to the buffer. A failed call and an
    // empty text both give "".
    return std::string(text.data(), copied < text.size() ? copied : text.size() - 1);
}

std::string ClassNameOf(HWND window)
{
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

namespace {

struct BoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the system's dialog class, so a visible dialog of the process matches even if it
    // is no message box.
    if (owner != search->processId || !IsWindowVisible(window) || lstrcmpA(name, "#32770") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindMessageBox(DWORD processId)
{
    BoxSearch search{processId, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs)
{
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeoutMs);
    return box;
}

std::string MessageBoxText(HWND box)
{
    constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;
    // The text lies in a child control; the box's own window text is its caption.
    return WindowText(GetDlgItem(box, MESSAGE_BOX_TEXT_ID));
}

void ClickChild(HWND child)
{
    const POINT centre = WindowCentre(child);
    ClickAt(centre.x, centre.y);
}
