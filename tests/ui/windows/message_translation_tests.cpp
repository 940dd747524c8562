// Message-to-event translation: every row of the translator's table against
// real controls, then what a user's clicks, keys and the close box raise
// through the event wait.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/support/input.h"
#include "tests/support/runtime_fixture.h"
#include "tests/ui/windows/event_pump.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// A marker for the result column, not an expected answer: the row loop in
// EachMessageRaisesItsEventAndAnswers sees it and asks just for something other than NOT_HANDLED.
constexpr LRESULT ANY_BUT_NOT_HANDLED = static_cast<LRESULT>(0x7EADBEEF);
// A row that expects this value shows that the message left the source id alone. Zero could not
// show that, because the window's own scroll bar reports id 0.
constexpr int32_t KEEP = -99;  // the source id a row finds before it runs

// The controls a row's lParam or NMHDR names.
enum Source { NO_SOURCE, BUTTON, EDIT, LIST, SCROLLBAR, MENU_BUTTON, TREE, LISTVIEW, DATE, MONTH, UPDOWN };

// Indexed by Source, so its order must follow the enum and the class names in SetUp; TREE is 6 and
// gets id 25. The -10000 at MENU_BUTTON is what turns that button's click into a menu event, and
// the id reported then comes from wParam (77 in its row).
constexpr int ID_OF[] = {0, 21, 22, 23, 24, -10000, 25, 26, 27, 28, 29};

// Gives each test one real window with a child of every class in Source, so that messages can be
// handed straight to TranslateWindowMessage with genuine control handles. The outcome is read from
// the globals EventState and PendingEvent, which is why StartOfWait has to run before each
// translation that is judged on its own.
class TranslatorTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        // Registers the common control classes, without which the children from TREE onwards could
        // not be created. The date picker and the month calendar need ICC_DATE_CLASSES, since the
        // Win95 set does not include them.
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
        InitCommonControlsEx(&classes);
        window_ = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 50, 50, 400, 300, 0xCC0000, "Ereignisse"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // window and its controls without checking them again.
        ASSERT_NE(window_, nullptr);
        // Also indexed by Source; the null entry holds the place of NO_SOURCE. BUTTON stands here
        // twice because MENU_BUTTON differs from the plain button in its id, not in its class.
        const char* classNames[] = {nullptr,         "BUTTON",         "EDIT",          "LISTBOX",
                                    "SCROLLBAR",     "BUTTON",         WC_TREEVIEWA,    WC_LISTVIEWA,
                                    DATETIMEPICK_CLASSA, MONTHCAL_CLASSA, UPDOWN_CLASSA};
        for (int s = BUTTON; s <= UPDOWN; ++s) {
            controls_[s] = CreateChild(window_, classNames[s], ID_OF[s], WS_VISIBLE, 0, 0, 60, 20);
            ASSERT_NE(controls_[s], nullptr) << classNames[s];
        }
    }

    // Puts the shared state back to that of a fresh wait. Without it one row could pass or fail on
    // what the row before left: "activated by a click" leaves EVENT_ACTIVATE pending, and
    // "deactivated" right after it expects 0.
    void StartOfWait()
    {
        EventState = EventRecord{0, KEEP, SUBKIND_NONE};
        PendingEvent = 0;
    }

    HWND window_ = nullptr;
    // One slot for each Source value, so a row's source is the index; the slot of NO_SOURCE stays
    // null.
    HWND controls_[UPDOWN + 1] = {};
};

// One call of the translator and the whole state expected after it. The fields from event to
// pending are compared in every row, also where nothing is raised, so a row pins down what must
// stay untouched as well as what changes.
struct PlainCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    Source source;  // lParam names this control, or is `lParam` itself
    // Used only when source is NO_SOURCE; with a control named, its handle is passed instead.
    LPARAM lParam;
    LRESULT result;
    int32_t event;
    // Can be set even when no event is raised: "list focus" expects event 0 but id 23, and sub
    // LBN_SETFOCUS. KEEP means the id was not written.
    int32_t id;
    int32_t sub;
    // The event left in PendingEvent for a later wait instead of being raised at once; in this
    // table that happens for sizing and activation.
    int32_t pending;
};

// Neighbouring rows often differ in one input to show what decides. With lParam 0, a high word of
// 1 in WM_COMMAND marks a shortcut and 0 a menu item, so CMD_FOCUS_NEXT raises EVENT_MENU as a
// menu item and nothing as a shortcut. List box codes are mapped (LBN_SELCHANGE to 0, LBN_DBLCLK
// to 2), while EN_CHANGE comes through as it is.
const PlainCase PLAIN_CASES[] = {
    {"image control event", MSG_CONTROL_EVENT, 26, NO_SOURCE, 3, 3, EVENT_CONTROL, 26, 3, 0},
    {"horizontal scroll bar", WM_HSCROLL, SB_LINEDOWN, SCROLLBAR, 0, 0, EVENT_CONTROL, 24, SUBKIND_NONE, 0},
    {"window's own scroll bar", WM_VSCROLL, SB_LINEDOWN, NO_SOURCE, 0, 0, EVENT_CONTROL, 0, SUBKIND_NONE, 0},
    {"button clicked", WM_COMMAND, MAKEWPARAM(21, BN_CLICKED), BUTTON, 0, 0, EVENT_CONTROL, 21, 0, 0},
    {"edit changed", WM_COMMAND, MAKEWPARAM(22, EN_CHANGE), EDIT, 0, 0, EVENT_CONTROL, 22, EN_CHANGE, 0},
    {"list selection", WM_COMMAND, MAKEWPARAM(23, LBN_SELCHANGE), LIST, 0, 0, EVENT_CONTROL, 23, 0, 0},
    {"list double click", WM_COMMAND, MAKEWPARAM(23, LBN_DBLCLK), LIST, 0, 0, EVENT_CONTROL, 23, 2, 0},
    {"list focus", WM_COMMAND, MAKEWPARAM(23, LBN_SETFOCUS), LIST, 0, 0, 0, 23, LBN_SETFOCUS, 0},
    {"control with the menu id", WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), MENU_BUTTON, 0, 0, EVENT_MENU, 77, 0, 0},
    {"menu item", WM_COMMAND, 102, NO_SOURCE, 0, 0, EVENT_MENU, 102, SUBKIND_NONE, 0},
    {"menu item numbered like Tab", WM_COMMAND, CMD_FOCUS_NEXT, NO_SOURCE, 0, 0, EVENT_MENU, 1212, SUBKIND_NONE, 0},
    {"other shortcut", WM_COMMAND, MAKEWPARAM(555, 1), NO_SOURCE, 0, ANY_BUT_NOT_HANDLED, EVENT_MENU, 555,
     SUBKIND_NONE, 0},
    {"Tab shortcut", WM_COMMAND, MAKEWPARAM(CMD_FOCUS_NEXT, 1), NO_SOURCE, 0, 0, 0, KEEP, SUBKIND_NONE, 0},
    {"Shift+Tab shortcut", WM_COMMAND, MAKEWPARAM(CMD_FOCUS_PREV, 1), NO_SOURCE, 0, 0, 0, KEEP, SUBKIND_NONE, 0},
    {"notification icon", MSG_NOTIFY_ICON, 7, NO_SOURCE, WM_RBUTTONUP, 0, 0, KEEP, SUBKIND_NONE, 0},
    {"icon left up", MSG_NOTIFY_ICON_REPOST, 7, NO_SOURCE, WM_LBUTTONUP, 0, EVENT_NOTIFY_ICON, 7, 0, 0},
    {"icon right up", MSG_NOTIFY_ICON_REPOST, 7, NO_SOURCE, WM_RBUTTONUP, 0, EVENT_NOTIFY_ICON, 7, 1, 0},
    {"icon left double", MSG_NOTIFY_ICON_REPOST, 7, NO_SOURCE, WM_LBUTTONDBLCLK, 0, EVENT_NOTIFY_ICON, 7, 2, 0},
    {"icon right double", MSG_NOTIFY_ICON_REPOST, 7, NO_SOURCE, WM_RBUTTONDBLCLK, 0, EVENT_NOTIFY_ICON, 7, 3, 0},
    {"icon pointer move", MSG_NOTIFY_ICON_REPOST, 7, NO_SOURCE, WM_MOUSEMOVE, 0, 0, 7, SUBKIND_NONE, 0},
    {"icon left down", MSG_NOTIFY_ICON_REPOST, 8, NO_SOURCE, WM_LBUTTONDOWN, 0, 0, 8, SUBKIND_NONE, 0},
    {"move", WM_MOVE, 0, NO_SOURCE, MAKELPARAM(10, 10), 0, EVENT_MOVE, KEEP, SUBKIND_NONE, 0},
    {"close", WM_CLOSE, 0, NO_SOURCE, 0, 0, EVENT_CLOSE, KEEP, SUBKIND_NONE, 0},
    {"minimised", WM_SIZE, SIZE_MINIMIZED, NO_SOURCE, 0, NOT_HANDLED, 0, KEEP, SUBKIND_NONE, 0},
    {"restored", WM_SIZE, SIZE_RESTORED, NO_SOURCE, MAKELPARAM(100, 80), ANY_BUT_NOT_HANDLED, 0, KEEP,
     SUBKIND_NONE, EVENT_SIZE},
    {"maximised", WM_SIZE, SIZE_MAXIMIZED, NO_SOURCE, MAKELPARAM(100, 80), ANY_BUT_NOT_HANDLED, 0, KEEP,
     SUBKIND_NONE, EVENT_SIZE},
    {"activated", WM_ACTIVATE, WA_ACTIVE, NO_SOURCE, 0, 1, 0, KEEP, SUBKIND_NONE, EVENT_ACTIVATE},
    {"activated by a click", WM_ACTIVATE, WA_CLICKACTIVE, NO_SOURCE, 0, 1, 0, KEEP, SUBKIND_NONE, EVENT_ACTIVATE},
    {"deactivated", WM_ACTIVATE, WA_INACTIVE, NO_SOURCE, 0, 1, 0, KEEP, SUBKIND_NONE, 0},
    // The high word says the window is minimised; only the low word is the state.
    {"deactivated while minimised", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, TRUE), NO_SOURCE, 0, 1, 0, KEEP,
     SUBKIND_NONE, 0},
    {"activated while minimised", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), NO_SOURCE, 0, 1, 0, KEEP, SUBKIND_NONE,
     EVENT_ACTIVATE},
    {"anything else", WM_USER + 5, 1, NO_SOURCE, 2, NOT_HANDLED, 0, KEEP, SUBKIND_NONE, 0},
};

TEST_F(TranslatorTest, EachMessageRaisesItsEventAndAnswers)
{
    for (const PlainCase& c : PLAIN_CASES) {
        SCOPED_TRACE(c.what);
        StartOfWait();
        // WM_COMMAND and the scroll messages carry the sending control's handle in lParam, and
        // handles are known only at run time, so the table names the control and the handle is
        // filled in here.
        const LPARAM lParam = c.source == NO_SOURCE ? c.lParam : reinterpret_cast<LPARAM>(controls_[c.source]);
        const LRESULT result = TranslateWindowMessage(window_, c.message, c.wParam, lParam);
        if (c.result == ANY_BUT_NOT_HANDLED) {
            EXPECT_NE(result, NOT_HANDLED);
        } else {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(EventState.eventCode, c.event);
        EXPECT_EQ(EventState.sourceId, c.id);
        EXPECT_EQ(EventState.subKind, c.sub);
        EXPECT_EQ(PendingEvent, c.pending);
        // All rows share this window. The "close" row matters most: the system's default handling
        // of WM_CLOSE would destroy the window, and the rows after it would run on a dead handle.
        EXPECT_TRUE(IsWindow(window_));
    }
}

// The icon message is handled in two stages: the first number is just posted again under
// MSG_NOTIFY_ICON_REPOST, and the event is worked out when that copy is translated. This test
// checks each stage with direct calls, without a wait.
TEST_F(TranslatorTest, NotificationIconIsRepostedWithItsValues)
{
    StartOfWait();
    ASSERT_EQ(TranslateWindowMessage(window_, MSG_NOTIFY_ICON, 7, WM_RBUTTONUP), 0);
    MSG posted{};
    // Asking for a single message number leaves everything else in the queue alone, and PM_REMOVE
    // takes the copy out so that it is not dispatched later.
    ASSERT_TRUE(PeekMessageA(&posted, window_, MSG_NOTIFY_ICON_REPOST, MSG_NOTIFY_ICON_REPOST, PM_REMOVE));
    EXPECT_EQ(posted.wParam, 7u);
    EXPECT_EQ(posted.lParam, WM_RBUTTONUP);

    // A repost clears an event raised earlier in the same wait.
    EventState.eventCode = EVENT_MOVE;
    // A pointer move over the icon is no event, yet the source id is still written (9) and the
    // event code goes back to 0.
    TranslateWindowMessage(window_, MSG_NOTIFY_ICON_REPOST, 9, WM_MOUSEMOVE);
    EXPECT_EQ(EventState.eventCode, 0);
    EXPECT_EQ(EventState.sourceId, 9);
}

// Runs both stages through the event wait: the first message comes back as its own number, and the
// copy it posted comes back as EVENT_NOTIFY_ICON with the same parameters.
TEST_F(TranslatorTest, NotificationIconRaisesItsEventWhenTheWaitDispatchesTheCopy)
{
    EventPump pump;
    PostMessageA(window_, MSG_NOTIFY_ICON, 5, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(pump.UntilResult(EVENT_NOTIFY_ICON)) << pump.Describe();
    // The first copy goes by as a plain message number.
    static const MessageSequence DOUBLE_CLICK_ON_THE_ICON = {
        {MSG_NOTIFY_ICON, POSTED | PARAMS_CHECKED | EVENT_CHECKED, 5, WM_LBUTTONDBLCLK, MSG_NOTIFY_ICON},
        {MSG_NOTIFY_ICON_REPOST, POSTED | PARAMS_CHECKED | EVENT_CHECKED, 5, WM_LBUTTONDBLCLK, EVENT_NOTIFY_ICON},
    };
    EXPECT_EQ(pump.Sequence({MSG_NOTIFY_ICON, MSG_NOTIFY_ICON_REPOST}).Compare(DOUBLE_CLICK_ON_THE_ICON), "");
    EXPECT_EQ(pump.Rows().back().sourceId, 5);
    EXPECT_EQ(pump.Rows().back().subKind, SUBKIND_LEFT_DOUBLE_CLICK);

    pump.Clear();
    PostMessageA(window_, MSG_NOTIFY_ICON, 5, WM_MOUSEMOVE);
    // The copy has to be pumped before its missing event means anything; otherwise it could still
    // be waiting in the queue when the check runs.
    ASSERT_TRUE(pump.UntilPumped(MSG_NOTIFY_ICON_REPOST)) << pump.Describe();
    EXPECT_FALSE(pump.Returned(EVENT_NOTIFY_ICON)) << pump.Describe();
}

// One WM_NOTIFY from a given control. The expected source id has no column, because the test
// derives it from event.
struct NotifyCase {
    const char* what;
    Source from;
    UINT code;
    int32_t delta;     // the NMUPDOWN's iDelta
    int32_t presetSub;  // the sub-kind an earlier message of the wait left
    int32_t event;
    int32_t sub;
};

// The class and the code have to fit together: MCN_SELCHANGE counts from the month calendar but
// not from the date picker. UDN_DELTAPOS is the exception, taken from a button or a tree too, with
// iDelta as the sub-kind. The two custom draw rows differ only in the preset: with SUBKIND_NONE
// nothing is raised, with 1 left by an earlier message a control event with sub-kind 1 is.
const NotifyCase NOTIFY_CASES[] = {
    {"tree click", TREE, NM_CLICK, 0, SUBKIND_NONE, EVENT_CONTROL, 0},
    {"tree double click", TREE, NM_DBLCLK, 0, SUBKIND_NONE, EVENT_CONTROL, 2},
    {"tree right click", TREE, NM_RCLICK, 0, SUBKIND_NONE, EVENT_CONTROL, 1},
    {"tree right double click", TREE, NM_RDBLCLK, 0, SUBKIND_NONE, EVENT_CONTROL, 3},
    {"tree selection changed", TREE, TVN_SELCHANGEDA, 0, SUBKIND_NONE, EVENT_CONTROL,
     SUBKIND_NONE},
    {"tree custom draw", TREE, NM_CUSTOMDRAW, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
    {"tree custom draw after a click", TREE, NM_CUSTOMDRAW, 0, 1, EVENT_CONTROL, 1},
    {"list view activation", LISTVIEW, LVN_ITEMACTIVATE, 0, SUBKIND_NONE, EVENT_CONTROL, 2},
    {"list view item changed", LISTVIEW, LVN_ITEMCHANGED, 0, SUBKIND_NONE, EVENT_CONTROL,
     SUBKIND_NONE},
    {"list view click", LISTVIEW, NM_CLICK, 0, SUBKIND_NONE, EVENT_CONTROL, 0},
    {"list view other", LISTVIEW, LVN_BEGINDRAG, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
    {"date changed", DATE, DTN_DATETIMECHANGE, 0, SUBKIND_NONE, EVENT_CONTROL, SUBKIND_NONE},
    {"date with a month code", DATE, MCN_SELCHANGE, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
    {"date click", DATE, NM_CLICK, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
    {"month selection", MONTH, MCN_SELCHANGE, 0, SUBKIND_NONE, EVENT_CONTROL, SUBKIND_NONE},
    {"month with a date code", MONTH, DTN_DATETIMECHANGE, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
    {"up-down step up", UPDOWN, UDN_DELTAPOS, 1, SUBKIND_NONE, EVENT_CONTROL, 1},
    {"up-down step down", UPDOWN, UDN_DELTAPOS, -1, SUBKIND_NONE, EVENT_CONTROL, -1},
    {"up-down code from any class", BUTTON, UDN_DELTAPOS, 4, SUBKIND_NONE, EVENT_CONTROL, 4},
    {"tree with the up-down code", TREE, UDN_DELTAPOS, 6, SUBKIND_NONE, EVENT_CONTROL, 6},
    {"button click code", BUTTON, NM_CLICK, 0, SUBKIND_NONE, 0, SUBKIND_NONE},
};

TEST_F(TranslatorTest, NotificationsRaiseControlEventsByClassAndCode)
{
    for (const NotifyCase& c : NOTIFY_CASES) {
        SCOPED_TRACE(c.what);
        StartOfWait();
        // Must follow StartOfWait, which sets the sub-kind to SUBKIND_NONE and would wipe the
        // preset.
        EventState.subKind = c.presetSub;
        // NMUPDOWN begins with an NMHDR, so one structure serves every row. It also gives iDelta
        // real storage in the rows where UDN_DELTAPOS comes from a control that is not an up-down.
        NMUPDOWN notification{};
        notification.hdr.hwndFrom = controls_[c.from];
        notification.hdr.idFrom = static_cast<UINT_PTR>(ID_OF[c.from]);
        notification.hdr.code = c.code;
        notification.iDelta = c.delta;
        const LRESULT result =
            TranslateWindowMessage(window_, WM_NOTIFY, ID_OF[c.from], reinterpret_cast<LPARAM>(&notification));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(EventState.eventCode, c.event);
        // A raised event must carry the sender's id, 25 for a click on the tree; without an event
        // the id must not be written, so a click on the date picker leaves KEEP.
        EXPECT_EQ(EventState.sourceId, c.event ? ID_OF[c.from] : KEEP);
        EXPECT_EQ(EventState.subKind, c.sub);
    }
}

TEST_F(TranslatorTest, NotificationWithoutHeaderOrWithAGoneSenderRaisesNothing)
{
    StartOfWait();
    // An lParam of 0 is a null header pointer: the translator must answer 0 without reading
    // through it.
    EXPECT_EQ(TranslateWindowMessage(window_, WM_NOTIFY, 0, 0), 0);
    EXPECT_EQ(EventState.eventCode, 0);

    // The class of a window that is gone reads as empty: no class row
    // matches, not even that of the tree view read just before.
    NMHDR fromTree{controls_[TREE], static_cast<UINT_PTR>(ID_OF[TREE]), static_cast<UINT>(NM_CLICK)};
    TranslateWindowMessage(window_, WM_NOTIFY, ID_OF[TREE], reinterpret_cast<LPARAM>(&fromTree));
    ASSERT_EQ(EventState.eventCode, EVENT_CONTROL) << "a click of the real tree view is an event";
    StartOfWait();
    // Created and destroyed at once to get a handle value that no longer names a window, so asking
    // for its class name fails.
    HWND gone = CreateChild(window_, WC_TREEVIEWA, 30, 0, 0, 0, 10, 10);
    DestroyWindow(gone);
    NMHDR header{gone, 30, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(TranslateWindowMessage(window_, WM_NOTIFY, 30, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(EventState.eventCode, 0) << "the gone window was taken for a window of the class read before";
    EXPECT_EQ(EventState.subKind, SUBKIND_NONE);
}

// What a user's actions raise, through the runtime's own event wait.
class UserActionTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        window_ = reinterpret_cast<HWND>(
            CreateTopLevelWindow(0, 100, 100, 420, 300, 0xCC0000 | WS_MINIMIZEBOX, "Benutzer"));
        ASSERT_NE(window_, nullptr);
        // Simulated keys go to the foreground window and clicks to whatever lies under the
        // pointer, so the tests need this window in front.
        ASSERT_TRUE(BringToForeground(window_));
    }

    POINT CentreOf(HWND control) { return WindowCentre(control); }

    // What the mouse button messages returned from the wait.
    std::string ButtonRowsAre(const MessageSequence& expected) const
    {
        // Keeps only the button messages, because pointer moves, paints and timers arrive in no
        // fixed number. The result is empty when the rows match; otherwise it describes the
        // difference.
        return pump_.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                               WM_RBUTTONDBLCLK})
            .Compare(expected);
    }

    HWND window_ = nullptr;
    // Its rows pile up over a test until Clear, so a test with two parts clears them in between.
    EventPump pump_;
};

// A click is a control event from the button's release.
static const MessageSequence LEFT_CLICK_ON_A_BUTTON = {
    {WM_LBUTTONDOWN, POSTED | EVENT_CHECKED, 0, 0, WM_LBUTTONDOWN},
    {WM_LBUTTONUP, POSTED | EVENT_CHECKED, 0, 0, EVENT_CONTROL},
};
// The button takes the second press as a press: two clicks.
static const MessageSequence DOUBLE_CLICK_ON_A_PLAIN_BUTTON = {
    {WM_LBUTTONDOWN, POSTED | EVENT_CHECKED, 0, 0, WM_LBUTTONDOWN},
    {WM_LBUTTONUP, POSTED | EVENT_CHECKED, 0, 0, EVENT_CONTROL},
    {WM_LBUTTONDBLCLK, POSTED | EVENT_CHECKED, 0, 0, WM_LBUTTONDBLCLK},
    {WM_LBUTTONUP, POSTED | EVENT_CHECKED, 0, 0, EVENT_CONTROL},
};
// Both messages come back as their own numbers: a push button sends its parent no click for the
// right button.
static const MessageSequence RIGHT_CLICK_ON_A_BUTTON = {
    {WM_RBUTTONDOWN, POSTED | EVENT_CHECKED, 0, 0, WM_RBUTTONDOWN},
    {WM_RBUTTONUP, POSTED | EVENT_CHECKED, 0, 0, WM_RBUTTONUP},
};

// The button sends WM_COMMAND to its parent while the release is being dispatched. The wait
// therefore returns EVENT_CONTROL for WM_LBUTTONUP in place of the message number.
TEST_F(UserActionTest, ButtonClickIsAControlEventFromTheButtonRelease)
{
    HWND button = CreateChild(window_, "BUTTON", 31, WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120, 30, "Knopf");
    const POINT at = CentreOf(button);
    ASSERT_TRUE(pump_.Click(at.x, at.y));
    ASSERT_TRUE(pump_.UntilPumped(WM_LBUTTONUP)) << pump_.Describe();
    EXPECT_EQ(ButtonRowsAre(LEFT_CLICK_ON_A_BUTTON), "");
    EXPECT_EQ(ReportingControlId(), 31);
    EXPECT_EQ(pump_.Rows().back().subKind, SUBKIND_LEFT_CLICK);
}

TEST_F(UserActionTest, DoubleClickOnAButtonGivesTwoClicksOrADoubleClickNotification)
{
    HWND plain = CreateChild(window_, "BUTTON", 32, WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120, 30, "Einfach");
    // BS_NOTIFY makes the button report the second press as BN_DOUBLECLICKED; the plain button
    // above has no such notification and gives a second click instead.
    HWND notifying =
        CreateChild(window_, "BUTTON", 33, WS_VISIBLE | BS_PUSHBUTTON | BS_NOTIFY, 20, 80, 120, 30, "Meldend");

    POINT at = CentreOf(plain);
    ASSERT_TRUE(pump_.DoubleClick(at.x, at.y));
    // A double click contains two releases, so the wait is made twice; stopping after the first
    // would leave the second half of the input for the next step.
    ASSERT_TRUE(pump_.UntilPumped(WM_LBUTTONUP) && pump_.UntilPumped(WM_LBUTTONUP)) << pump_.Describe();
    EXPECT_EQ(ButtonRowsAre(DOUBLE_CLICK_ON_A_PLAIN_BUTTON), "");
    EXPECT_EQ(ReportingControlId(), 32);

    // Far from the first place, so the system does not join the clicks.
    ASSERT_TRUE(pump_.MovePointer(5, 5));
    // Drops the first button's rows, whose WM_LBUTTONDBLCLK would otherwise be found by the loop
    // below as well.
    pump_.Clear();
    at = CentreOf(notifying);
    ASSERT_TRUE(pump_.DoubleClick(at.x, at.y));
    ASSERT_TRUE(pump_.UntilPumped(WM_LBUTTONUP) && pump_.UntilPumped(WM_LBUTTONUP)) << pump_.Describe();
    int32_t doubleClickSub = SUBKIND_NONE;
    for (const EventRow& row : pump_.Rows())
        if (row.message.message == WM_LBUTTONDBLCLK) doubleClickSub = row.subKind;
    // A button's notification code is reported as it stands, not mapped to
    // SUBKIND_LEFT_DOUBLE_CLICK as a list box double click is.
    EXPECT_EQ(doubleClickSub, BN_DOUBLECLICKED) << pump_.Describe();
    EXPECT_EQ(ReportingControlId(), 33);
}

TEST_F(UserActionTest, RightClickOnAButtonRaisesNoEvent)
{
    HWND button = CreateChild(window_, "BUTTON", 34, WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120, 30, "Rechts");
    const POINT at = CentreOf(button);
    ASSERT_TRUE(pump_.Click(at.x, at.y, VK_RBUTTON));
    // Waits for the release to be dispatched, since that is where a click event would have come
    // from.
    ASSERT_TRUE(pump_.UntilPumped(WM_RBUTTONUP)) << pump_.Describe();
    EXPECT_EQ(ButtonRowsAre(RIGHT_CLICK_ON_A_BUTTON), "");
    EXPECT_FALSE(pump_.Returned(EVENT_CONTROL)) << pump_.Describe();
}

TEST_F(UserActionTest, ListBoxSelectionAndDoubleClickAreEventsAndFocusIsNot)
{
    // Without LBS_NOTIFY a list box tells its parent nothing about selections or double clicks.
    HWND list = CreateChild(window_, "LISTBOX", 35, WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 20, 20, 150, 120);
    for (const char* item : {"eins", "zwei", "drei"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    RECT item{};
    // Item 1 is "zwei". Its rectangle is in the list's client coordinates, while the pointer is
    // moved in screen coordinates, hence the conversion below.
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &at);

    ASSERT_TRUE(pump_.Click(at.x, at.y));
    ASSERT_TRUE(pump_.UntilPumped(WM_LBUTTONUP)) << pump_.Describe();
    EXPECT_EQ(GetFocus(), list) << "the click gave the list the focus (LBN_SETFOCUS)";
    std::vector<int32_t> subKinds;
    for (const EventRow& row : pump_.Rows())
        if (row.result == EVENT_CONTROL) subKinds.push_back(row.subKind);
    // Exactly one event for the whole click: the same click also sends LBN_SETFOCUS, which would
    // show up here as a further entry if it were raised.
    EXPECT_EQ(subKinds, std::vector<int32_t>{SUBKIND_LEFT_CLICK}) << pump_.Describe();
    EXPECT_EQ(ReportingControlId(), 35);

    // Moves away and starts afresh, so that the coming double click is not joined to the single
    // click just made on the same item.
    ASSERT_TRUE(pump_.MovePointer(5, 5));
    pump_.Clear();
    ASSERT_TRUE(pump_.DoubleClick(at.x, at.y));
    ASSERT_TRUE(pump_.UntilPumped(WM_LBUTTONDBLCLK) && pump_.UntilPumped(WM_LBUTTONUP)) << pump_.Describe();
    // Looks through all rows, because the double click's event need not be in the last one: the
    // wait above goes on to the release.
    bool doubleClick = false;
    for (const EventRow& row : pump_.Rows())
        if (row.result == EVENT_CONTROL && row.subKind == SUBKIND_LEFT_DOUBLE_CLICK) doubleClick = true;
    EXPECT_TRUE(doubleClick) << pump_.Describe();
}

TEST_F(UserActionTest, CloseBoxRaisesCloseAndTheWindowStays)
{
    POINT box{};
    ASSERT_TRUE(FindCloseBox(window_, &box)) << "no HTCLOSE in the caption of " << DescribeRect(WindowRect(window_));
    ASSERT_TRUE(pump_.Click(box.x, box.y));
    ASSERT_TRUE(pump_.UntilResult(EVENT_CLOSE)) << pump_.Describe();
    // Lets everything still queued run first, so that a later step that destroyed or hid the
    // window would be noticed below.
    pump_.Drain();
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(IsWindowVisible(window_));
}

// Alt+D opens the menu by the mnemonic of "&Datei" and S picks "&Speichern", item 102. Both keys
// are sent before the first wait, and the menu's own modal loop reads the S.
TEST_F(UserActionTest, MenuChosenFromTheKeyboardIsAMenuEventWithItsId)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "\xD6" "ffnen");  // Öffnen
    AppendMenuA(file, MF_STRING, 102, "&Speichern");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Datei");
    // From here on the window owns the menu bar and destroys it, with its submenu, when it goes;
    // the test must not destroy either.
    SetMenu(window_, bar);
    SetFocus(window_);

    PressKey('D', false, false, true);
    PressKey('S');
    ASSERT_TRUE(pump_.UntilResult(EVENT_MENU)) << pump_.Describe();
    EXPECT_EQ(ChosenMenuItemId(), 102);
    EXPECT_EQ(ReportingControlId(), 102) << "one source id for menus and controls";
    // A menu choice is posted to the queue, so the wait sees WM_COMMAND itself; a control's
    // WM_COMMAND is sent inside another message's dispatch and shows up under that one.
    EXPECT_EQ(pump_.Rows().back().message.message, static_cast<UINT>(WM_COMMAND));
}

TEST_F(UserActionTest, MinimisingRaisesNoSizeAndRestoringDoesAtTheNextWait)
{
    pump_.Drain();  // what opening the window left
    pump_.Clear();
    ShowWindow(window_, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window_));
    // ShowWindow sends WM_SIZE before it returns, so the pending event can be read here without a
    // wait.
    EXPECT_NE(PendingEvent, EVENT_SIZE) << "a minimised WM_SIZE is no event";
    pump_.Drain();
    EXPECT_FALSE(pump_.Returned(EVENT_SIZE)) << pump_.Describe();

    pump_.Clear();
    // Restored without activation, which would be the later pending event.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    ASSERT_FALSE(IsIconic(window_));
    // A single step has to be enough: the size left in PendingEvent by the restore must be the
    // very first thing the next wait returns, hence row 0 after the Clear.
    ASSERT_TRUE(pump_.Step());
    EXPECT_EQ(pump_.Rows()[0].result, EVENT_SIZE) << pump_.Describe();
}

}  // namespace
