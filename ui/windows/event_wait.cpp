// The event wait: one message per call, through the active window's focus
// shortcuts, answered with the event it raised or its message number.
#include "ui/windows/event_wait.h"

#include "runtime/work_area.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

namespace vantrel {

MSG CurrentMessage;

namespace {

constexpr BOOL GET_MESSAGE_FAILED = -1;

// GetClassNameA with this limit gives at most four characters.
constexpr int FOCUS_CLASS_PREFIX_SIZE = 5;

POINT PointerScratch;
RECT ClientScratch;

bool KeyDown(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

// Tab alone, with the focus in a rich edit control: the control takes Tab
// as an ordinary key. Tab is asked first, so that any other key costs one
// GetKeyState (a server round trip under Wine).
bool TabBelongsToRichEdit()
{
    if (!KeyDown(VK_TAB) || KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT) || KeyDown(VK_MENU)) return false;
    HWND focus = GetFocus();
    if (!focus) return false;
    char prefix[FOCUS_CLASS_PREFIX_SIZE] = "";
    GetClassNameA(focus, prefix, FOCUS_CLASS_PREFIX_SIZE);
    return TextStartsWith(prefix, "Rich") != 0;
}

// The pointer in client coordinates of the current window, both edges
// inclusive; false when it lies outside, or there is no such window.
bool PointerInCurrentClient()
{
    HWND window = CurrentWindowHandle();
    GetCursorPos(&PointerScratch);
    if (!ScreenToClient(window, &PointerScratch) || !GetClientRect(window, &ClientScratch)) return false;
    return PointerScratch.x >= 0 && PointerScratch.x <= ClientScratch.right && PointerScratch.y >= 0 &&
           PointerScratch.y <= ClientScratch.bottom;
}

}  // namespace

int32_t NextEvent()
{
    EventState.subKind = SUBKIND_NONE;
    if (PendingEvent != 0) {
        const int32_t pending = PendingEvent;
        PendingEvent = 0;
        EventState.eventCode = 0;
        return pending;
    }

    // WM_QUIT is pumped and returned like any other message. A failed wait
    // leaves the record as it was: dispatching it again would repeat the
    // last message for ever, so the caller is told instead. An event code
    // raised outside the wait stays for the next wait that dispatches.
    if (GetMessageA(&CurrentMessage, nullptr, 0, 0) == GET_MESSAGE_FAILED) return EVENT_WAIT_FAILED;

    // Every shortcut table holds the two Tab entries alone, FVIRTKEY both,
    // which TranslateAcceleratorA matches only in a key-down of Tab. For
    // every other message the lookup cannot change the outcome and is
    // skipped: it costs a server round trip or two under Wine (GetActiveWindow,
    // GetKeyState), as much as the rest of the message's way.
    bool translated = false;
    if ((CurrentMessage.message == WM_KEYDOWN || CurrentMessage.message == WM_SYSKEYDOWN) &&
        CurrentMessage.wParam == VK_TAB) {
        HWND active = GetActiveWindow();
        HACCEL table = FindShortcutTable(active);
        translated = table && TranslateAcceleratorA(active, table, &CurrentMessage);
    }
    if (!translated) {
        TranslateMessage(&CurrentMessage);
        DispatchMessageA(&CurrentMessage);
    }

    const int32_t result =
        EventState.eventCode != 0 ? EventState.eventCode : static_cast<int32_t>(CurrentMessage.message);
    EventState.eventCode = 0;
    return result;
}

HACCEL FindShortcutTable(HWND window)
{
    if (TabBelongsToRichEdit()) return nullptr;
    // A free record may keep a destroyed table, but the find never offers
    // one: no window (no active window) matches nothing.
    const WindowRecord* record =
        ObjectTableFind(WindowTable, [window](const WindowRecord& candidate) { return candidate.window == window; });
    return record ? record->shortcutTable : nullptr;
}

int32_t PointerClientX()
{
    return PointerInCurrentClient() ? PointerScratch.x : -1;
}

int32_t PointerClientY()
{
    return PointerInCurrentClient() ? PointerScratch.y : -1;
}

int32_t ReportingControlId()
{
    return EventState.sourceId;
}

int32_t ChosenMenuItemId()
{
    return EventState.sourceId;
}

}  // namespace vantrel
