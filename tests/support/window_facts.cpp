/*
 * Answers questions about windows of this or another process and looks windows up by their title.
 * A search by title runs from WaitForTopLevelWindow, which polls, through FindTopLevelWindow to
 * MatchTitle, which leaves its result in a Search on the caller's stack. FindCloseBox asks the
 * window itself, one HitTest per point, while text is read with two bounded messages, the length
 * first and the characters second. Nothing is kept between calls, so each answer holds only for
 * the moment it was given.
 */
#include "tests/support/window_facts.h"

#include <cstdio>
#include <vector>

#include "tests/support/wait.h"

namespace {

// Applies to each probe by itself, not to a whole FindCloseBox walk.
constexpr DWORD HIT_TEST_BOUND_MS = 2000;

// EnumWindows returns only when the walk is over, so this can live on the caller's stack. A
// processId of 0 accepts windows of every process.
struct Search {
    const char* title;
    DWORD processId;
    HWND found;
};

// TRUE goes on to the next window and FALSE stops at the first match. EnumWindows then returns
// FALSE as well, so the caller has to look at `found` and not at that result.
BOOL CALLBACK MatchTitle(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    if (search->processId) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId) return TRUE;
    }
    // For a window of another process this reads the stored caption without sending a message, so
    // a hung program does not block the search.
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    if (lstrcmpA(title, search->title) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

LRESULT HitTest(HWND window, int x, int y)
{
    // A probe without an answer in time reads as HTNOWHERE and so counts as "not the close box".
    DWORD_PTR hit = HTNOWHERE;
    SendMessageTimeoutA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, HIT_TEST_BOUND_MS, &hit);
    return static_cast<LRESULT>(hit);
}

}  // namespace

RECT WindowRect(HWND window)
{
    // Zeroed first, so a window that is already gone gives an empty rectangle at the origin.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

RECT ChildRect(HWND child)
{
    RECT rect = WindowRect(child);
    // The RECT is passed as two points. With the parent's client origin at (100, 200) on the
    // screen, (110, 210)-(160, 230) becomes (10, 10)-(60, 30).
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

std::string DescribeRect(const RECT& rect)
{
    // Six 32-bit numbers of at most 11 characters each and 11 characters of punctuation make 77,
    // so the text is never cut.
    char text[96];
    std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld) %ldx%ld", static_cast<long>(rect.left),
                  static_cast<long>(rect.top), static_cast<long>(rect.right), static_cast<long>(rect.bottom),
                  static_cast<long>(rect.right - rect.left), static_cast<long>(rect.bottom - rect.top));
    return text;
}

std::string ClassNameOf(HWND window)
{
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool ClassRegistered(const std::string& name)
{
    WNDCLASSA info{};
    return GetClassInfoA(GetModuleHandleA(nullptr), name.c_str(), &info) != FALSE;
}

std::string ClassNameFor(intptr_t id)
{
    char name[40];
    std::snprintf(name, sizeof name, "WindowClass_%ld", static_cast<long>(id));
    return name;
}

std::string WindowText(HWND window, DWORD boundMs)
{
    // WM_GETTEXT is carried across processes; with a bound, a hung window
    // cannot hang the caller.
    DWORD_PTR length = 0;
    // Both messages have the bound to themselves, so the call can take up to twice boundMs.
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, boundMs, &length)) return {};
    std::vector<char> text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, boundMs, &copied))
        return {};
    // The text may change between the two messages. The count is therefore held to the buffer less
    // its terminator: with a length of 3 the buffer has 4, and a reply of 9 would still give 3
    // characters.
    return std::string(text.data(), copied < text.size() ? copied : text.size() - 1);
}

std::wstring WideWindowText(HWND window, DWORD boundMs)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, boundMs, &length)) return {};
    // For the wide messages, length and buffer size count UTF-16 units, not bytes.
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, boundMs, &copied))
        return {};
    return std::wstring(text.data(), copied < text.size() ? copied : text.size() - 1);
}

std::string PrintableWide(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\r') {
            out += "\\r";
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            // A unit has 16 bits, so an escape takes 6 characters and the terminator. A character
            // past U+FFFF comes out as two escapes, one for each surrogate.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string PrintableBytes(const std::string& bytes)
{
    std::string out;
    // Unsigned, because as a signed char 0xFC would be -4 and print as \xFFFFFFFC.
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

HWND FindTopLevelWindow(const char* title, DWORD processId)
{
    Search search{title, processId, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopLevelWindow(const char* title, DWORD timeoutMs, DWORD processId)
{
    HWND window = nullptr;
    // The window is stored on every look, so after a timeout it holds the null of the last one.
    // Even a timeout of 0 looks once.
    WaitUntil([&] { return (window = FindTopLevelWindow(title, processId)) != nullptr; }, timeoutMs);
    return window;
}

void LetWindowSettle(HWND window)
{
    DWORD_PTR ignored;
    UpdateWindow(window);
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
}

bool FindCloseBox(HWND window, POINT* point)
{
    const RECT outer = WindowRect(window);
    // Walk the top band of the window from the right; the close box is the
    // first spot that answers HTCLOSE. Then find its extent along that row
    // and column and aim at the middle, not the edge.
    const int band = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2;
    for (int y = outer.top; y < outer.top + band; ++y)
        for (int x = outer.right - 1; x > outer.right - 80 && x > outer.left; --x) {
            if (HitTest(window, x, y) != HTCLOSE) continue;
            // The walk goes leftwards and downwards, so x is already the right edge and y the top
            // row; only left and bottom are still to be found. A first hit at (490, 10) with left
            // 460 and bottom 30 gives (475, 20).
            int left = x;
            while (HitTest(window, left - 1, y) == HTCLOSE) --left;
            int bottom = y;
            while (HitTest(window, x, bottom + 1) == HTCLOSE) ++bottom;
            *point = {(left + x) / 2, (y + bottom) / 2};
            return true;
        }
    return false;
}
