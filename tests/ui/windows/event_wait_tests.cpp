// The event wait: pending events before messages, event codes raised
// outside a wait, message numbers, the shortcut tables (and when they do
// not apply), and the pointer queries at the client edge.
#include <string>
#include <vector>

#include "vantrel/core.h"
#include "tests/support/import_slots.h"
#include "tests/support/input.h"
#include "tests/support/runtime_fixture.h"
#include "tests/ui/windows/event_pump.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// A private message that raises no event, so NextEvent returns its number. That tells a fetched
// message apart from an event code.
constexpr UINT MARKER = WM_USER + 7;

// Opens window 0 with a client area of 320 by 200 and empties queue and rows, so each test starts
// with no event left from the opening.
class EventWaitTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        window_ = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 100, 100, 320, 200, 0xCC0000, "Warten"));
        ASSERT_NE(window_, nullptr);
        pump_.Drain();  // what opening the window raised
        pump_.Clear();
    }

    bool MarkerQueued()
    {
        MSG message;
        // The peek is limited to this window and this number and removes nothing, so asking does
        // not change what NextEvent will fetch.
        return PeekMessageA(&message, window_, MARKER, MARKER, PM_NOREMOVE) != FALSE;
    }

    HWND window_ = nullptr;
    EventPump pump_;
};

TEST_F(EventWaitTest, PendingEventComesFirstWithoutFetchingAndClearsTheEventCode)
{
    // Queued before the pending event arises, so the step below has a message it could fetch and
    // must leave alone.
    PostMessageA(window_, MARKER, 0, 0);
    // Moving and resizing outside a wait: WM_MOVE writes the event code,
    // WM_SIZE the pending event.
    SetWindowPos(window_, nullptr, 140, 120, 330, 210, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(PendingEvent, EVENT_SIZE);
    ASSERT_EQ(EventState.eventCode, EVENT_MOVE);

    // A stale value is planted so that the reset by the pending delivery can be seen.
    EventState.subKind = SUBKIND_RIGHT_CLICK;
    EXPECT_EQ(NextEvent(), EVENT_SIZE);
    EXPECT_EQ(EventState.subKind, SUBKIND_NONE);
    EXPECT_EQ(PendingEvent, 0);
    EXPECT_EQ(EventState.eventCode, 0) << "the pending delivery drops the move";
    EXPECT_TRUE(MarkerQueued()) << "no message was fetched";

    // The marker left in the queue comes next, under its own number: had the move code survived,
    // this step would return EVENT_MOVE instead.
    EXPECT_EQ(NextEvent(), static_cast<int32_t>(MARKER));
    EXPECT_FALSE(MarkerQueued());
}

TEST_F(EventWaitTest, LaterPendingEventReplacesAnEarlierOne)
{
    // SWP_NOMOVE keeps the position, so this raises the size event without a move.
    SetWindowPos(window_, nullptr, 0, 0, 300, 190, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(PendingEvent, EVENT_SIZE);
    // The window procedure is called directly, which sets the second pending event before the
    // first has been fetched.
    TranslateWindowMessage(window_, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(NextEvent(), EVENT_ACTIVATE);
    PostMessageA(window_, MARKER, 0, 0);
    EXPECT_EQ(NextEvent(), static_cast<int32_t>(MARKER)) << "the size event was replaced, not queued";
}

TEST_F(EventWaitTest, EventRaisedOutsideAWaitIsReturnedByTheNextDispatch)
{
    // SWP_NOSIZE keeps WM_SIZE away. Only the event code is set and PendingEvent stays 0, so the
    // next step has to fetch a message.
    SetWindowPos(window_, nullptr, 150, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(EventState.eventCode, EVENT_MOVE);
    ASSERT_EQ(PendingEvent, 0);
    PostMessageA(window_, MARKER, 1, 0);
    // The marker is the message fetched, yet the move code left from before is what the step
    // returns. The second marker then gives its own number, because the code was used up.
    EXPECT_EQ(NextEvent(), EVENT_MOVE);
    EXPECT_EQ(CurrentMessage.message, MARKER);
    PostMessageA(window_, MARKER, 2, 0);
    EXPECT_EQ(NextEvent(), static_cast<int32_t>(MARKER));
}

TEST_F(EventWaitTest, MessagesThatRaiseNothingReturnTheirNumbers)
{
    struct Case {
        const char* what;
        void (*post)(HWND window);
        int32_t result;
    };
    // The command has to stay last, since the checks after the loop read the id 104 that it leaves
    // behind. The thread message has no window, so its number must come back without any window
    // procedure taking part.
    const Case cases[] = {
        {"runtime window message", [](HWND w) { PostMessageA(w, MARKER, 0, 0); }, static_cast<int32_t>(MARKER)},
        {"thread message", [](HWND) { PostThreadMessageA(GetCurrentThreadId(), WM_APP + 3, 0, 0); }, WM_APP + 3},
        {"quit", [](HWND) { PostQuitMessage(0); }, WM_QUIT},
        {"posted close", [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); }, EVENT_CLOSE},
        {"posted command", [](HWND w) { PostMessageA(w, WM_COMMAND, 104, 0); }, EVENT_MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.post(window_);
        EXPECT_EQ(NextEvent(), c.result);
        // Each result must also clear the event code, or the next case would return it in place of
        // its own.
        EXPECT_EQ(EventState.eventCode, 0);
    }
    // The posted close was only reported as an event; it did not destroy the window.
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(ChosenMenuItemId(), 104);
    EXPECT_EQ(ReportingControlId(), 104);
}

int Dispatches;
decltype(&DispatchMessageA) RealDispatch;

LRESULT WINAPI CountingDispatch(const MSG* message)
{
    ++Dispatches;
    return RealDispatch(message);
}

BOOL WINAPI FailingGetMessage(MSG*, HWND, UINT, UINT)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

TEST_F(EventWaitTest, AFailedWaitGivesWaitFailedDispatchesNothingAndKeepsTheEventCode)
{
    PostMessageA(window_, MARKER, 0, 0);
    ASSERT_EQ(NextEvent(), static_cast<int32_t>(MARKER));
    SetWindowPos(window_, nullptr, 160, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(EventState.eventCode, EVENT_MOVE);
    Dispatches = 0;
    {
        ImportHook<decltype(&DispatchMessageA)> dispatch(ImportSlot_DispatchMessageA, CountingDispatch);
        RealDispatch = dispatch.Original();
        ImportHook<decltype(&GetMessageA)> fail(ImportSlot_GetMessageA, FailingGetMessage);
        for (int call = 1; call <= 2; ++call) {
            EventState.subKind = SUBKIND_RIGHT_CLICK;
            EXPECT_EQ(NextEvent(), EVENT_WAIT_FAILED) << "call " << call;
            EXPECT_EQ(EventState.subKind, SUBKIND_NONE);
        }
    }
    EXPECT_EQ(Dispatches, 0) << "the last message was dispatched again";
    // The move raised outside a wait goes to the next wait that dispatches.
    EXPECT_EQ(EventState.eventCode, EVENT_MOVE);
    PostMessageA(window_, MARKER, 1, 0);
    EXPECT_EQ(NextEvent(), EVENT_MOVE);
    EXPECT_EQ(CurrentMessage.wParam, 1u);
}

TEST_F(EventWaitTest, ShortcutTablesBelongToRuntimeWindowsOnly)
{
    const intptr_t autoId = CreateTopLevelWindow(ID_AUTO, 10, 10, 100, 80, WINDOW_INVISIBLE, "Auto");
    ASSERT_NE(autoId, 0);
    // With ID_AUTO the returned value is the address of the window's record, while a fixed id such
    // as 0 returns the window handle.
    const WindowRecord* autoRecord = reinterpret_cast<WindowRecord*>(autoId);
    EXPECT_EQ(FindShortcutTable(window_), WindowTable.records[0].shortcutTable);
    EXPECT_EQ(FindShortcutTable(autoRecord->window), autoRecord->shortcutTable);
    // Each runtime window has a table of its own, so the lookup must find the right record and not
    // just any table.
    EXPECT_NE(autoRecord->shortcutTable, WindowTable.records[0].shortcutTable);

    HWND foreign = CreateWindowExA(0, "STATIC", "fremd", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FindShortcutTable(foreign), nullptr);
    DestroyWindow(foreign);

    // A closed slot keeps its old fields; no window (no active window)
    // must not find them.
    HWND closed = reinterpret_cast<HWND>(CreateTopLevelWindow(3, 10, 10, 100, 80, WINDOW_INVISIBLE, "Zu"));
    ASSERT_NE(closed, nullptr);
    DestroyTopLevelWindow(3);
    EXPECT_EQ(FindShortcutTable(nullptr), nullptr);
    EXPECT_EQ(FindShortcutTable(closed), nullptr);
}

// Real Tab presses: the runtime window's table moves the focus; a rich edit
// control keeps Tab; a window of another class gets no table at all.
class ShortcutTest : public EventWaitTest {
protected:
    void SetUp() override
    {
        EventWaitTest::SetUp();
        // SendInput goes to the foreground window, so the key tests need this one in front.
        ASSERT_TRUE(BringToForeground(window_));
    }

    // Presses Tab (with Shift) and pumps until its last key is released.
    void PressTab(bool shift)
    {
        // Rows of an earlier press would otherwise be found by TabCharacterPumped and Returned.
        pump_.Clear();
        PressKey(VK_TAB, shift);
        // With Shift held around Tab, the release of Shift comes last, so that is the key to wait
        // for.
        ASSERT_TRUE(pump_.UntilPumped(WM_KEYUP, shift ? VK_SHIFT : VK_TAB)) << pump_.Describe();
    }

    // WM_CHAR arises only when a key message is translated. A tab character among the rows
    // therefore shows that Tab went through as an ordinary key, and its absence that the shortcut
    // table took it.
    bool TabCharacterPumped() const
    {
        for (const EventRow& row : pump_.Rows())
            if (row.message.message == WM_CHAR && row.message.wParam == '\t') return true;
        return false;
    }
};

TEST_F(ShortcutTest, TabMovesTheFocusThroughTheTableWithoutAnEvent)
{
    HWND first = CreateChild(window_, "BUTTON", 11, WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 25, "Eins");
    HWND second = CreateChild(window_, "BUTTON", 12, WS_VISIBLE | WS_TABSTOP, 10, 50, 80, 25, "Zwei");
    SetFocus(first);

    PressTab(false);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_FALSE(TabCharacterPumped()) << "translated keys are not turned into characters" << pump_.Describe();
    EXPECT_FALSE(pump_.Returned(EVENT_MENU)) << pump_.Describe();

    // The focus is on the second button now, so Shift+Tab has to lead back to the first.
    PressTab(true);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_FALSE(pump_.Returned(EVENT_MENU)) << pump_.Describe();
}

// Keys other than Tab never reach the table: they are translated into
// characters and dispatched, and the focus stays.
TEST_F(ShortcutTest, OtherKeysAreTranslatedAndDispatched)
{
    HWND first = CreateChild(window_, "BUTTON", 11, WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 25, "Eins");
    CreateChild(window_, "BUTTON", 12, WS_VISIBLE | WS_TABSTOP, 10, 50, 80, 25, "Zwei");
    struct Case {
        WORD key;
        bool shift;
        WPARAM character;  // 0: the key gives none
    };
    // WM_KEYDOWN carries the virtual key 'A' with and without Shift, while WM_CHAR carries 'a' or
    // 'A'. F5 gives a key message but no character.
    for (const Case& c : {Case{'A', false, 'a'}, Case{'A', true, 'A'}, Case{VK_F5, false, 0}}) {
        SCOPED_TRACE(c.key);
        SetFocus(first);
        pump_.Clear();
        // Press also drains the queue after the release, so the character message is among the
        // rows when they are checked.
        ASSERT_TRUE(pump_.Press(c.key, c.shift)) << pump_.Describe();
        bool keyDown = false;
        bool character = false;
        for (const EventRow& row : pump_.Rows()) {
            if (row.message.message == WM_KEYDOWN && row.message.wParam == c.key && row.message.hwnd == first &&
                row.result == WM_KEYDOWN)
                keyDown = true;
            if (row.message.message == WM_CHAR) character = row.message.wParam == c.character;
        }
        EXPECT_TRUE(keyDown) << pump_.Describe();
        EXPECT_EQ(character, c.character != 0) << pump_.Describe();
        EXPECT_EQ(GetFocus(), first);
    }
}

TEST_F(ShortcutTest, RichEditKeepsTabButNotShiftTab)
{
    // Loading the library registers the RichEdit20A class; without it the control below could not
    // be created.
    ASSERT_NE(LoadLibraryA("riched20.dll"), nullptr);
    HWND button = CreateChild(window_, "BUTTON", 13, WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 25, "Knopf");
    HWND rich = CreateChild(window_, "RichEdit20A", 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 50, 200, 25);
    ASSERT_NE(rich, nullptr);
    SetFocus(rich);

    PressTab(false);
    EXPECT_EQ(GetFocus(), rich);
    EXPECT_TRUE(TabCharacterPumped()) << "Tab went to the control as a key" << pump_.Describe();

    // The button is the only other tab stop, so the table moves the focus there.
    PressTab(true);
    EXPECT_EQ(GetFocus(), button);
}

// Only Tab alone is the rich edit control's: with Shift, Ctrl or Alt held
// the window's table applies. Read from the thread's key state, as the
// wait reads it while it handles a key.
TEST_F(ShortcutTest, RichEditTakesOnlyTabWithoutShiftCtrlOrAlt)
{
    ASSERT_NE(LoadLibraryA("riched20.dll"), nullptr);
    HWND rich = CreateChild(window_, "RichEdit20A", 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 50, 200, 25);
    ASSERT_NE(rich, nullptr);
    SetFocus(rich);
    ASSERT_EQ(GetFocus(), rich);
    // Window 0 is the fixture's window, so its record holds the table that the lookup should
    // return.
    const HACCEL table = WindowTable.records[0].shortcutTable;
    struct Case {
        const char* what;
        std::vector<int> down;
        HACCEL expected;
    };
    const Case cases[] = {
        {"Tab", {VK_TAB}, nullptr},
        {"Shift+Tab", {VK_TAB, VK_SHIFT}, table},
        {"Ctrl+Tab", {VK_TAB, VK_CONTROL}, table},
        {"Alt+Tab", {VK_TAB, VK_MENU}, table},
        {"another key", {'A'}, table},
    };
    // The tests share one thread and its key state, so the state from before is put back at the
    // end.
    BYTE before[256];
    ASSERT_TRUE(GetKeyboardState(before));
    for (const Case& c : cases) {
        BYTE keys[256] = {};
        // The high bit marks a key as down. All other entries are 0, so keys really held during
        // the run do not count.
        for (int key : c.down) keys[key] = 0x80;
        ASSERT_TRUE(SetKeyboardState(keys));
        // The same window gives a different answer depending on the focus and the keys: null for
        // Tab alone in the rich edit control, the table for the other rows.
        EXPECT_EQ(FindShortcutTable(window_), c.expected) << c.what;
    }
    SetKeyboardState(before);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default handling only; nothing of the runtime's own window procedure takes part.
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ShortcutTest, WindowOfAnotherClassGetsNoShortcuts)
{
    WNDCLASSA plainClass{};
    plainClass.lpfnWndProc = PlainWindowProc;
    plainClass.hInstance = ProgramInstance;
    plainClass.lpszClassName = "PlainTestWindow";
    RegisterClassA(&plainClass);
    HWND plain = CreateWindowExA(0, "PlainTestWindow", "fremd", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300,
                                 200, nullptr, nullptr, ProgramInstance, nullptr);
    ASSERT_NE(plain, nullptr);
    HWND first = CreateChild(plain, "BUTTON", 15, WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 25, "Eins");
    CreateChild(plain, "BUTTON", 16, WS_VISIBLE | WS_TABSTOP, 10, 50, 80, 25, "Zwei");
    // The fixture brought its own window to the front, so the foreground has to move here before
    // Tab is pressed.
    ASSERT_TRUE(BringToForeground(plain));
    SetFocus(first);

    PressTab(false);
    // There is a second tab stop to go to, but without a table Tab stays an ordinary key and the
    // focus does not move.
    EXPECT_EQ(GetFocus(), first);
    EXPECT_TRUE(TabCharacterPumped()) << pump_.Describe();
    DestroyWindow(plain);
}

// The pointer in client coordinates of the current window: both edges of
// the client area count as inside.
TEST_F(EventWaitTest, PointerQueriesCountBothClientEdgesAsInside)
{
    // The cases below are written for exactly this client size.
    const RECT client = ClientRect(window_);
    ASSERT_EQ(client.right, 320);
    ASSERT_EQ(client.bottom, 200);
    struct Case {
        int x, y;
        int32_t expectedX, expectedY;
    };
    // Pixels of a client area 320 wide run from 0 to 319, yet 320 is still reported as inside and
    // 321 gives -1. If one coordinate is outside, both queries give -1: for 321, 100 the y of 100
    // is not reported either.
    const Case cases[] = {
        {0, 0, 0, 0},         {320, 100, 320, 100}, {321, 100, -1, -1}, {-1, 100, -1, -1},
        {100, 200, 100, 200}, {100, 201, -1, -1},   {320, 200, 320, 200}, {160, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // The cases are client points, but the pointer is moved in screen coordinates.
        POINT screen{c.x, c.y};
        ClientToScreen(window_, &screen);
        ASSERT_TRUE(pump_.MovePointer(screen.x, screen.y));
        EXPECT_EQ(PointerClientX(), c.expectedX) << "client point " << c.x << ", " << c.y;
        EXPECT_EQ(PointerClientY(), c.expectedY) << "client point " << c.x << ", " << c.y;
    }
}

TEST_F(EventWaitTest, PointerQueriesFollowTheCurrentWindowAndGiveMinusOneWithoutIt)
{
    // The window opened last counts, even hidden and under no pointer.
    HWND later = reinterpret_cast<HWND>(CreateTopLevelWindow(1, 600, 400, 100, 100, WINDOW_INVISIBLE, "Sp\xE4t"));
    ASSERT_EQ(CurrentWindowHandle(), later);
    POINT screen{50, 60};
    ClientToScreen(later, &screen);
    ASSERT_TRUE(pump_.MovePointer(screen.x, screen.y));
    EXPECT_EQ(PointerClientX(), 50);
    EXPECT_EQ(PointerClientY(), 60);

    // The pointer has not moved. With the window it was measured against gone, both queries give
    // -1, although window 0 is still open.
    DestroyTopLevelWindow(1);
    EXPECT_EQ(PointerClientX(), -1);
    EXPECT_EQ(PointerClientY(), -1);
}

}  // namespace
