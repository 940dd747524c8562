// The one window procedure of all runtime windows, and the translation of
// their messages into numbered events for the event loop.
#include "ui/windows/message_translation.h"

#include <commctrl.h>

#include "runtime/work_area.h"
#include "ui/windows/events.h"
#include "ui/windows/focus_cycling.h"
#include "ui/windows/live_sizing.h"

namespace vantrel {

EventRecord EventState;
int32_t PendingEvent;

namespace {

constexpr int TRANSLATOR_CLASS_NAME_SIZE = 50;
// A control whose id reads as this reports a menu item in the low word.
constexpr LONG MENU_REPORTING_CONTROL_ID = -10000;

// The notification codes the translator knows, as the controls send them.
static_assert(static_cast<int32_t>(NM_CLICK) == -2 && static_cast<int32_t>(NM_DBLCLK) == -3 &&
                  static_cast<int32_t>(NM_RCLICK) == -5 && static_cast<int32_t>(NM_RDBLCLK) == -6,
              "click notifications");
static_assert(static_cast<int32_t>(LVN_ITEMACTIVATE) == -114 && static_cast<int32_t>(LVN_ITEMCHANGED) == -101 &&
                  static_cast<int32_t>(TVN_SELCHANGEDA) == -402,
              "list and tree view notifications");
static_assert(static_cast<int32_t>(DTN_DATETIMECHANGE) == -759 && static_cast<int32_t>(MCN_SELCHANGE) == -749 &&
                  static_cast<int32_t>(UDN_DELTAPOS) == -722,
              "date, month and up-down notifications");

char TranslatorClassName[TRANSLATOR_CLASS_NAME_SIZE];

// Reads the class of `window` into the translator's buffer; a failed
// call leaves the empty name, which matches no prefix.
void ReadClassName(HWND window)
{
    TranslatorClassName[0] = '\0';
    GetClassNameA(window, TranslatorClassName, TRANSLATOR_CLASS_NAME_SIZE);
}

// Every prefix is the first four characters of a class, case-sensitive.
bool ClassBegins(const char* prefix)
{
    return TextStartsWith(TranslatorClassName, prefix) != 0;
}

void RaiseEvent(int32_t code, int32_t sourceId)
{
    EventState.eventCode = code;
    EventState.sourceId = sourceId;
}

// Click kinds of tree and list views; SUBKIND_NONE for anything else.
int32_t ViewNotificationSubKind(UINT code)
{
    switch (code) {
    case NM_CLICK: return SUBKIND_LEFT_CLICK;
    case NM_DBLCLK: return SUBKIND_LEFT_DOUBLE_CLICK;
    case NM_RCLICK: return SUBKIND_RIGHT_CLICK;
    case NM_RDBLCLK: return SUBKIND_RIGHT_DOUBLE_CLICK;
    case LVN_ITEMACTIVATE: return SUBKIND_LEFT_DOUBLE_CLICK;
    default: return SUBKIND_NONE;
    }
}

void TranslateNotify(const NMHDR* header)
{
    // A WM_NOTIFY without its header carries nothing to report.
    if (!header) return;
    const UINT code = header->code;
    const int32_t sourceId = static_cast<int32_t>(header->idFrom);
    ReadClassName(header->hwndFrom);
    if (ClassBegins("SysT") || ClassBegins("SysL")) {
        const int32_t subKind = ViewNotificationSubKind(code);
        if (subKind != SUBKIND_NONE) EventState.subKind = subKind;
        // A sub-kind set earlier in the same wait counts as well.
        if (EventState.subKind != SUBKIND_NONE || code == TVN_SELCHANGEDA || code == LVN_ITEMCHANGED) {
            RaiseEvent(EVENT_CONTROL, sourceId);
            return;
        }
    }
    // A date and time picker's new date, a month calendar's new selection.
    if ((ClassBegins("SysD") && code == DTN_DATETIMECHANGE) || (ClassBegins("SysM") && code == MCN_SELCHANGE)) {
        RaiseEvent(EVENT_CONTROL, sourceId);
    } else if (code == UDN_DELTAPOS) {
        RaiseEvent(EVENT_CONTROL, sourceId);
        EventState.subKind = reinterpret_cast<const NMUPDOWN*>(header)->iDelta;
    }
}

void TranslateControlCommand(WPARAM wParam, HWND control)
{
    EventState.eventCode = EVENT_CONTROL;
    EventState.subKind = HIWORD(wParam);
    EventState.sourceId = GetWindowLongA(control, GWL_ID);
    if (EventState.sourceId == MENU_REPORTING_CONTROL_ID) RaiseEvent(EVENT_MENU, LOWORD(wParam));
    ReadClassName(control);
    if (ClassBegins("List")) {
        // Of a list box's notifications only a new selection and a double
        // click are events; a selection counts as a click.
        if (EventState.subKind == LBN_SELCHANGE) {
            EventState.subKind = SUBKIND_LEFT_CLICK;
        } else if (EventState.subKind != LBN_DBLCLK) {
            EventState.eventCode = 0;
        }
    }
}

void TranslateCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0) {
        TranslateControlCommand(wParam, reinterpret_cast<HWND>(lParam));
    } else if (HIWORD(wParam) == 0) {
        RaiseEvent(EVENT_MENU, static_cast<int32_t>(wParam));
    } else if (LOWORD(wParam) == CMD_FOCUS_NEXT) {
        FocusNextTabStop();
    } else if (LOWORD(wParam) == CMD_FOCUS_PREV) {
        FocusPreviousTabStop();
    } else {
        RaiseEvent(EVENT_MENU, LOWORD(wParam));
    }
}

void TranslateNotifyIcon(WPARAM wParam, LPARAM lParam)
{
    EventState.eventCode = 0;
    EventState.sourceId = static_cast<int32_t>(wParam);
    int32_t subKind;
    switch (lParam) {
    case WM_LBUTTONUP: subKind = SUBKIND_LEFT_CLICK; break;
    case WM_RBUTTONUP: subKind = SUBKIND_RIGHT_CLICK; break;
    case WM_LBUTTONDBLCLK: subKind = SUBKIND_LEFT_DOUBLE_CLICK; break;
    case WM_RBUTTONDBLCLK: subKind = SUBKIND_RIGHT_DOUBLE_CLICK; break;
    default: return;  // pointer moves over the icon are no event
    }
    EventState.eventCode = EVENT_NOTIFY_ICON;
    EventState.subKind = subKind;
}

}  // namespace

LRESULT CALLBACK TopLevelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = TranslateWindowMessage(window, message, wParam, lParam);
    if (result == NOT_HANDLED) return DefWindowProcA(window, message, wParam, lParam);
    return result;
}

LRESULT TranslateWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT sizing = LiveSizingHandler(window, message, wParam, lParam);
    if (sizing != NOT_HANDLED) return sizing;

    switch (message) {
    case MSG_CONTROL_EVENT:
        EventState.eventCode = EVENT_CONTROL;
        EventState.sourceId = static_cast<int32_t>(wParam);
        EventState.subKind = static_cast<int32_t>(lParam);
        return lParam;
    case WM_NOTIFY:
        TranslateNotify(reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The scroll bar control's id; a window's own scroll bar reads as 0.
        RaiseEvent(EVENT_CONTROL, GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_ID));
        return 0;
    case WM_COMMAND:
        TranslateCommand(wParam, lParam);
        return 0;
    case MSG_NOTIFY_ICON:
        // Answered at once; the event comes when the wait dispatches the copy.
        PostMessageA(window, MSG_NOTIFY_ICON_REPOST, wParam, lParam);
        return 0;
    case MSG_NOTIFY_ICON_REPOST:
        TranslateNotifyIcon(wParam, lParam);
        return 0;
    case WM_MOVE:
        EventState.eventCode = EVENT_MOVE;
        return 0;
    case WM_CLOSE:
        // The program decides whether the window goes.
        EventState.eventCode = EVENT_CLOSE;
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) return NOT_HANDLED;
        PendingEvent = EVENT_SIZE;
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) PendingEvent = EVENT_ACTIVATE;
        return 1;
    default:
        return NOT_HANDLED;
    }
}

}  // namespace vantrel
