// Live sizing with real input: border and corner drags with full-window
// dragging on (and the system's own sizing with it off), the edge insets,
// the minimum tracking size, keyboard sizing from the system menu, Escape,
// the pointer put back, and the end of a sizing whose window loses the
// capture or goes away.
#include <string>
#include <thread>
#include <vector>

#include "tests/support/input.h"
#include "tests/support/runtime_fixture.h"
#include "tests/ui/windows/event_pump.h"
#include "ui/windows/events.h"
#include "ui/windows/live_sizing.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr DWORD SIZABLE = 0xCC0000;  // caption, sizing frame, system menu

void SetFullWindowDragging(bool on)
{
    // fWinIni 0: for this process only, not written to the settings.
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on ? TRUE : FALSE, nullptr, 0);
}

class LiveSizingTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        SetFullWindowDragging(true);
        window_ = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 300, 200, 400, 300, SIZABLE, "Gr\xF6\xDF" "e"));
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(BringToForeground(window_));
        SetFocus(window_);
        pump_.Drain();
        pump_.Clear();
    }
    void TearDown() override
    {
        ButtonUp();  // never leave the button down for the next test
        RuntimeFixture::TearDown();
        SetFullWindowDragging(false);
    }

    // A point of the window's frame where the hit test gives `code`.
    POINT FramePoint(HWND window, LRESULT code)
    {
        const RECT r = WindowRect(window);
        const int midX = (r.left + r.right) / 2;
        const int midY = (r.top + r.bottom) / 2;
        for (int k = 0; k < 12; ++k) {
            POINT candidates[] = {{r.right - 1 - k, midY}, {r.left + k, midY}, {midX, r.bottom - 1 - k},
                                  {r.left + k, r.top + k}, {r.right - 1 - k, r.bottom - 1 - k}};
            for (POINT p : candidates)
                if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == code) return p;
        }
        return {-1, -1};
    }

    // Presses on the frame where the hit test gives `code` and pumps until
    // the runtime's sizing has begun.
    void PressOnFrame(LRESULT code)
    {
        const POINT at = FramePoint(window_, code);
        ASSERT_NE(at.x, -1) << "no hit-test code " << code << " on " << DescribeRect(WindowRect(window_));
        ASSERT_TRUE(pump_.MovePointer(at.x, at.y));
        ButtonDown();
        ASSERT_TRUE(pump_.Until([] { return SizingState.active != 0; })) << pump_.Describe();
    }

    // Moves the pointer (button held) and pumps until the window shows `ready`.
    template <typename Ready>
    void DragTo(int x, int y, Ready ready)
    {
        ASSERT_TRUE(pump_.MovePointer(x, y));
        ASSERT_TRUE(pump_.Until(ready)) << "the window stayed at " << DescribeRect(WindowRect(window_))
                                        << pump_.Describe();
    }

    void Release()
    {
        ButtonUp();
        ASSERT_TRUE(pump_.UntilResult(WM_EXITSIZEMOVE)) << pump_.Describe();
        EXPECT_EQ(SizingState.active, 0);
    }

    HWND window_ = nullptr;
    EventPump pump_;
};

// The rectangles offered with the right edge's code, and no button press
// from the runtime (the button was down already).
static const MessageSequence RIGHT_EDGE_OFFERS = {
    {WM_SIZING, SENT | WPARAM_CHECKED | ROW_REPEATED, WMSZ_RIGHT},
};
// The loop kept running: the start, sizes while dragging, the end.
static const MessageSequence LIVE_SIZING_EVENTS = {
    {WM_ENTERSIZEMOVE, POSTED | EVENT_CHECKED, 0, 0, WM_ENTERSIZEMOVE},
    {0, PENDING | EVENT_CHECKED | ROW_REPEATED, 0, 0, EVENT_SIZE},
    {WM_EXITSIZEMOVE, POSTED | EVENT_CHECKED, 0, 0, WM_EXITSIZEMOVE},
};

TEST_F(LiveSizingTest, RightBorderDragSizesLiveWhileTheLoopReceivesEvents)
{
    MessageRecorder sent(window_, SENT);
    sent.log.KeepOnly({WM_GETMINMAXINFO, WM_LBUTTONDOWN, WM_SIZING});
    const RECT start = WindowRect(window_);
    PressOnFrame(HTRIGHT);
    EXPECT_EQ(SizingState.edge, WMSZ_RIGHT);
    EXPECT_EQ(GetCapture(), window_);
    EXPECT_TRUE(SameRect(SizingState.startRect, start)) << DescribeRect(SizingState.startRect);
    const MINMAXINFO& limits = SizingState.limits;
    EXPECT_EQ(limits.ptReserved.x, 0);
    EXPECT_EQ(limits.ptReserved.y, 0);
    EXPECT_EQ(limits.ptMaxSize.x, GetSystemMetrics(SM_CXMAXIMIZED));
    EXPECT_EQ(limits.ptMaxSize.y, GetSystemMetrics(SM_CYMAXIMIZED));
    EXPECT_EQ(limits.ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(limits.ptMinTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
    EXPECT_EQ(limits.ptMaxTrackSize.x, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_EQ(limits.ptMaxTrackSize.y, GetSystemMetrics(SM_CYMAXTRACK));
    EXPECT_EQ(SizingState.limits.ptMaxPosition.x, GetSystemMetrics(SM_CXBORDER)) << "the window has WS_BORDER";
    EXPECT_EQ(SizingState.restorePointer, 0);

    DragTo(700, start.top + 100, [&] { return WindowRect(window_).right == 702; });
    Release();

    const RECT end = WindowRect(window_);
    EXPECT_EQ(end.left, start.left);
    EXPECT_EQ(end.top, start.top);
    EXPECT_EQ(end.bottom, start.bottom);
    EXPECT_EQ(end.right, 702);

    EXPECT_EQ(pump_.Returning({WM_ENTERSIZEMOVE, EVENT_SIZE, WM_EXITSIZEMOVE}).Compare(LIVE_SIZING_EVENTS), "");
    EXPECT_EQ(sent.log.For(window_, {WM_LBUTTONDOWN, WM_SIZING}).Compare(RIGHT_EDGE_OFFERS), "");
    ASSERT_FALSE(sent.log.Rows().empty());
    EXPECT_EQ(MessageName(sent.log.Rows().front().message), "WM_GETMINMAXINFO")
        << "the limits are asked first" << sent.log.Describe();
    ASSERT_FALSE(sent.sizingRects.empty());
    EXPECT_EQ(sent.sizingRects.back().right, 702);
}

TEST_F(LiveSizingTest, TopLeftCornerDragKeepsThePointerInsideBothEdgesAndMoves)
{
    const RECT start = WindowRect(window_);
    PressOnFrame(HTTOPLEFT);
    EXPECT_EQ(SizingState.edge, WMSZ_TOPLEFT);
    DragTo(100, 50, [&] { return WindowRect(window_).left == 98 && WindowRect(window_).top == 48; });
    Release();
    const RECT end = WindowRect(window_);
    EXPECT_EQ(end.right, start.right);
    EXPECT_EQ(end.bottom, start.bottom);
    EXPECT_TRUE(pump_.Returned(EVENT_MOVE)) << "the client area moved" << pump_.Describe();
    EXPECT_TRUE(pump_.Returned(EVENT_SIZE)) << pump_.Describe();
}

TEST_F(LiveSizingTest, MinimumTrackSizeHoldsTheOppositeEdge)
{
    const int minimumWidth = GetSystemMetrics(SM_CXMINTRACK);
    const RECT start = WindowRect(window_);

    // The right edge dragged far past the left one.
    PressOnFrame(HTRIGHT);
    DragTo(start.left - 50, start.top + 100, [&] { return WindowRect(window_).right == start.left + minimumWidth; });
    Release();
    EXPECT_EQ(WindowRect(window_).left, start.left);

    // The left edge dragged far past the right one.
    const RECT narrow = WindowRect(window_);
    PressOnFrame(HTLEFT);
    DragTo(narrow.right + 200, narrow.top + 100,
           [&] { return WindowRect(window_).left == narrow.right - minimumWidth; });
    Release();
    EXPECT_EQ(WindowRect(window_).right, narrow.right);

    // The bottom edge dragged far above the top one: the height is held.
    const int minimumHeight = GetSystemMetrics(SM_CYMINTRACK);
    const RECT tall = WindowRect(window_);
    PressOnFrame(HTBOTTOM);
    DragTo((tall.left + tall.right) / 2, tall.top - 60,
           [&] { return WindowRect(window_).bottom == tall.top + minimumHeight; });
    Release();
    EXPECT_EQ(WindowRect(window_).top, tall.top);
}

// Where a maximised window would stand, offered with the limits: inside its
// border, else inside its window edge, else at the screen's corner.
TEST_F(LiveSizingTest, MaximisedPositionFollowsTheFrameOfTheWindow)
{
    struct Case {
        const char* what;
        DWORD flags;
        bool border;  // what the system gave the window
        bool windowEdge;
        POINT position;
    };
    const Case cases[] = {
        {"caption: a border (and the window edge)", SIZABLE, true, true,
         {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)}},
        {"sizing frame alone: the window edge", WS_POPUP | WS_THICKFRAME, false, true,
         {GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)}},
        {"no frame", WS_POPUP, false, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(2, 60, 60, 200, 150, c.flags, "Rahmen"));
        ASSERT_NE(window, nullptr);
        ASSERT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_BORDER) != 0, c.border);
        ASSERT_EQ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_WINDOWEDGE) != 0, c.windowEdge);
        SendMessageA(window, WM_SYSCOMMAND, SC_SIZE | WMSZ_RIGHT, 0);
        ASSERT_EQ(SizingState.active, 1);
        EXPECT_EQ(SizingState.limits.ptMaxPosition.x, c.position.x);
        EXPECT_EQ(SizingState.limits.ptMaxPosition.y, c.position.y);
        ReleaseCapture();
        EXPECT_EQ(SizingState.active, 0);
        pump_.Drain();
    }
}

// With full-window dragging off the system's own modal sizing runs inside
// the dispatch of the press, so a second thread gives the rest of the input.
TEST_F(LiveSizingTest, WithFullWindowDraggingOffTheSystemSizes)
{
    SetFullWindowDragging(false);
    MessageRecorder sent(window_, SENT);
    sent.log.KeepOnly({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE});
    const RECT start = WindowRect(window_);
    const POINT at = FramePoint(window_, HTRIGHT);
    ASSERT_NE(at.x, -1);
    ASSERT_TRUE(pump_.MovePointer(at.x, at.y));

    const DWORD guiThread = GetCurrentThreadId();
    bool sawModalSizing = false;
    std::thread user([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD begin = GetTickCount();
        while (GetTickCount() - begin < 5000) {
            if (GetGUIThreadInfo(guiThread, &info) && (info.flags & GUI_INMOVESIZE)) {
                sawModalSizing = true;
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, 0);
        }
        MovePointerTo(at.x + 120, at.y);
        POINT now{};
        while (GetTickCount() - begin < 8000 && GetCursorPos(&now) && now.x != at.x + 120)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, 0);
        ButtonUp();
    });
    ButtonDown();
    const bool ended = pump_.Until([&] { return sent.log.Rows().size() >= 2; }, 10000);
    user.join();
    ASSERT_TRUE(ended) << sent.log.Compare({}) << pump_.Describe();
    EXPECT_TRUE(sawModalSizing);
    EXPECT_EQ(SizingState.active, 0);
    // The system sends the two messages itself; the runtime's posted copies
    // would come back from the wait as message numbers.
    EXPECT_EQ(sent.log.Compare({{WM_ENTERSIZEMOVE, SENT}, {WM_EXITSIZEMOVE, SENT}}), "");
    EXPECT_FALSE(pump_.Returned(WM_ENTERSIZEMOVE)) << pump_.Describe();
    EXPECT_GT(WindowRect(window_).right, start.right) << "the system sized the window";
}

// Keyboard sizing: the size command of the system menu (Alt+Space, S),
// then arrow keys choose an edge and step it.
class KeyboardSizingTest : public LiveSizingTest {
protected:
    // The pointer waits over the window; the system menu's own keys are
    // read by its modal loop, the rest by the runtime's wait.
    void StartFromSystemMenu()
    {
        const RECT r = WindowRect(window_);
        ASSERT_TRUE(pump_.MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PressKey(VK_SPACE, false, false, true);
        PressKey('S');
        ASSERT_TRUE(pump_.Until([] { return SizingState.active != 0; })) << pump_.Describe();
        ASSERT_EQ(SizingState.edge, 0);
        ASSERT_TRUE(pump_.UntilPumped(WM_KEYUP, 'S')) << pump_.Describe();
    }

    void Press(WORD key) { ASSERT_TRUE(pump_.Press(key)) << pump_.Describe(); }

    static POINT Pointer()
    {
        POINT at{};
        GetCursorPos(&at);
        return at;
    }
};

TEST_F(KeyboardSizingTest, KeyboardStartCapturesAndKeepsThePointerToPutBack)
{
    const RECT r = WindowRect(window_);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MessageRecorder sent(window_, SENT);
    sent.log.KeepOnly({WM_GETMINMAXINFO, WM_LBUTTONDOWN});
    StartFromSystemMenu();
    // No button is down after a keyboard start: the runtime sends a press.
    static const MessageSequence KEYBOARD_START_SENT = {
        {WM_GETMINMAXINFO, SENT},
        {WM_LBUTTONDOWN, SENT | PARAMS_CHECKED, MK_LBUTTON, 0},
    };
    EXPECT_EQ(sent.log.Compare(KEYBOARD_START_SENT), "");
    EXPECT_EQ(GetCapture(), window_);
    EXPECT_EQ(SizingState.restorePointer, 1);
    EXPECT_EQ(SizingState.savedPointer.x, centre.x);
    EXPECT_EQ(SizingState.savedPointer.y, centre.y);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEALL));
    EXPECT_TRUE(pump_.Returned(WM_ENTERSIZEMOVE)) << pump_.Describe();

    // The pointer goes elsewhere without the window seeing a mouse move
    // (its message is taken out of the queue unseen): the end puts it back.
    SetCursorPos(r.left + 30, r.top + 40);
    MSG unseen;
    while (PeekMessageA(&unseen, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
    ASSERT_EQ(SizingState.restorePointer, 1);
    ASSERT_EQ(Pointer().x, r.left + 30);

    Press(VK_RETURN);
    EXPECT_EQ(SizingState.active, 0);
    EXPECT_NE(GetCapture(), window_);
    EXPECT_EQ(Pointer().x, centre.x);
    EXPECT_EQ(Pointer().y, centre.y);
    EXPECT_TRUE(SameRect(WindowRect(window_), r)) << DescribeRect(WindowRect(window_));
    EXPECT_TRUE(pump_.Returned(WM_EXITSIZEMOVE)) << pump_.Describe();
}

TEST_F(KeyboardSizingTest, MouseMoveAfterAKeyboardStartLeavesThePointerWhereItIs)
{
    StartFromSystemMenu();
    const RECT r = WindowRect(window_);
    const POINT elsewhere{r.left + 40, r.top + 60};
    ASSERT_TRUE(pump_.MovePointer(elsewhere.x, elsewhere.y));
    ASSERT_TRUE(pump_.Until([] { return SizingState.restorePointer == 0; })) << pump_.Describe();
    EXPECT_TRUE(SameRect(WindowRect(window_), r)) << "no edge chosen yet: nothing moves";

    Press(VK_RETURN);
    EXPECT_EQ(SizingState.active, 0);
    EXPECT_EQ(Pointer().x, elsewhere.x);
    EXPECT_EQ(Pointer().y, elsewhere.y);
}

// A key sequence after the start, then Enter: the edge it chose, the
// cursor it shows and how far each side moved.
struct KeyCase {
    const char* what;
    std::vector<WORD> keys;
    SizingEdge edge;
    LPCSTR cursor;
    int left, top, right, bottom;  // change of each side
};

const KeyCase KEY_CASES[] = {
    {"Left, Left", {VK_LEFT, VK_LEFT}, WMSZ_LEFT, IDC_SIZEWE, -10, 0, 0, 0},
    {"Left, Right", {VK_LEFT, VK_RIGHT}, WMSZ_LEFT, IDC_SIZEWE, 10, 0, 0, 0},
    {"Right, Right", {VK_RIGHT, VK_RIGHT}, WMSZ_RIGHT, IDC_SIZEWE, 0, 0, 10, 0},
    {"Up, Up", {VK_UP, VK_UP}, WMSZ_TOP, IDC_SIZENS, 0, -10, 0, 0},
    {"Down, Down", {VK_DOWN, VK_DOWN}, WMSZ_BOTTOM, IDC_SIZENS, 0, 0, 0, 10},
    {"Up, Right", {VK_UP, VK_RIGHT}, WMSZ_TOPRIGHT, IDC_SIZENESW, 0, 0, 0, 0},
    {"Left, Up, Left", {VK_LEFT, VK_UP, VK_LEFT}, WMSZ_TOPLEFT, IDC_SIZENWSE, -10, 0, 0, 0},
    {"Up, Left, Up", {VK_UP, VK_LEFT, VK_UP}, WMSZ_TOPLEFT, IDC_SIZENWSE, 0, -10, 0, 0},
    {"Right, Up, Up", {VK_RIGHT, VK_UP, VK_UP}, WMSZ_TOPRIGHT, IDC_SIZENESW, 0, -10, 0, 0},
    {"Left, Down, Down", {VK_LEFT, VK_DOWN, VK_DOWN}, WMSZ_BOTTOMLEFT, IDC_SIZENESW, 0, 0, 0, 10},
    {"Down, Left, Left", {VK_DOWN, VK_LEFT, VK_LEFT}, WMSZ_BOTTOMLEFT, IDC_SIZENESW, -10, 0, 0, 0},
    {"Down, Right, Right", {VK_DOWN, VK_RIGHT, VK_RIGHT}, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE, 0, 0, 10, 0},
    {"Right, Down, Down", {VK_RIGHT, VK_DOWN, VK_DOWN}, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE, 0, 0, 0, 10},
    {"Up, Up, Down", {VK_UP, VK_UP, VK_DOWN}, WMSZ_TOP, IDC_SIZENS, 0, 0, 0, 0},
};

TEST_F(KeyboardSizingTest, ArrowKeysChooseEdgesAndStepThemByTen)
{
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.what);
        const RECT start = WindowRect(window_);
        StartFromSystemMenu();
        for (WORD key : c.keys) Press(key);
        EXPECT_EQ(SizingState.edge, c.edge);
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor)) << "the cursor of the edge chosen";
        Press(VK_RETURN);
        ASSERT_EQ(SizingState.active, 0);
        const RECT end = WindowRect(window_);
        EXPECT_EQ(end.left - start.left, c.left) << DescribeRect(start) << " -> " << DescribeRect(end);
        EXPECT_EQ(end.top - start.top, c.top) << DescribeRect(start) << " -> " << DescribeRect(end);
        EXPECT_EQ(end.right - start.right, c.right) << DescribeRect(start) << " -> " << DescribeRect(end);
        EXPECT_EQ(end.bottom - start.bottom, c.bottom) << DescribeRect(start) << " -> " << DescribeRect(end);
        pump_.Drain();
    }
}

TEST_F(KeyboardSizingTest, ChoosingACornerPutsThePointerAndItsCursorThere)
{
    StartFromSystemMenu();
    const RECT t = WindowRect(window_);
    const POINT before = Pointer();
    Press(VK_UP);
    EXPECT_EQ(SizingState.edge, WMSZ_TOP);
    EXPECT_EQ(Pointer().x, before.x);
    EXPECT_EQ(Pointer().y, t.top);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENS));
    Press(VK_RIGHT);
    EXPECT_EQ(SizingState.edge, WMSZ_TOPRIGHT);
    EXPECT_EQ(Pointer().x, t.right - 2);
    EXPECT_EQ(Pointer().y, t.top);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENESW));
    EXPECT_TRUE(SameRect(WindowRect(window_), t)) << "choosing an edge moves nothing";
    Press(VK_RETURN);
}

TEST_F(KeyboardSizingTest, EscapeReturnsToTheStartWithoutOfferingIt)
{
    MessageRecorder sent(window_, SENT);
    const RECT start = WindowRect(window_);
    StartFromSystemMenu();
    for (WORD key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN}) Press(key);
    ASSERT_EQ(WindowRect(window_).right, start.right + 20);
    ASSERT_EQ(WindowRect(window_).bottom, start.bottom + 10);
    const size_t offered = sent.sizingRects.size();

    Press(VK_ESCAPE);
    EXPECT_EQ(SizingState.active, 0);
    EXPECT_TRUE(SameRect(WindowRect(window_), start)) << DescribeRect(WindowRect(window_));
    EXPECT_EQ(sent.sizingRects.size(), offered) << "the way back is not offered with WM_SIZING";
    EXPECT_TRUE(pump_.Returned(WM_EXITSIZEMOVE)) << pump_.Describe();
}

// The sizing ends when its window loses the capture or goes away, so later
// moves with the button held size nothing.
class SizingEndTest : public LiveSizingTest {
protected:
    void SetUp() override
    {
        LiveSizingTest::SetUp();
        other_ = reinterpret_cast<HWND>(CreateTopLevelWindow(1, 60, 480, 500, 200, SIZABLE, "Andere"));
        ASSERT_NE(other_, nullptr);
        ASSERT_TRUE(BringToForeground(window_));
        pump_.Drain();
        start_ = WindowRect(window_);
        PressOnFrame(HTRIGHT);
        DragTo(start_.right + 30, start_.top + 100, [&] { return WindowRect(window_).right == start_.right + 32; });
        sized_ = WindowRect(window_);
        otherStart_ = WindowRect(other_);
    }

    // Moves the held pointer over the other window and checks that neither
    // window changes.
    void MoveOverTheOtherWindow()
    {
        pump_.Drain();
        pump_.Clear();
        for (POINT p : {POINT{otherStart_.left + 100, otherStart_.top + 100},
                        POINT{otherStart_.left + 250, otherStart_.top + 120}})
            ASSERT_TRUE(pump_.MovePointer(p.x, p.y));
        ASSERT_TRUE(pump_.Returned(WM_MOUSEMOVE)) << "the moves reached a runtime window" << pump_.Describe();
        EXPECT_TRUE(SameRect(WindowRect(window_), sized_)) << DescribeRect(WindowRect(window_));
        EXPECT_TRUE(SameRect(WindowRect(other_), otherStart_)) << DescribeRect(WindowRect(other_));
    }

    HWND other_ = nullptr;
    RECT start_{}, sized_{}, otherStart_{};
};

TEST_F(SizingEndTest, CaptureTakenByAnotherWindowEndsTheSizing)
{
    SetCapture(other_);
    EXPECT_EQ(SizingState.active, 0);
    EXPECT_EQ(GetCapture(), other_) << "the capture is the other window's now, not released";
    ASSERT_TRUE(pump_.UntilResult(WM_EXITSIZEMOVE)) << pump_.Describe();
    MoveOverTheOtherWindow();
}

TEST_F(SizingEndTest, CaptureReleasedElsewhereEndsTheSizing)
{
    ReleaseCapture();
    EXPECT_EQ(SizingState.active, 0);
    ASSERT_TRUE(pump_.UntilResult(WM_EXITSIZEMOVE)) << pump_.Describe();
    MoveOverTheOtherWindow();
}

TEST_F(SizingEndTest, DestroyingTheSizingWindowEndsTheSizing)
{
    DestroyTopLevelWindow(0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(SizingState.active, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    for (POINT p : {POINT{otherStart_.left + 100, otherStart_.top + 100},
                    POINT{otherStart_.left + 250, otherStart_.top + 120}})
        ASSERT_TRUE(pump_.MovePointer(p.x, p.y));
    pump_.Drain();
    EXPECT_TRUE(SameRect(WindowRect(other_), otherStart_)) << DescribeRect(WindowRect(other_));
}

TEST_F(SizingEndTest, CaptureChangeThatNamesTheSizingWindowItselfIsNoLoss)
{
    // The window took the capture again: it still holds it, the sizing goes on.
    SetCapture(window_);
    SendMessageA(window_, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window_));
    EXPECT_EQ(SizingState.active, 1);
    EXPECT_EQ(GetCapture(), window_);
    DragTo(start_.right + 60, start_.top + 100, [&] { return WindowRect(window_).right == start_.right + 62; });
    Release();
    EXPECT_EQ(WindowRect(window_).right, start_.right + 62);
}

TEST_F(SizingEndTest, OwnReleaseAtTheEndIsNoCaptureLoss)
{
    // The runtime's own end releases the capture too; that must not end
    // anything twice (one exit message, the capture gone, the size kept).
    Release();
    pump_.Drain();
    EXPECT_EQ(pump_.Returning({WM_EXITSIZEMOVE}).Compare({{WM_EXITSIZEMOVE, POSTED | EVENT_CHECKED, 0, 0, WM_EXITSIZEMOVE}}),
              "");
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(SameRect(WindowRect(window_), sized_)) << DescribeRect(WindowRect(window_));
}

}  // namespace
