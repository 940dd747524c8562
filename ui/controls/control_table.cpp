#include "ui/controls/control_table.h"

#include <commctrl.h>

#include "vantrel/core.h"
#include "runtime/work_area.h"
#include "ui/controls/image_control.h"

namespace vantrel {

ControlTableType ControlTable;
HWND ControlParent;
HFONT DefaultControlFont;
ControlType TextKindTable;
ControlType ButtonKindTable;
ControlType ImageKindTable;

void ControlsInit()
{
    ControlParent = nullptr;
    DefaultControlFont = nullptr;
    TextKindTable = ControlType{};
    ButtonKindTable = ControlType{};
    ImageKindTable = ControlType{};
    ControlTable = ControlTableType{};
    imageClassProc = nullptr;
    suppressRightUp = 0;

    ObjectTableInit(ControlTable, CONTROL_TABLE_INITIAL_LIMIT);
    // A stock object: shared by every control and never deleted.
    DefaultControlFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    InitCommonControls();
}

HWND SetControlParent(HWND window)
{
    ControlParent = window;
    return window;
}

ControlRecord* AcquireControlSlot(ObjectId id)
{
    ControlRecord* record = ObjectTableObtain(ControlTable, id);
    // An id outside the domain gets no slot, and must not destroy whatever
    // control its value happens to name.
    if (!record || id == ID_AUTO) return record;
    DestroyControl(id);
    // Destroying runs window procedures, which may create controls and grow
    // the table; the record is indexed afresh.
    return ObjectTableSlot(ControlTable, id);
}

namespace {

// Under Wine CreateWindowExA carries a text's length in 16 bits: a longer
// text fails the creation or is cut. SetWindowTextA takes any length, so a
// longer text is set once the window exists.
constexpr int32_t LONGEST_CREATION_TEXT = 32766;

// The id a control is known by: the number, or for ID_AUTO its record's address.
ObjectId ControlIdFor(ObjectId id, const ControlRecord* record)
{
    return id == ID_AUTO ? reinterpret_cast<ObjectId>(record) : id;
}

}  // namespace

ControlRecord* OpenControl(ObjectId id, const char* className, const ControlType* kindTable, WNDPROC procedure,
                           DWORD style, DWORD extendedStyle, const char* text, int32_t x, int32_t y,
                           int32_t width, int32_t height)
{
    ControlRecord* record = AcquireControlSlot(id);
    if (!record) return nullptr;
    const ObjectId controlId = ControlIdFor(id, record);

    const bool setTextLater = TextLength(text) > LONGEST_CREATION_TEXT;
    HWND window = CreateWindowExA(extendedStyle, className, setTextLater ? EMPTY_TEXT : text, style, x, y,
                                  width, height, ControlParent, reinterpret_cast<HMENU>(controlId),
                                  ProgramInstance, nullptr);
    if (window) {
        if (setTextLater) SetWindowTextA(window, text);
        // Creation sends messages to the parent, whose procedure may have grown the table.
        record = ObjectTableSlot(ControlTable, controlId);
        record->window = window;
        record->type = kindTable;
        // No class procedure is null, so a null one is a refused subclass.
        record->previousProc =
            reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(procedure)));
        if (record->previousProc) return record;
    }
    // Unsubclassed, a window would never free its record on its last
    // message, and nobody learns an unused dynamic record's address: either
    // would never be freed (a numbered slot is free by now, or would have
    // been taken over). The record goes first: the window's destruction
    // runs procedures that may grow the table.
    ObjectTableFree(ControlTable, controlId);
    if (window) DestroyWindow(window);
    return nullptr;
}

intptr_t ControlCreationResult(ObjectId id, const ControlRecord* record)
{
    return id == ID_AUTO ? reinterpret_cast<intptr_t>(record) : reinterpret_cast<intptr_t>(record->window);
}

intptr_t CreateControlWindow(ObjectId id, const char* className, const ControlType* kindTable,
                             DWORD style, DWORD extendedStyle, const char* text, int32_t x,
                             int32_t y, int32_t width, int32_t height)
{
    ControlRecord* record = OpenControl(id, className, kindTable, ControlSubclassProc, style, extendedStyle,
                                        text, x, y, width, height);
    if (!record) return 0;
    SendMessageA(record->window, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultControlFont), TRUE);
    return ControlCreationResult(id, record);
}

LRESULT CALLBACK ControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const ObjectId id = GetWindowLongA(window, GWL_ID);
    ControlRecord* record = ObjectTableLookup(ControlTable, id).found;
    if (!record) return DefWindowProcA(window, message, wParam, lParam);

    // Freeing a dynamic record releases its memory, so the procedure is read first.
    WNDPROC previous = record->previousProc;
    // Only this window's own record is freed, never that of a later control of the same id.
    if (message == WM_NCDESTROY && record->window == window) ObjectTableFree(ControlTable, id);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

void SetControlText(ObjectId id, const char* text)
{
    const ControlRecord* record = ObjectTableLookup(ControlTable, id).found;
    if (!record) return;
    if (!text) text = "";
    if (record->type && record->type->setText) {
        record->type->setText(record->window, text);
    } else {
        SetWindowTextA(record->window, text);
    }
}

void DestroyControl(ObjectId id)
{
    const ControlRecord* record = ObjectTableLookup(ControlTable, id).found;
    if (!record) return;
    if (record->type && record->type->destroy) {
        record->type->destroy(record->window);
    } else {
        DestroyWindow(record->window);
    }
}

}  // namespace vantrel
