// Top-level windows: one class per window, the opening flags, the Tab and
// Shift+Tab shortcut table, and closing one window or all of them.
#pragma once

#include <windows.h>

#include "runtime/object_table.h"
#include "vantrel/ui.h"

namespace vantrel {

constexpr int32_t WINDOW_TABLE_INITIAL_LIMIT = 10;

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
void FormatWindowClassName(ObjectId id);
void BuildFocusShortcutTable(ObjectId id);

}  // namespace vantrel
