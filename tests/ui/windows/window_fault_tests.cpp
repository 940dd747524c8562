// Top-level windows at the edges: a window opened while another is being
// destroyed (the table moves under the destruction), and placements and
// live sizing whose sums leave the 32-bit range.
#include <windows.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "tests/support/heap_census.h"
#include "tests/support/import_slots.h"
#include "tests/support/runtime_fixture.h"
#include "ui/windows/events.h"
#include "ui/windows/live_sizing.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// Drives window creation, destruction and live sizing through the runtime and compares what it
// asks of the system with results worked out in the tests. CBT hooks on the test thread and
// replaced imports catch the requests. They have no parameter for test data, so they report
// through namespace-level variables that a test resets before the call and reads after it. One
// test opens a second window from inside the destruction of the first, so that the record table is
// reallocated in the middle of the call. The others push sizes, positions and pointer places to
// the ends of int32_t and expect them held there.
constexpr ObjectId CLOSING_ID = 5;
constexpr ObjectId GROWING_ID = 5000;  // far past the first limit: the table block moves

// What the CBT hook did while window CLOSING_ID was being destroyed.
struct DestroyScenario {
    HWND closing = nullptr;
    // Kept as an address after the table has moved: compared with the new block and used to work
    // out where record 5 was, but not read through.
    WindowRecord* blockBefore = nullptr;
    // Also stops the hook from opening a second window should the same message come again.
    bool opened = false;
    bool moved = false;
    std::unique_ptr<FreedBlockClaim> oldRecord;  // the freed block, taken back zero-filled
};
// At namespace level because a hook procedure receives no pointer to data of the test.
DestroyScenario Destroying;

// Opens window 5000 as window 5 goes, then takes the table's old block back
// from the heap zero-filled, so that a read through the old record shows.
LRESULT CALLBACK OpenWhileDestroying(int code, WPARAM wParam, LPARAM lParam)
{
    // HCBT_DESTROYWND arrives before the window is gone, with its handle in wParam. Comparing the
    // handle keeps out the destruction of other windows on this thread.
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == Destroying.closing && !Destroying.opened) {
        // Id 5000 does not fit the table as it stands, so this call has to enlarge it while the
        // destruction of window 5 is still on the stack.
        Destroying.opened = CreateTopLevelWindow(GROWING_ID, 0, 0, 100, 80, WINDOW_INVISIBLE, "Neu") != 0;
        Destroying.moved = WindowTable.records != Destroying.blockBefore;
        // The claim has to be made here, before the destruction goes on: the rest of it then runs
        // with the old record already overwritten by zeros. Indexing blockBefore only computes an
        // address.
        Destroying.oldRecord =
            std::make_unique<FreedBlockClaim>(MainHeap, &Destroying.blockBefore[CLOSING_ID], sizeof(WindowRecord));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The sizes CreateWindowExA was given for the window titled CreatedTitle,
// read where they are passed.
const char* CreatedTitle;
// A shallow copy: its string pointers belong to the caller of CreateWindowExA, so only the numbers
// may be read once the hook has returned.
CREATESTRUCTA Created;

LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* creation = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        // Other windows may be created on this thread, some without a title, so the null test
        // comes before the comparison.
        if (creation->lpszName && lstrcmpA(creation->lpszName, CreatedTitle) == 0) Created = *creation;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The caller must form the sum in 64 bits, or it has wrapped before it gets here. For example
// 2147483647 + 6 arrives as 2147483653 and comes back as 2147483647.
int32_t Saturated(int64_t value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the sizing asked of the system; neither call is passed on: the
// values asked for are the point, not what the system makes of them.
struct MoveCall {
    int x, y, width, height;
    BOOL repaint;
};
// Emptied before each case, so that the number of entries is the number of calls that case made.
std::vector<MoveCall> Moves;
std::vector<POINT> PointerPlaces;

// The window handle is not kept. TRUE tells the caller that the move succeeded.
BOOL WINAPI RecordMove(HWND, int x, int y, int width, int height, BOOL repaint)
{
    Moves.push_back({x, y, width, height, repaint});
    return TRUE;
}

// Stands in for SetCursorPos, so the real pointer stays where it is during the test.
BOOL WINAPI RecordPointerPlace(int x, int y)
{
    PointerPlaces.push_back({x, y});
    return TRUE;
}

// Expressions in the tables below stay inside the range: 400 - MAX is -2147483247.
constexpr int32_t MAX = INT32_MAX;
constexpr int32_t MIN = INT32_MIN;

}  // namespace

class WindowFaultTest : public RuntimeFixture {};

TEST_F(WindowFaultTest, AWindowOpenedDuringADestructionLeavesTheClosedWindowNothingHeld)
{
    // The scenario outlives a test run, so a repeated run would otherwise start with opened
    // already set and the hook would do nothing.
    Destroying = DestroyScenario{};
    ASSERT_NE(CreateTopLevelWindow(CLOSING_ID, 0, 0, 100, 80, WINDOW_INVISIBLE, "Alt"), 0);
    // A copy and not a reference: the slot is cleared and the block moves, yet the handles are
    // needed afterwards to ask whether they still exist.
    const WindowRecord closing = WindowTable.records[CLOSING_ID];
    ASSERT_EQ(closing.shortcutCount, FOCUS_SHORTCUT_COUNT);
    Destroying.closing = closing.window;
    Destroying.blockBefore = WindowTable.records;

    // A null module is right for a hook procedure inside this process that watches one of its own
    // threads.
    HHOOK hook = SetWindowsHookExA(WH_CBT, OpenWhileDestroying, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DestroyTopLevelWindow(CLOSING_ID);
    // Removed before the assertions, because a failed ASSERT leaves the test at once and the hook
    // would stay installed.
    UnhookWindowsHookEx(hook);
    const bool claimed = Destroying.oldRecord && Destroying.oldRecord->Claimed();
    // The claim is dropped before the main heap is examined below.
    Destroying.oldRecord.reset();

    // These three are preconditions. Unless the window opened, the block moved and the old memory
    // was overwritten, the checks after them would pass without proving anything.
    ASSERT_TRUE(Destroying.opened) << "window 5000 could not be opened during the destruction";
    ASSERT_TRUE(Destroying.moved) << "the table block did not move, so the case shows nothing";
    ASSERT_TRUE(claimed) << "the old table block was not handed out again, so a stale read would not show";
    EXPECT_FALSE(IsWindow(closing.window));
    EXPECT_EQ(WindowTable.records[CLOSING_ID].window, nullptr);
    EXPECT_NE(WindowTable.records[GROWING_ID].window, nullptr);
    // Read through the old block, the count was 0: nothing would be freed.
    EXPECT_EQ(CopyAcceleratorTableA(closing.shortcutTable, nullptr, 0), 0)
        << "the closed window's shortcut table still exists";
    // With a pointer, HeapValidate examines that single block and fails for one that is no longer
    // allocated. With null, as below, it walks the whole heap.
    EXPECT_FALSE(HeapValidate(MainHeap, 0, closing.shortcutArray))
        << "the closed window's shortcut array is still allocated";
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr)) << "the main heap is damaged";
}

// Client sizes and positions at the ends of the 32-bit range: the outer
// size is the client size plus the frame, held within the range, and the
// position follows the same rules as for any size.
TEST_F(WindowFaultTest, PlacementAtTheEndsOfTheRangeIsTheSumHeldWithinIt)
{
    constexpr DWORD HIDDEN = WINDOW_INVISIBLE;  // style WS_CAPTION
    constexpr DWORD HIDDEN_CENTRED = WINDOW_INVISIBLE | WINDOW_CENTRE_SCREEN;
    // INT32_MIN itself is CW_USEDEFAULT, a position the system chooses.
    constexpr int32_t SMALLEST_POSITION = INT32_MIN + 1;
    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Adjusting an empty rectangle leaves just the frame: a result of (-3, -22, 3, 3) means 6 wide
    // and 25 high.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_CAPTION, FALSE);
    // 64 bits wide so that adding a client size of INT32_MAX later cannot overflow.
    const int64_t frameWidth = frame.right - frame.left;
    const int64_t frameHeight = frame.bottom - frame.top;

    struct Case {
        const char* name;
        int32_t x, y, width, height;
        DWORD flags;
    };
    // A frame only adds, so the upper end alone needs holding: INT32_MIN + 6 is still inside the
    // range. The row just inside the range reaches exactly INT32_MAX and must come through
    // unchanged.
    const Case cases[] = {
        {"ordinary", 10, 20, 300, 200, HIDDEN},
        {"largest size", 0, 0, INT32_MAX, INT32_MAX, HIDDEN},
        {"largest size at the largest position", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, HIDDEN},
        {"largest size at the smallest position", SMALLEST_POSITION, SMALLEST_POSITION, INT32_MAX, INT32_MAX, HIDDEN},
        {"smallest size", SMALLEST_POSITION, SMALLEST_POSITION, INT32_MIN, INT32_MIN, HIDDEN},
        {"smallest size at the largest position", INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, HIDDEN},
        {"size just inside the range with the frame", 0, 0, static_cast<int32_t>(INT32_MAX - frameWidth),
         static_cast<int32_t>(INT32_MAX - frameHeight), HIDDEN},
        {"largest size centred", 5, 5, INT32_MAX, INT32_MAX, HIDDEN_CENTRED},
        {"smallest size centred", 5, 5, INT32_MIN, INT32_MIN, HIDDEN_CENTRED},
    };

    HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const Case& c : cases) {
        // Zeroed so that a row whose creation never reaches the hook cannot pass on the values of
        // the row before.
        Created = CREATESTRUCTA{};
        CreatedTitle = c.name;
        // Whether a window results is not checked, since the hook has its values by then. If there
        // is none, closing id 1 does nothing.
        CreateTopLevelWindow(1, c.x, c.y, c.width, c.height, c.flags, c.name);
        DestroyTopLevelWindow(1);

        const int32_t width = Saturated(c.width + frameWidth);
        const int32_t height = Saturated(c.height + frameHeight);
        int32_t x = c.x;
        int32_t y = c.y;
        // The given position is ignored when centring. On a 1024-wide screen INT32_MAX is capped
        // to 1024, giving 512 - 512 = 0. INT32_MIN with a 6-wide frame is halved to -1073741821,
        // giving 512 + 1073741821 = 1073742333, which still fits.
        if (c.flags & WINDOW_CENTRE_SCREEN) {
            x = (screenWidth >> 1) - ((width > screenWidth ? screenWidth : width) >> 1);
            y = (screenHeight >> 1) - ((height > screenHeight ? screenHeight : height) >> 1);
        }
        EXPECT_EQ(Created.cx, width) << c.name;
        EXPECT_EQ(Created.cy, height) << c.name;
        EXPECT_EQ(Created.x, x) << c.name;
        EXPECT_EQ(Created.y, y) << c.name;
    }
    // Reached even when a row fails, because the loop uses EXPECT and not ASSERT.
    UnhookWindowsHookEx(hook);
}

// Live sizing with rectangles and pointers at the ends of the 32-bit range
// (a window may be placed anywhere, and WM_GETMINMAXINFO may allow any
// size): every edge and size is held within the range, as the placement is.
class SizingAtTheEndsTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        // For a numbered id the returned integer is the window handle itself, hence the cast.
        window_ = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 50, 50, 200, 150, WINDOW_INVISIBLE, "Rand"));
        ASSERT_NE(window_, nullptr);
        Moves.clear();
        PointerPlaces.clear();
    }
    void TearDown() override
    {
        // SizingState is shared by the whole program. It is cleared before the base teardown, so
        // that windows are not closed with a sizing still marked active.
        SizingState = SizingRecord{};
        RuntimeFixture::TearDown();
    }

    // Sets up a sizing in progress without any mouse message. The active field stays zero, so a
    // test that needs it set must do so afterwards.
    static void StartAt(SizingEdge edge, const RECT& start, POINT minimum, POINT maximum)
    {
        SizingState = SizingRecord{};
        SizingState.edge = edge;
        SizingState.trackingRect = start;
        SizingState.limits.ptMinTrackSize = minimum;
        SizingState.limits.ptMaxTrackSize = maximum;
    }

    HWND window_ = nullptr;
};

TEST_F(SizingAtTheEndsTest, TrackedEdgesAreHeldWithinTheRange)
{
    const POINT smallest{112, 27};
    const POINT unlimited{MAX, MAX};
    struct Case {
        const char* what;
        SizingEdge edge;
        RECT start;
        int32_t x, y;
        POINT maximum;
        RECT end;
    };
    // The moved edge lies 2 beyond the pointer: 700 gives right 702, and 100 gives left 98. The
    // width is then held between the limits and the edge within the range. In the minimum row for
    // the right edge, MAX - 20 + 2 leaves a width of -8, so 112 applies, and MAX - 10 + 112 is
    // held at MAX.
    const Case cases[] = {
        {"right edge to 700", WMSZ_RIGHT, {100, 100, 500, 400}, 700, 0, unlimited, {100, 100, 702, 400}},
        {"top-left corner to (100, 50)", WMSZ_TOPLEFT, {300, 200, 700, 500}, 100, 50, unlimited, {98, 48, 700, 500}},
        {"right edge to the largest x", WMSZ_RIGHT, {0, 0, 400, 300}, MAX, 0, unlimited, {0, 0, MAX, 300}},
        {"left edge to the smallest x: the widest width", WMSZ_LEFT, {0, 0, 400, 300}, MIN, 0, unlimited,
         {400 - MAX, 0, 400, 300}},
        {"top-left corner to the smallest point", WMSZ_TOPLEFT, {0, 0, 400, 300}, MIN, MIN, unlimited,
         {400 - MAX, 300 - MAX, 400, 300}},
        {"bottom edge to the largest y", WMSZ_BOTTOM, {0, -100, 400, 300}, 0, MAX, unlimited,
         {0, -100, 400, MAX - 100}},
        {"bottom-right corner of the widest rectangle, held at the maximum", WMSZ_BOTTOMRIGHT, {MIN, MIN, MAX, MAX},
         0, 0, {5000, 4000}, {MIN, MIN, MIN + 5000, MIN + 4000}},
        {"right edge held at the minimum past the largest x", WMSZ_RIGHT, {MAX - 10, 0, MAX, 300}, MAX - 20, 0,
         unlimited, {MAX - 10, 0, MAX, 300}},
        {"left edge held at the minimum below the smallest x", WMSZ_LEFT, {MIN, 0, MIN + 10, 300}, MIN + 50, 0,
         unlimited, {MIN, 0, MIN + 10, 300}},
    };
    for (const Case& c : cases) {
        // Set up afresh for each case, because tracking writes its result into the same rectangle.
        StartAt(c.edge, c.start, smallest, c.maximum);
        TrackSizingEdges(c.x, c.y);
        EXPECT_TRUE(Same(SizingState.trackingRect, c.end))
            << c.what << ": " << Describe(c.start) << " to (" << c.x << ", " << c.y << ") gave "
            << Describe(SizingState.trackingRect) << ", not " << Describe(c.end);
    }
}

TEST_F(SizingAtTheEndsTest, AppliedSizeIsTheDifferenceHeldWithinTheRange)
{
    struct Case {
        RECT rectangle;
        int width, height;
    };
    // From MIN to MAX is 4294967295, held at MAX, and the reverse is held at MIN. From MIN to 0 is
    // 2147483648, just one too many.
    const Case cases[] = {
        {{10, 20, 110, 220}, 100, 200},
        {{MIN, MIN, MAX, MAX}, MAX, MAX},
        {{MAX, MAX, MIN, MIN}, MIN, MIN},
        {{-5, MIN, 5, 0}, 10, MAX},
    };
    ImportHook<decltype(&MoveWindow)> hook(ImportSlot_MoveWindow, RecordMove);
    for (const Case& c : cases) {
        Moves.clear();
        ApplySizingRect(window_, c.rectangle);
        // Must stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ(Moves.size(), 1u) << Describe(c.rectangle);
        const MoveCall& move = Moves[0];
        EXPECT_TRUE(move.x == c.rectangle.left && move.y == c.rectangle.top && move.width == c.width &&
                    move.height == c.height && move.repaint)
            << Describe(c.rectangle) << " moved to (" << move.x << ", " << move.y << ") size " << move.width << " x "
            << move.height << " repaint " << move.repaint << ", not size " << c.width << " x " << c.height;
    }
}

TEST_F(SizingAtTheEndsTest, PointerPlacesOfChosenEdgesAreHeldWithinTheRange)
{
    struct Case {
        const char* what;
        SizingEdge edge;
        WPARAM key;
        RECT tracking;
        SizingEdge chosen;
        POINT pointer;
    };
    // The arrow key adds a second edge to the one already held. The pointer goes to the left or
    // top as it is, but to the right or bottom less 2: 500 gives 498, and MIN + 1 - 2 is held at
    // MIN.
    const Case cases[] = {
        {"ordinary rectangle, bottom-right", WMSZ_RIGHT, VK_DOWN, {100, 100, 500, 400}, WMSZ_BOTTOMRIGHT, {498, 398}},
        {"top-left at the largest point", WMSZ_LEFT, VK_UP, {MAX, MAX, MAX, MAX}, WMSZ_TOPLEFT, {MAX, MAX}},
        {"bottom-right at the smallest point", WMSZ_RIGHT, VK_DOWN, {MIN, MIN, MIN, MIN}, WMSZ_BOTTOMRIGHT, {MIN, MIN}},
        {"top-right with the smallest right", WMSZ_TOP, VK_RIGHT, {0, 5, MIN + 1, 9}, WMSZ_TOPRIGHT, {MIN, 5}},
        {"bottom-left with the smallest bottom", WMSZ_BOTTOM, VK_LEFT, {7, 0, 9, MIN}, WMSZ_BOTTOMLEFT, {7, MIN}},
    };
    ImportHook<decltype(&SetCursorPos)> hook(ImportSlot_SetCursorPos, RecordPointerPlace);
    for (const Case& c : cases) {
        StartAt(c.edge, c.tracking, POINT{112, 27}, POINT{MAX, MAX});
        // StartAt leaves the sizing inactive, so it is switched on before the key is sent.
        SizingState.active = 1;
        PointerPlaces.clear();
        // The handler acts on the key yet reports NOT_HANDLED, so its effect has to be read from
        // the edge and the recorded pointer place.
        EXPECT_EQ(LiveSizingHandler(window_, WM_KEYDOWN, c.key, 0), NOT_HANDLED) << c.what;
        EXPECT_EQ(SizingState.edge, c.chosen) << c.what;
        ASSERT_EQ(PointerPlaces.size(), 1u) << c.what;
        EXPECT_TRUE(PointerPlaces[0].x == c.pointer.x && PointerPlaces[0].y == c.pointer.y)
            << c.what << ": the pointer went to (" << PointerPlaces[0].x << ", " << PointerPlaces[0].y << "), not ("
            << c.pointer.x << ", " << c.pointer.y << ")";
    }
}
