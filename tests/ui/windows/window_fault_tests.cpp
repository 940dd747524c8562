// Top-level windows at the edges: a window opened while another is being
// destroyed (the table moves under the destruction), and placements whose
// sums leave the 32-bit range.
#include <windows.h>

#include <stdint.h>

#include <vector>

#include "runtime/heaps.h"
#include "tests/support/runtime_fixture.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr ObjectId CLOSING_ID = 5;
constexpr ObjectId GROWING_ID = 5000;  // far past the first limit: the table block moves
constexpr int MAX_REFILLS = 64;

// What the CBT hook did while window CLOSING_ID was being destroyed.
struct DestroyScenario {
    HWND closing = nullptr;
    WindowRecord* blockBefore = nullptr;
    bool opened = false;
    bool moved = false;
    bool refilled = false;  // the freed block was handed out again, zero-filled
    std::vector<void*> refills;
};
DestroyScenario Destroying;

// The size of the free heap entry that holds `at`, or 0.
SIZE_T FreeEntrySizeAround(HANDLE heap, const void* at)
{
    PROCESS_HEAP_ENTRY entry{};
    const auto* address = static_cast<const char*>(at);
    while (HeapWalk(heap, &entry)) {
        const auto* data = static_cast<const char*>(entry.lpData);
        if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && address >= data && address < data + entry.cbData)
            return entry.cbData;
    }
    return 0;
}

// Opens window 5000 as window 5 goes, then takes the table's old block back
// from the heap zero-filled, so that a read through the old record shows.
LRESULT CALLBACK OpenWhileDestroying(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == Destroying.closing && !Destroying.opened) {
        Destroying.opened = CreateTopLevelWindow(GROWING_ID, 0, 0, 100, 80, WINDOW_INVISIBLE, "Neu") != 0;
        Destroying.moved = WindowTable.records != Destroying.blockBefore;
        const auto* oldRecord = reinterpret_cast<const char*>(&Destroying.blockBefore[CLOSING_ID]);
        const SIZE_T freeSize = FreeEntrySizeAround(MainHeap, oldRecord);
        for (int i = 0; freeSize && i < MAX_REFILLS && !Destroying.refilled; ++i) {
            auto* block = static_cast<char*>(HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, freeSize));
            if (!block) break;
            Destroying.refills.push_back(block);
            Destroying.refilled = oldRecord >= block && oldRecord + sizeof(WindowRecord) <= block + freeSize;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The sizes CreateWindowExA was given for the window titled CreatedTitle,
// read where they are passed.
const char* CreatedTitle;
CREATESTRUCTA Created;

LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* creation = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (creation->lpszName && lstrcmpA(creation->lpszName, CreatedTitle) == 0) Created = *creation;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int32_t Saturated(int64_t value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

class WindowFaultTest : public RuntimeFixture {};

TEST_F(WindowFaultTest, AWindowOpenedDuringADestructionLeavesTheClosedWindowNothingHeld)
{
    Destroying = DestroyScenario{};
    ASSERT_NE(CreateTopLevelWindow(CLOSING_ID, 0, 0, 100, 80, WINDOW_INVISIBLE, "Alt"), 0);
    const WindowRecord closing = WindowTable.records[CLOSING_ID];
    ASSERT_EQ(closing.shortcutCount, FOCUS_SHORTCUT_COUNT);
    Destroying.closing = closing.window;
    Destroying.blockBefore = WindowTable.records;

    HHOOK hook = SetWindowsHookExA(WH_CBT, OpenWhileDestroying, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DestroyTopLevelWindow(CLOSING_ID);
    UnhookWindowsHookEx(hook);
    for (void* block : Destroying.refills) HeapFree(MainHeap, 0, block);

    ASSERT_TRUE(Destroying.opened) << "window 5000 could not be opened during the destruction";
    ASSERT_TRUE(Destroying.moved) << "the table block did not move, so the case shows nothing";
    ASSERT_TRUE(Destroying.refilled) << "the old table block was not handed out again within " << MAX_REFILLS
                                     << " blocks, so a stale read would not show";
    EXPECT_FALSE(IsWindow(closing.window));
    EXPECT_EQ(WindowTable.records[CLOSING_ID].window, nullptr);
    EXPECT_NE(WindowTable.records[GROWING_ID].window, nullptr);
    // Read through the old block, the count was 0: nothing would be freed.
    EXPECT_EQ(CopyAcceleratorTableA(closing.shortcutTable, nullptr, 0), 0)
        << "the closed window's shortcut table still exists";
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
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_CAPTION, FALSE);
    const int64_t frameWidth = frame.right - frame.left;
    const int64_t frameHeight = frame.bottom - frame.top;

    struct Case {
        const char* name;
        int32_t x, y, width, height;
        DWORD flags;
    };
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
        Created = CREATESTRUCTA{};
        CreatedTitle = c.name;
        CreateTopLevelWindow(1, c.x, c.y, c.width, c.height, c.flags, c.name);
        DestroyTopLevelWindow(1);

        const int32_t width = Saturated(c.width + frameWidth);
        const int32_t height = Saturated(c.height + frameHeight);
        int32_t x = c.x;
        int32_t y = c.y;
        if (c.flags & WINDOW_CENTRE_SCREEN) {
            x = (screenWidth >> 1) - ((width > screenWidth ? screenWidth : width) >> 1);
            y = (screenHeight >> 1) - ((height > screenHeight ? screenHeight : height) >> 1);
        }
        EXPECT_EQ(Created.cx, width) << c.name;
        EXPECT_EQ(Created.cy, height) << c.name;
        EXPECT_EQ(Created.x, x) << c.name;
        EXPECT_EQ(Created.y, y) << c.name;
    }
    UnhookWindowsHookEx(hook);
}
