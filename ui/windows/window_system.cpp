// Top-level windows: the class template, one class per window, creation with
// the opening flags and placement, the focus shortcut table, closing.
#include "ui/windows/window_system.h"

#include <stdint.h>

#include "runtime/heaps.h"
#include "vantrel/core.h"
#include "ui/windows/coordinates.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"
#include "ui/windows/live_sizing.h"
#include "ui/windows/message_translation.h"

namespace vantrel {

WindowTableType WindowTable;
WNDCLASSA WindowClassTemplate;
char WindowClassName[WINDOW_CLASS_NAME_SIZE];

namespace {

constexpr int PROGRAM_ICON_NUMBER = 1;
constexpr int CLASS_BACKGROUND_COLOUR = COLOR_BTNFACE + 1;  // a system colour index + 1 stands for its brush
const char TEMPLATE_CLASS_NAME[] = "TemplateClass";

enum CentringMode : int32_t { CENTRE_NONE = 0, CENTRE_ON_SCREEN = 1, CENTRE_ON_ACTIVE = 2 };

// Where the window being created goes; kept process-wide like all window state.
struct PlacementRecord {
    int32_t x;
    int32_t y;
    RECT adjusted;      // the frame AdjustWindowRect puts round an empty client area
    RECT activeWindow;  // the window centred on
    int32_t centring;   // CentringMode
};

HWND CurrentWindow;
PlacementRecord Placement;

static_assert(sizeof(ACCEL) == 6, "two shortcut entries make a 12-byte array");

// Halving that rounds down for negative values too (an arithmetic shift).
int32_t HalfDown(int32_t value)
{
    return value >> 1;
}

// The leftmost (topmost) coordinate that centres `size` in `extent`; a size
// larger than the extent is taken as the extent, so the window starts at 0.
int32_t CentreOnScreen(int32_t extent, int32_t size)
{
    if (size > extent) size = extent;
    return HalfDown(extent) - HalfDown(size);
}

int32_t CentreOnWindow(int32_t low, int32_t high, int32_t size)
{
    const int32_t position =
        HeldInRange(int64_t{low} + HalfDown(CoordinateDifference(high, low)) - HalfDown(size));
    return position < 0 ? 0 : position;
}

// What the opening flags make of a window: its style, how it is placed,
// whether it is maximised after creation.
struct Opening {
    DWORD style;
    int32_t centring;  // CentringMode
    bool maximise;
};

Opening OpeningFromFlags(DWORD flags)
{
    Opening opening{flags, CENTRE_NONE, false};
    if (opening.style & WINDOW_CENTRE_SCREEN) {
        opening.style &= ~WINDOW_CENTRE_SCREEN;
        opening.centring = CENTRE_ON_SCREEN;
    }
    if (opening.style & WINDOW_CENTRE_ACTIVE) {
        opening.style &= ~WINDOW_CENTRE_ACTIVE;
        opening.centring = CENTRE_ON_ACTIVE;
    }
    if (opening.style == 0 || opening.style == WINDOW_INVISIBLE) opening.style |= DEFAULT_WINDOW_STYLE;
    if (opening.style & WINDOW_INVISIBLE) {
        opening.style &= ~WINDOW_INVISIBLE;
    } else {
        opening.style |= WS_VISIBLE;
        opening.maximise = (opening.style & WS_MAXIMIZE) != 0;
    }
    return opening;
}

// The outer size for a client size. The frame AdjustWindowRect puts round a
// client area depends on the style alone, so it is measured round an empty
// rectangle and added to the size without a sum that could overflow. A menu
// attached later takes its height out of the client area.
SIZE OuterSize(int32_t clientWidth, int32_t clientHeight, DWORD style)
{
    Placement.adjusted = RECT{0, 0, 0, 0};
    AdjustWindowRect(&Placement.adjusted, style, FALSE);
    const int64_t frameWidth = static_cast<int64_t>(Placement.adjusted.right) - Placement.adjusted.left;
    const int64_t frameHeight = static_cast<int64_t>(Placement.adjusted.bottom) - Placement.adjusted.top;
    SIZE outer;
    outer.cx = HeldInRange(clientWidth + frameWidth);
    outer.cy = HeldInRange(clientHeight + frameHeight);
    return outer;
}

// The outer top-left corner: as given, or centred on the active window or
// on the screen.
void PlaceWindow(int32_t x, int32_t y, SIZE outer, int32_t centring)
{
    Placement.centring = centring;
    Placement.x = x;
    Placement.y = y;
    if (Placement.centring == CENTRE_ON_ACTIVE) {
        HWND active = GetActiveWindow();
        if (active) {
            GetWindowRect(active, &Placement.activeWindow);
            Placement.x = CentreOnWindow(Placement.activeWindow.left, Placement.activeWindow.right, outer.cx);
            Placement.y = CentreOnWindow(Placement.activeWindow.top, Placement.activeWindow.bottom, outer.cy);
        } else {
            Placement.centring = CENTRE_ON_SCREEN;
        }
    }
    if (Placement.centring == CENTRE_ON_SCREEN) {
        Placement.x = CentreOnScreen(GetSystemMetrics(SM_CXSCREEN), outer.cx);
        Placement.y = CentreOnScreen(GetSystemMetrics(SM_CYSCREEN), outer.cy);
    }
}

}  // namespace

void InitWindowSystem()
{
    WindowTable = WindowTableType{};
    WindowClassTemplate = WNDCLASSA{};
    WindowClassName[0] = '\0';
    CurrentWindow = nullptr;
    Placement = PlacementRecord{};
    EventState = EventRecord{};
    PendingEvent = 0;
    CurrentMessage = MSG{};
    SizingState = SizingRecord{};

    ObjectTableInit(WindowTable, WINDOW_TABLE_INITIAL_LIMIT);

    WindowClassTemplate.style = CS_DBLCLKS;
    WindowClassTemplate.lpfnWndProc = TopLevelWindowProc;
    WindowClassTemplate.hInstance = ProgramInstance;
    WindowClassTemplate.hIcon = LoadIconA(ProgramInstance, MAKEINTRESOURCEA(PROGRAM_ICON_NUMBER));
    WindowClassTemplate.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    WindowClassTemplate.hbrBackground = reinterpret_cast<HBRUSH>(CLASS_BACKGROUND_COLOUR);
    WindowClassTemplate.lpszClassName = TEMPLATE_CLASS_NAME;
    RegisterClassA(&WindowClassTemplate);
    // Every later registration names the class of the window being made.
    WindowClassTemplate.lpszClassName = WindowClassName;
}

intptr_t CreateTopLevelWindow(ObjectId id, int32_t x, int32_t y, int32_t clientWidth,
                              int32_t clientHeight, DWORD flags, const char* title)
{
    WindowRecord* record = ObjectTableObtain(WindowTable, id);
    // An id outside the domain, or a heap that cannot grow the table.
    if (!record) return 0;
    const bool numbered = id != ID_AUTO;
    if (numbered) {
        DestroyTopLevelWindow(id);
    } else {
        id = reinterpret_cast<ObjectId>(record);
    }

    FormatWindowClassName(id);
    RegisterClassA(&WindowClassTemplate);

    const Opening opening = OpeningFromFlags(flags);
    const SIZE outer = OuterSize(clientWidth, clientHeight, opening.style);
    PlaceWindow(x, y, outer, opening.centring);

    HWND window = CreateWindowExA(0, WindowClassName, title, opening.style, Placement.x, Placement.y,
                                  outer.cx, outer.cy, nullptr, nullptr, ProgramInstance, nullptr);
    // The creation's own messages never grow the table, but the record is
    // looked up again rather than trusted across them.
    record = numbered ? ObjectTableObtain(WindowTable, id) : record;
    record->window = window;
    if (!window) {
        // Nobody learns a dynamic record's address when its window failed,
        // so neither it nor the class named after it could ever be freed.
        if (!numbered) {
            UnregisterClassA(WindowClassName, ProgramInstance);
            ObjectTableFree(WindowTable, id);
        }
        return 0;
    }

    CurrentWindow = window;
    if (opening.maximise) ShowWindow(window, SW_MAXIMIZE);
    BuildFocusShortcutTable(id);
    return numbered ? reinterpret_cast<intptr_t>(window) : id;
}

HWND CurrentWindowHandle()
{
    return CurrentWindow;
}

void DestroyTopLevelWindow(ObjectId id)
{
    WindowRecord* record = ObjectTableLookup(WindowTable, id).found;
    if (!record) return;
    DestroyWindow(record->window);
    // Procedures run by the destruction may open windows and move the
    // table: the record is looked up again, as the creation path does.
    record = ObjectTableSlot(WindowTable, id);
    FormatWindowClassName(id);
    UnregisterClassA(WindowClassName, ProgramInstance);
    if (record->shortcutCount != 0) {
        HeapFree(MainHeap, 0, record->shortcutArray);
        DestroyAcceleratorTable(record->shortcutTable);
    }
    ObjectTableFree(WindowTable, id);
}

void DestroyAllWindows()
{
    ObjectTableCloseAll(WindowTable, DestroyTopLevelWindow);
}

void FormatWindowClassName(ObjectId id)
{
    // The id as a signed 32-bit number: a record address reads as itself,
    // since the program is not large-address aware.
    int32_t number = static_cast<int32_t>(id);
    wvsprintfA(WindowClassName, "WindowClass_%ld", reinterpret_cast<va_list>(&number));
}

void BuildFocusShortcutTable(ObjectId id)
{
    WindowRecord* record = ObjectTableLookup(WindowTable, id).found;
    if (!record) return;
    auto* entries = static_cast<ACCEL*>(HeapAlloc(MainHeap, 0, FOCUS_SHORTCUT_COUNT * sizeof(ACCEL)));
    if (!entries) {
        // Without the array the window simply has no Tab cycling, and
        // closing it frees nothing.
        record->shortcutCount = 0;
        record->shortcutArray = nullptr;
        record->shortcutTable = nullptr;
        return;
    }
    entries[0] = ACCEL{FVIRTKEY | FNOINVERT, VK_TAB, CMD_FOCUS_NEXT};
    entries[1] = ACCEL{FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, CMD_FOCUS_PREV};
    record->shortcutCount = FOCUS_SHORTCUT_COUNT;
    record->shortcutArray = entries;
    record->shortcutTable = CreateAcceleratorTableA(entries, FOCUS_SHORTCUT_COUNT);
}

}  // namespace vantrel
