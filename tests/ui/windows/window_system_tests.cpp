// Top-level windows: the class template, what each set of opening flags
// gives (style passed, visibility, placement, client size), slots and
// ID_AUTO records, the shortcut table, closing one window and all of them.
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "vantrel/core.h"
#include "tests/support/call_recorder.h"
#include "tests/support/heap_census.h"
#include "tests/support/import_slots.h"
#include "tests/support/input.h"
#include "tests/support/message_log.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"
#include "tests/ui/windows/event_pump.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// GoogleTest builds a new fixture object for each test, so the recorder starts empty every time.
// Tests compare what it noted about the creation call with what the system made of the window.
class WindowSystemTest : public RuntimeFixture {
protected:
    // Looks a window up by its handle. Tests check the result for nullptr before they read it.
    const Creation* CreationOf(HWND window) const { return windows_.Of(window); }

    // Outlives the fixture's teardown, which closes every window.
    CreationRecorder windows_;
    // A reference, not a copy, so it shows windows destroyed after the fixture was built, in the
    // order the recorder added them.
    const std::vector<HWND>& Destructions = windows_.destructions;
};

// Stands outside the fixture because the hook below captures nothing. It outlives a single test,
// so whoever records must clear it first.
std::vector<std::string> Registrations;  // of every thread

void RecordRegistrations(CallRecorder& recorder)
{
    recorder.Before<&ImportSlot_RegisterClassA>([](const WNDCLASSA* windowClass) {
        // A class name may be an atom instead of a pointer: its high word is then zero, and
        // building a string from it would read an invalid address. Such a name is noted as
        // "(atom)".
        Registrations.push_back(HIWORD(reinterpret_cast<uintptr_t>(windowClass->lpszClassName))
                                    ? windowClass->lpszClassName
                                    : "(atom)");
    });
}

// The window table starts with room for ids 0 to 9 (and its spare
// records), and the template class is registered once, under its own name.
TEST_F(WindowSystemTest, InitMakesTheFirstTableAndRegistersTheTemplateClassOnce)
{
    EXPECT_EQ(WindowTable.limit, 10);
    ASSERT_NE(WindowTable.records, nullptr);
    // HeapSize gives the size asked for at allocation, so the block must be exactly the 10 ids
    // plus 2 spare records.
    EXPECT_EQ(HeapSize(MainHeap, 0, WindowTable.records), 12 * sizeof(WindowRecord));
    // Runs past the limit of 10 on purpose, so that the two spare records are checked as well.
    for (int id = 0; id < 12; ++id) EXPECT_EQ(WindowTable.records[id].window, nullptr) << id;
    EXPECT_EQ(WindowTable.dynamicList.head, nullptr);

    // Once more from the start, with the registrations recorded.
    HeapFree(MainHeap, 0, WindowTable.records);
    // Registering a name that the module already holds fails, so the class has to go before the
    // second start. This works because no window of the class is open here.
    UnregisterClassA("TemplateClass", ProgramInstance);
    Registrations.clear();
    {
        // The inner block ends the recorder's life before the checks, so only the registrations
        // made by this start are noted.
        CallRecorder recorder(CallRecorder::EVERY_THREAD);
        RecordRegistrations(recorder);
        InitWindowSystem();
    }
    // Comparing the whole vector checks the count with the name: a second registration would make
    // it two elements long.
    EXPECT_EQ(Registrations, std::vector<std::string>{"TemplateClass"});
    EXPECT_TRUE(ClassRegistered("TemplateClass"));
    EXPECT_EQ(WindowTable.limit, 10);
    EXPECT_EQ(HeapSize(MainHeap, 0, WindowTable.records), 12 * sizeof(WindowRecord));
}

TEST_F(WindowSystemTest, TemplateClassCarriesTheProgramIconArrowAndButtonFace)
{
    // LoadIconA hands out a shared icon, so loading it again gives the same handle and the classes
    // can be compared with it directly.
    HICON programIcon = LoadIconA(ProgramInstance, MAKEINTRESOURCEA(1));
    ASSERT_NE(programIcon, nullptr) << "this test program embeds the program's icon 1";

    // Opening window 0 registers WindowClass_0, which the loop below holds to the same values as
    // the template class.
    HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 10, 10, 200, 100, 0, "Klasse"));
    ASSERT_NE(window, nullptr);
    for (const char* name : {"TemplateClass", "WindowClass_0"}) {
        WNDCLASSA info{};
        ASSERT_TRUE(GetClassInfoA(ProgramInstance, name, &info)) << name;
        EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS)) << name;
        EXPECT_EQ(info.lpfnWndProc, TopLevelWindowProc) << name;
        EXPECT_EQ(info.cbClsExtra, 0) << name;
        EXPECT_EQ(info.cbWndExtra, 0) << name;
        EXPECT_EQ(info.hIcon, programIcon) << name;
        EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW)) << name;
        // A system colour stands in for a brush as its index plus one, so that index 0 does not
        // look like a null brush.
        EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) << name;
        EXPECT_EQ(info.lpszMenuName, nullptr) << name;
    }
    EXPECT_EQ(WindowClassTemplate.lpszClassName, WindowClassName);
}

// The style CreateWindowExA is given, whether the window shows, and where.
struct FlagCase {
    DWORD flags;
    DWORD style;
    bool visible;
    bool maximised;
    // "hidden" is a fourth value: for a window maximised but never shown, the test checks the
    // styles and skips position and client size.
    const char* placement;  // "given", "screen" (centred on the screen) or "maximised"
};

// The runtime's own flags never reach the style. Without style bits the window gets WS_CAPTION;
// given bits are passed as they are, so WS_MAXIMIZE alone gains no caption. Unless the window is
// to be invisible, WS_VISIBLE (0x10000000) is added: 0xCC0000 becomes 0x10CC0000.
const FlagCase FLAG_CASES[] = {
    {0, WS_CAPTION | WS_VISIBLE, true, false, "given"},
    {WINDOW_INVISIBLE, WS_CAPTION, false, false, "given"},
    {0xCC0000, 0x10CC0000, true, false, "given"},
    {WS_MAXIMIZE, WS_MAXIMIZE | WS_VISIBLE, true, true, "maximised"},
    {WINDOW_INVISIBLE | WS_MAXIMIZE, WS_MAXIMIZE, false, true, "hidden"},
    {WINDOW_CENTRE_SCREEN, WS_CAPTION | WS_VISIBLE, true, false, "screen"},
    {WINDOW_CENTRE_SCREEN | WINDOW_INVISIBLE, WS_CAPTION, false, false, "screen"},
    {WINDOW_CENTRE_SCREEN | 0xCC0000, 0x10CC0000, true, false, "screen"},
    // No window is active here, so centring on it falls back to the screen.
    {WINDOW_CENTRE_ACTIVE, WS_CAPTION | WS_VISIBLE, true, false, "screen"},
    {WINDOW_CENTRE_ACTIVE | WINDOW_CENTRE_SCREEN, WS_CAPTION | WS_VISIBLE, true, false, "screen"},
    {WINDOW_CENTRE_ACTIVE | WINDOW_INVISIBLE | 0xCC0000, 0xCC0000, false, false, "screen"},
};

TEST_F(WindowSystemTest, OpeningFlagsGiveStyleVisibilityAndPlacement)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int next = 0;
    for (const FlagCase& c : FLAG_CASES) {
        // Each row opens its own number. The eleventh row gets id 10, one past the first table's 0
        // to 9, so the table has to cope with a number beyond its starting limit.
        const int id = next++;
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // Every row starts without an active window: a visible window of the
        // row before would be one, and centring on it could pass for centring
        // on the screen.
        DestroyAllWindows();
        ASSERT_EQ(GetActiveWindow(), nullptr);
        const std::string title = "Fenster " + std::to_string(id);
        HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(id, 40, 30, 327, 201, c.flags, title.c_str()));
        ASSERT_NE(window, nullptr);
        // The creation record holds what CreateWindowExA was given; the GetWindowLongA checks
        // further down see the style after the system has changed it.
        const Creation* creation = CreationOf(window);
        ASSERT_NE(creation, nullptr);
        EXPECT_EQ(creation->style, c.style) << std::hex << creation->style;
        // The system itself adds WS_EX_WINDOWEDGE to captioned windows.
        EXPECT_EQ(creation->extendedStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE), 0u);
        EXPECT_EQ(creation->parent, nullptr);
        EXPECT_EQ(creation->className, ClassNameFor(id));
        EXPECT_EQ(ClassNameOf(window), ClassNameFor(id));
        EXPECT_EQ(WindowText(window), title);
        // The system adds WS_CLIPSIBLINGS, and WS_CAPTION to an overlapped
        // window; WS_VISIBLE and WS_MAXIMIZE are compared below.
        const DWORD systemBits = WS_CLIPSIBLINGS | WS_CAPTION;
        const DWORD stateBits = WS_VISIBLE | WS_MAXIMIZE;
        // Both sides drop the same bits, so a stray bit outside the two masks still fails. For
        // 0x10CC0000, removing caption and visibility leaves 0x000C0000 on each side.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~(systemBits | stateBits),
                  c.style & ~(systemBits | stateBits));
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible);
        EXPECT_EQ((GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZE) != 0, c.maximised);
        // An invisible window becomes the current one too.
        EXPECT_EQ(CurrentWindowHandle(), window);

        const RECT outer = WindowRect(window);
        const std::string placement = c.placement;
        if (placement == "maximised") {
            EXPECT_TRUE(IsZoomed(window));
            // The system chooses the size of a maximised window, so the requested client size and
            // position do not apply.
            continue;
        }
        if (placement == "hidden") continue;  // maximised state, never shown
        const RECT client = ClientRect(window);
        // The size passed in is that of the client area; the outer window is larger by its frame.
        EXPECT_EQ(client.right, 327) << "client width";
        EXPECT_EQ(client.bottom, 201) << "client height";
        const int outerWidth = outer.right - outer.left;
        const int outerHeight = outer.bottom - outer.top;
        if (placement == "given") {
            EXPECT_EQ(outer.left, 40);
            EXPECT_EQ(outer.top, 30);
        } else {
            // An odd client width and even frames make the outer width odd:
            // the screen and the window are halved separately, each rounding
            // down (a 333-wide window on a 1024-wide screen: 512 - 166).
            EXPECT_EQ(outerWidth % 2, 1);
            EXPECT_EQ(outer.left, screenWidth / 2 - outerWidth / 2) << DescribeRect(outer);
            EXPECT_EQ(outer.top, screenHeight / 2 - outerHeight / 2) << DescribeRect(outer);
        }
    }
}

TEST_F(WindowSystemTest, WindowWiderThanTheScreenCentresAtZeroWithItsFullWidth)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Centring alone would give a negative x: on a 1024-wide screen the client width is 1224, and
    // 512 - 612 is already -100 before the frame is counted.
    HWND window = reinterpret_cast<HWND>(
        CreateTopLevelWindow(0, 0, 0, screenWidth + 200, 100, WINDOW_CENTRE_SCREEN, "Breit"));
    ASSERT_NE(window, nullptr);
    const Creation* creation = CreationOf(window);
    ASSERT_NE(creation, nullptr);
    // Passed at x 0 with the whole outer width (the system may clip it to
    // its largest tracking size afterwards).
    EXPECT_EQ(creation->outer.left, 0);
    // With left at 0 the right side equals the outer width, which exceeds the client width by the
    // frame.
    EXPECT_GT(creation->outer.right, screenWidth + 200) << DescribeRect(creation->outer);
    EXPECT_EQ(WindowRect(window).left, 0);
}

TEST_F(WindowSystemTest, CentresOnTheActiveWindowAndClampsOnlyAtZero)
{
    HWND anchor = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 300, 200, 400, 300, 0, "Anker"));
    ASSERT_NE(anchor, nullptr);
    // Centring uses the active window, so the anchor must really be active before the next window
    // opens.
    ASSERT_TRUE(BringToForeground(anchor));
    const RECT a = WindowRect(anchor);

    // Bit 2 wins over bit 1.
    for (DWORD flags : {WINDOW_CENTRE_ACTIVE, WINDOW_CENTRE_ACTIVE | WINDOW_CENTRE_SCREEN}) {
        SCOPED_TRACE(flags);
        HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(1, 0, 0, 151, 81, flags, "Mittig"));
        ASSERT_NE(window, nullptr);
        const RECT w = WindowRect(window);
        EXPECT_EQ(ClientRect(window).right, 151);
        const int outerWidth = w.right - w.left;
        const int outerHeight = w.bottom - w.top;
        // Each half is rounded down separately. With an anchor at 300 and 406 wide, and a new
        // window 157 wide, left is 300 + 203 - 78 = 425.
        EXPECT_EQ(w.left, a.left + (a.right - a.left) / 2 - outerWidth / 2) << DescribeRect(a) << DescribeRect(w);
        EXPECT_EQ(w.top, a.top + (a.bottom - a.top) / 2 - outerHeight / 2) << DescribeRect(a) << DescribeRect(w);
        // The window just opened has become active. Without this the second pass would not centre
        // on the anchor.
        ASSERT_TRUE(BringToForeground(anchor));
    }

    // A window much larger than a small active window near the corner would
    // start left of and above the screen: both coordinates become 0.
    HWND corner = reinterpret_cast<HWND>(CreateTopLevelWindow(2, 5, 5, 60, 40, 0, "Ecke"));
    ASSERT_TRUE(BringToForeground(corner));
    HWND large = reinterpret_cast<HWND>(CreateTopLevelWindow(3, 0, 0, 700, 500, WINDOW_CENTRE_ACTIVE, "Gross"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(WindowRect(large).left, 0);
    EXPECT_EQ(WindowRect(large).top, 0);
}

TEST_F(WindowSystemTest, ShortcutTableHoldsTabAndShiftTab)
{
    HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(4, 10, 10, 200, 100, 0, "Tab"));
    ASSERT_NE(window, nullptr);
    const WindowRecord& record = WindowTable.records[4];
    ASSERT_EQ(record.window, window);
    EXPECT_EQ(record.shortcutCount, 2);
    ASSERT_NE(record.shortcutArray, nullptr);
    // Two ACCEL entries of 6 bytes each.
    EXPECT_EQ(HeapSize(MainHeap, 0, record.shortcutArray), 12u);
    ACCEL entries[3]{};
    // There is room for three, so a result of 2 also shows that no further entry exists.
    ASSERT_EQ(CopyAcceleratorTableA(record.shortcutTable, entries, 3), 2);
    const ACCEL expected[2] = {{FVIRTKEY | FNOINVERT, VK_TAB, 1212}, {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, 1213}};
    // The system's table and the runtime's heap copy must agree. Fields are compared one by one
    // because ACCEL has a padding byte after fVirt with no defined value.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].cmd, expected[i].cmd) << i;
        EXPECT_EQ(record.shortcutArray[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(record.shortcutArray[i].key, expected[i].key) << i;
        EXPECT_EQ(record.shortcutArray[i].cmd, expected[i].cmd) << i;
    }
}

TEST_F(WindowSystemTest, ReopeningANumberClosesTheOldWindowFirst)
{
    HWND first = reinterpret_cast<HWND>(CreateTopLevelWindow(3, 10, 10, 200, 100, 0, "Alt"));
    ASSERT_NE(first, nullptr);
    const HACCEL firstTable = WindowTable.records[3].shortcutTable;
    // Counted with one window open. Replacing that window must bring the count back to the same
    // number, or a block of the old one was left behind.
    const size_t blocksWithOne = BusyBlocks(MainHeap).size();

    HWND second = reinterpret_cast<HWND>(CreateTopLevelWindow(3, 20, 20, 200, 100, 0, "Neu"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_GE(Destructions.size(), 1u);
    EXPECT_EQ(Destructions[0], first);
    // Without a buffer the call returns the number of entries: 2 for a live table, 0 for a
    // destroyed handle.
    EXPECT_EQ(CopyAcceleratorTableA(firstTable, nullptr, 0), 0) << "the old shortcut table is destroyed";
    EXPECT_EQ(BusyBlocks(MainHeap).size(), blocksWithOne) << "the old shortcut array is freed";
    EXPECT_EQ(WindowTable.records[3].window, second);
    EXPECT_EQ(ClassNameOf(second), "WindowClass_3");
    EXPECT_EQ(WindowText(second), "Neu");
}

TEST_F(WindowSystemTest, AutoIdIsTheRecordAddressAndNamesTheClass)
{
    // Taken before the record exists, so that the count after closing shows whether its node was
    // freed.
    const size_t nodesBefore = BusyBlocks(NodeHeap).size();
    const intptr_t id = CreateTopLevelWindow(ID_AUTO, 10, 10, 200, 100, 0, "Auto");
    ASSERT_NE(id, 0);
    ASSERT_TRUE(IsDynamicRecordAddress(id)) << std::hex << id;
    auto* record = reinterpret_cast<WindowRecord*>(id);
    // A new record goes to the head of the list, and the id returned is the address of the node's
    // payload, not of the node.
    ASSERT_EQ(PayloadOfNode(WindowTable.dynamicList.head), record);
    HWND window = record->window;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(CurrentWindowHandle(), window);
    EXPECT_EQ(record->shortcutCount, 2);
    const std::string className = ClassNameFor(static_cast<long>(id));
    EXPECT_EQ(ClassNameOf(window), className);

    DestroyTopLevelWindow(id);
    EXPECT_FALSE(IsWindow(window));
    // The class of an automatic id goes with its window. The name is made from the record's
    // address, which the heap may hand out again.
    EXPECT_FALSE(ClassRegistered(className));
    EXPECT_EQ(WindowTable.dynamicList.head, nullptr);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodesBefore);
}

TEST_F(WindowSystemTest, FailedCreationReturnsZeroAndKeepsTheCurrentWindow)
{
    HWND good = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 10, 10, 200, 100, 0, "Gut"));
    ASSERT_NE(good, nullptr);
    // A child style without a parent: the system refuses the window.
    EXPECT_EQ(CreateTopLevelWindow(7, 10, 10, 200, 100, WS_CHILD, "Kind"), 0);
    EXPECT_EQ(CurrentWindowHandle(), good);
    // The slot lies within the table, yet the lookup finds nothing because its window stayed null.
    EXPECT_EQ(ObjectTableLookup(WindowTable, 7).found, nullptr) << "the slot counts as free";
    EXPECT_TRUE(ClassRegistered("WindowClass_7")) << "the class stays registered";

    // With ID_AUTO nobody could free the record or its class later: both go.
    const size_t nodes = BusyBlocks(NodeHeap).size();
    const intptr_t autoId = CreateTopLevelWindow(ID_AUTO, 10, 10, 200, 100, WS_CHILD, "Kind");
    EXPECT_EQ(autoId, 0);
    EXPECT_EQ(WindowTable.dynamicList.head, nullptr);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodes);
    // The returned id is 0, so the class name cannot be worked out from it; it is read from the
    // runtime's own name variable instead.
    EXPECT_FALSE(ClassRegistered(WindowClassName)) << WindowClassName;

    // Ids outside the domain get no window and touch nothing.
    EXPECT_EQ(CreateTopLevelWindow(-5, 10, 10, 200, 100, 0, "Falsch"), 0);
    EXPECT_EQ(CurrentWindowHandle(), good);
}

TEST_F(WindowSystemTest, CurrentWindowIsTheLastCreatedAndOutlivesIt)
{
    EXPECT_EQ(CurrentWindowHandle(), nullptr);
    HWND first = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 10, 10, 200, 100, 0, "Eins"));
    HWND second = reinterpret_cast<HWND>(CreateTopLevelWindow(1, 30, 30, 200, 100, WINDOW_INVISIBLE, "Zwei"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(CurrentWindowHandle(), second);
    DestroyTopLevelWindow(1);
    EXPECT_FALSE(IsWindow(second));
    // The handle is kept after its window is gone, so a caller may get one that no longer names a
    // window.
    EXPECT_EQ(CurrentWindowHandle(), second);
}

TEST_F(WindowSystemTest, ClosingAnIdWithoutAWindowDoesNothing)
{
    HWND window = reinterpret_cast<HWND>(CreateTopLevelWindow(2, 10, 10, 200, 100, 0, "Bleibt"));
    const size_t blocks = BusyBlocks(MainHeap).size();
    // 0 and 9 are free slots inside the table, 10 and 11 the spare records behind its limit, 500
    // lies far past the end and -5 is outside the domain.
    for (ObjectId id : {ObjectId{0}, ObjectId{9}, ObjectId{10}, ObjectId{11}, ObjectId{500}, ObjectId{-5}})
        DestroyTopLevelWindow(id);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(Destructions.empty());
    EXPECT_EQ(BusyBlocks(MainHeap).size(), blocks);
}

TEST_F(WindowSystemTest, DestroyAllClosesDynamicNewestFirstThenNumbersDownward)
{
    HWND zero = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 10, 10, 100, 80, 0, "0"));
    HWND five = reinterpret_cast<HWND>(CreateTopLevelWindow(5, 10, 10, 100, 80, 0, "5"));
    const intptr_t olderId = CreateTopLevelWindow(ID_AUTO, 10, 10, 100, 80, 0, "A");
    const intptr_t newerId = CreateTopLevelWindow(ID_AUTO, 10, 10, 100, 80, 0, "B");
    ASSERT_TRUE(zero && five && olderId && newerId);
    // The handles are read now because closing a dynamic window frees its record.
    HWND older = reinterpret_cast<WindowRecord*>(olderId)->window;
    HWND newer = reinterpret_cast<WindowRecord*>(newerId)->window;
    const std::vector<std::string> classes = {ClassNameFor(0), ClassNameFor(5), ClassNameFor(static_cast<long>(olderId)),
                                              ClassNameFor(static_cast<long>(newerId))};

    DestroyAllWindows();
    // Only the runtime's windows; the system destroys helper windows of its own.
    std::vector<HWND> destroyed;
    for (HWND window : Destructions)
        if (window == zero || window == five || window == older || window == newer) destroyed.push_back(window);
    // The list is walked from its head, where the newest record stands; then the numbered slots
    // follow from the highest down, so 5 closes before 0.
    const std::vector<HWND> expected = {newer, older, five, zero};
    EXPECT_EQ(destroyed, expected);
    for (const std::string& name : classes) EXPECT_FALSE(ClassRegistered(name)) << name;
    EXPECT_EQ(WindowTable.dynamicList.head, nullptr);
    for (int id = 0; id < WindowTable.limit; ++id) EXPECT_EQ(WindowTable.records[id].window, nullptr) << id;
    EXPECT_TRUE(ClassRegistered("TemplateClass")) << "the template class stays";
}

}  // namespace
