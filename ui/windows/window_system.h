// Top-level windows: one class per window, the opening flags, the Tab and
// Shift+Tab shortcut table, and closing one window or all of them.
#pragma once

#include <windows.h>

#include "runtime/object_table.h"

constexpr int32_t WINDOW_TABLE_INITIAL_LIMIT = 10;

// Opening flags: a window style with three bits of the runtime's own.
constexpr DWORD WINDOW_CENTRE_SCREEN = 0x1;
constexpr DWORD WINDOW_CENTRE_ACTIVE = 0x2;   // wins over WINDOW_CENTRE_SCREEN
constexpr DWORD WINDOW_INVISIBLE = 0x10000000;  // the WS_VISIBLE bit, meaning "hidden" here
constexpr DWORD DEFAULT_WINDOW_STYLE = WS_CAPTION;

constexpr int WINDOW_CLASS_NAME_SIZE = 50;
constexpr int FOCUS_SHORTCUT_COUNT = 2;

struct WindowRecord {
    HWND window;            // 0 marks a free slot
    int32_t shortcutCount;  // 2 once the table is built
    ACCEL* shortcutArray;   // main-heap block the table was made from
    HACCEL shortcutTable;
};
static_assert(sizeof(WindowRecord) == 16, "a window record is four 32-bit fields");

using WindowTableType = ObjectTable<WindowRecord, &WindowRecord::window, true>;
extern WindowTableType WindowTable;

extern WNDCLASSA WindowClassTemplate;
extern char WindowClassName[WINDOW_CLASS_NAME_SIZE];

void InitWindowSystem();
// The window handle for a numbered id, the record address for ID_AUTO, 0 on failure.
intptr_t CreateTopLevelWindow(ObjectId id, int32_t x, int32_t y, int32_t clientWidth,
                              int32_t clientHeight, DWORD flags, const char* title);
HWND CurrentWindowHandle();
void DestroyTopLevelWindow(ObjectId id);
void DestroyAllWindows();
void FormatWindowClassName(ObjectId id);
void BuildFocusShortcutTable(ObjectId id);
