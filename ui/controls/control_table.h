// Controls: child windows known by an id (a number, or with ID_AUTO the
// address of their record), kept in one table for the whole process, with
// per-kind operation tables and the common creation path of text, frame
// and button controls.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "runtime/object_table.h"
#include "vantrel/ui.h"

namespace vantrel {

constexpr int32_t CONTROL_TABLE_INITIAL_LIMIT = 30;
constexpr int CONTROL_TYPE_SLOTS = 27;

// Per-kind operations; an empty slot means the plain Windows call. Every
// operation takes the control's window first.
struct ControlType {
    void (*destroy)(HWND window);                    // empty: DestroyWindow
    LRESULT (*getState)(HWND window);
    LRESULT (*setState)(HWND window, LPARAM value);
    void* reserved3;
    void (*setText)(HWND window, const char* text);  // empty: SetWindowTextA
    void* reserved[CONTROL_TYPE_SLOTS - 5];
};
static_assert(sizeof(ControlType) == CONTROL_TYPE_SLOTS * sizeof(void*), "27 operation slots");

struct ControlRecord {
    HWND window;                // null marks a free slot
    const ControlType* type;
    HANDLE image;               // image controls: the bitmap or icon shown
    WNDPROC previousProc;       // the procedure the control's own replaced
};
static_assert(sizeof(ControlRecord) == 16, "a control record is four 32-bit fields");

using ControlTableType = ObjectTable<ControlRecord, &ControlRecord::window, true>;
extern ControlTableType ControlTable;

// State of the controls part, cleared by ControlsInit.
extern HWND ControlParent;        // parent of controls created from now on
extern HFONT DefaultControlFont;  // the stock DEFAULT_GUI_FONT
extern ControlType TextKindTable;
extern ControlType ButtonKindTable;
extern ControlType ImageKindTable;

void ControlsInit();
// The record the new control of this id will use (a control that holds the
// number is destroyed first); null for an id outside the domain.
ControlRecord* AcquireControlSlot(ObjectId id);
// The steps every kind's creation shares: the slot (AcquireControlSlot),
// the window made with the control id as its menu-handle argument and the
// text whole, the record's window and kind filled in, and the window
// subclassed with `procedure` (the one it replaced kept in previousProc).
// Null when the id gets no slot, the window cannot be made or the system
// refuses the subclass; the slot is then free and no window is left.
ControlRecord* OpenControl(ObjectId id, const char* className, const ControlType* kindTable, WNDPROC procedure,
                           DWORD style, DWORD extendedStyle, const char* text, int32_t x, int32_t y,
                           int32_t width, int32_t height);
// What a creation returns: the window handle for a numbered id, the record
// address for ID_AUTO.
intptr_t ControlCreationResult(ObjectId id, const ControlRecord* record);
// The window handle for a numbered id, the record address for ID_AUTO, 0 on failure.
intptr_t CreateControlWindow(ObjectId id, const char* className, const ControlType* kindTable,
                             DWORD style, DWORD extendedStyle, const char* text, int32_t x,
                             int32_t y, int32_t width, int32_t height);
LRESULT CALLBACK ControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vantrel
