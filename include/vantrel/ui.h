// Windows, events and controls of the runtime: top-level windows with a
// class of their own and Tab/Shift+Tab focus shortcuts, the blocking event
// wait with its queries, and text, frame, button and image controls known
// by an id. Set up by vantrel::RuntimeStartup (<vantrel/vantrel.h>); like
// everything of the runtime they belong to the thread that set it up.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "vantrel/core.h"

namespace vantrel {

// ---- Events ----------------------------------------------------------------

constexpr int32_t EVENT_MOVE = 3;
constexpr int32_t EVENT_SIZE = 5;
constexpr int32_t EVENT_CLOSE = 16;
constexpr int32_t EVENT_CONTROL = 13100;
constexpr int32_t EVENT_MENU = 13101;
constexpr int32_t EVENT_NOTIFY_ICON = 13102;
constexpr int32_t EVENT_ACTIVATE = 13104;

// wParam = control id, lParam = sub-kind; sent by image controls to their
// top-level window.
constexpr UINT MSG_CONTROL_EVENT = 13103;
// A notification-area icon's callback (wParam = icon id, lParam = mouse
// message), and the copy the translator posts of it.
constexpr UINT MSG_NOTIFY_ICON = 12501;
constexpr UINT MSG_NOTIFY_ICON_REPOST = 12502;

constexpr int32_t SUBKIND_NONE = -1;
constexpr int32_t SUBKIND_LEFT_CLICK = 0;
constexpr int32_t SUBKIND_RIGHT_CLICK = 1;
constexpr int32_t SUBKIND_LEFT_DOUBLE_CLICK = 2;
constexpr int32_t SUBKIND_RIGHT_DOUBLE_CLICK = 3;

// What NextEvent gives when the system cannot deliver a message any more
// (GetMessageA fails): no message number or event code is negative.
constexpr int32_t EVENT_WAIT_FAILED = -1;

// An event code, or the number of the pumped message when it raised none;
// EVENT_WAIT_FAILED, with nothing dispatched, when the wait itself fails.
int32_t NextEvent();
// The pointer in the current window's client coordinates; -1 outside it.
int32_t PointerClientX();
int32_t PointerClientY();
int32_t ReportingControlId();
int32_t ChosenMenuItemId();

// ---- Top-level windows -------------------------------------------------------

// Opening flags: a window style with three bits of the runtime's own.
constexpr DWORD WINDOW_CENTRE_SCREEN = 0x1;
constexpr DWORD WINDOW_CENTRE_ACTIVE = 0x2;     // wins over WINDOW_CENTRE_SCREEN
constexpr DWORD WINDOW_INVISIBLE = 0x10000000;  // the WS_VISIBLE bit, meaning "hidden" here
constexpr DWORD DEFAULT_WINDOW_STYLE = WS_CAPTION;

// The window handle for a numbered id, the record address for ID_AUTO, 0 on failure.
intptr_t CreateTopLevelWindow(ObjectId id, int32_t x, int32_t y, int32_t clientWidth,
                              int32_t clientHeight, DWORD flags, const char* title);
HWND CurrentWindowHandle();
void DestroyTopLevelWindow(ObjectId id);
void DestroyAllWindows();

// ---- Controls ----------------------------------------------------------------

// Gives a text control the sunken edge WS_EX_CLIENTEDGE. The same bit as
// WS_GROUP, which text controls carry anyway.
constexpr DWORD TEXT_BORDER = 0x20000;

// The parent of the controls created from now on; gives the previous one.
HWND SetControlParent(HWND window);
// Each gives the window handle for a numbered id, the record address for
// ID_AUTO, 0 on failure. A control that holds the number is destroyed first.
intptr_t CreateTextControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* text, DWORD flags);
intptr_t CreateFrameControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char* text);
intptr_t CreateButtonControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char* text, DWORD flags);
// Shows one bitmap or icon at the image's size; the image stays the caller's.
intptr_t CreateImageControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                            HANDLE image, DWORD extendedStyle);
void SetControlText(ObjectId id, const char* text);
void DestroyControl(ObjectId id);

}  // namespace vantrel
