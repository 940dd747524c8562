// The demo window as the program builds it, inspected in-process: every
// control, the menu, the loaded handles and the work area afterwards.
#include <iterator>
#include <string>
#include <vector>

#include "app/demo_event_loop.h"
#include "app/demo_state.h"
#include "app/demo_window.h"
#include "vantrel/reslib.h"
#include "resource_ids.h"
#include "tests/app/demo_setup.h"
#include "runtime/work_area.h"
#include "tests/support/box_watcher.h"
#include "tests/support/import_slots.h"
#include "tests/support/input.h"
#include "tests/support/message_log.h"
#include "tests/support/window_facts.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"
#include "ui/controls/control_table.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// The demo window's creation and then its controls', in creation order, as
// CreateWindowExA was asked for them (before any image resized its
// control). The system makes windows of its own on the way (an input
// method's, for one): only the demo window and its children count.
std::vector<Creation> DemoCreations(const std::vector<Creation>& all)
{
    std::vector<Creation> demo;
    for (const Creation& c : all) {
        if (demo.empty() ? ClassNameOf(c.window) == "WindowClass_0" : c.parent == demo[0].window) demo.push_back(c);
    }
    return demo;
}

class DemoWindowTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        PrepareDemo();
        cursorBefore = WorkCursor;
        {
            CreationRecorder recorder;
            BuildDemoWindow();
            creations = DemoCreations(recorder.creations);
        }
        window = CurrentWindowHandle();
        PumpMessages();
    }
    void TearDown() override
    {
        RuntimeFixture::TearDown();  // destroys the window and its controls
    }

    char* cursorBefore = nullptr;
    std::vector<Creation> creations;
    HWND window = nullptr;
};

TEST_F(DemoWindowTest, WindowHasItsTitleClassPlaceAndMenuBar)
{
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), "Vantrel DEMO");
    EXPECT_EQ(ClassNameOf(window), "WindowClass_0");
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & ~WS_CLIPSIBLINGS, 0x10CC0000);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 216);
    EXPECT_EQ(rect.top, 0);
    // The outer size was worked out for a 320 x 340 client area without a
    // menu; the menu bar takes its height out of the client area.
    RECT expected = {0, 0, 320, 340};
    AdjustWindowRect(&expected, 0x10CC0000, FALSE);
    EXPECT_EQ(rect.right - rect.left, expected.right - expected.left);
    EXPECT_EQ(rect.bottom - rect.top, expected.bottom - expected.top);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 340 - GetSystemMetrics(SM_CYMENU));
}

TEST_F(DemoWindowTest, MenuHasBothPopupsWithTheirItemsAndIds)
{
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, DemoState.menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    struct Item {
        const char* text;
        UINT id;  // 0 for the separator
    };
    const std::vector<std::vector<Item>> expected = {
        {{"\xD6" "ffnen", MENU_ID_OPEN}, {"Speichern", MENU_ID_SAVE}, {"Speichern als ...", MENU_ID_SAVE_AS},
         {"", 0}, {"ENDE", MENU_ID_END}},
        {{"Ausschneiden", MENU_ID_CUT}, {"Kopieren", MENU_ID_COPY}, {"Einf\xFCgen", MENU_ID_PASTE}},
    };
    const char* popupNames[] = {"Datei", "Bearbeiten"};
    for (int p = 0; p < 2; ++p) {
        char name[64] = "";
        GetMenuStringA(menu, p, name, sizeof name, MF_BYPOSITION);
        EXPECT_STREQ(name, popupNames[p]);
        HMENU popup = GetSubMenu(menu, p);
        ASSERT_NE(popup, nullptr) << popupNames[p];
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected[p].size())) << popupNames[p];
        for (size_t i = 0; i < expected[p].size(); ++i) {
            MENUITEMINFOA info{};
            char text[64] = "";
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE;
            info.dwTypeData = text;
            info.cch = sizeof text;
            ASSERT_TRUE(GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info));
            if (expected[p][i].id == 0) {
                EXPECT_TRUE(info.fType & MFT_SEPARATOR) << popupNames[p] << " item " << i;
                continue;
            }
            EXPECT_STREQ(text, expected[p][i].text);
            EXPECT_EQ(info.wID, expected[p][i].id) << text;
            EXPECT_EQ(info.fState & (MFS_CHECKED | MFS_DISABLED), 0u) << text;
        }
    }
}

// Each control as created (the rectangle asked of CreateWindowExA) and as
// shown (an image control takes its image's size plus the sunken edge).
TEST_F(DemoWindowTest, EveryControlIsCreatedInOrderWithItsClassStyleTextAndRectangles)
{
    struct Expected {
        int id;
        const char* className;
        DWORD style;
        DWORD extendedStyle;
        const char* text;  // null: not compared (images)
        RECT created;      // client coordinates of the window
        RECT shown;
    };
    const char* string1 = "Vantrel DEMO Stringeintrag Nr. 1";
    const char* string2 = "Vantrel DEMO Stringeintrag Nr. 2";
    const Expected controls[] = {
        {10, "Static", 0x50020000, 0x200, " String 1:", {10, 10, 60, 30}, {10, 10, 60, 30}},
        {11, "Static", 0x50020000, 0x200, " String 2:", {10, 30, 60, 50}, {10, 30, 60, 50}},
        {12, "Static", 0x50020000, 0x200, string1, {60, 10, 310, 30}, {60, 10, 310, 30}},
        {13, "Static", 0x50020000, 0x200, string2, {60, 30, 310, 50}, {60, 30, 310, 50}},
        {20, "Button", 0x50020007, 0, "Icon Nr.", {80, 60, 140, 130}, {80, 60, 140, 130}},
        {21, "Static", 0x50000100, 0x200, nullptr, {90, 80, 130, 120}, {90, 80, 126, 116}},
        {25, "Button", 0x50020007, 0, "Icon Str.", {160, 60, 220, 130}, {160, 60, 220, 130}},
        {26, "Static", 0x50000100, 0x200, nullptr, {170, 80, 210, 120}, {170, 80, 206, 116}},
        {30, "Button", 0x50020007, 0, "Bitmap Nr.", {50, 140, 140, 240}, {50, 140, 140, 240}},
        {31, "Static", 0x50000100, 0x200, nullptr, {60, 160, 130, 230}, {60, 160, 128, 228}},
        {35, "Button", 0x50020007, 0, "Bitmap Str.", {160, 140, 250, 240}, {160, 140, 250, 240}},
        {36, "Static", 0x50000100, 0x200, nullptr, {170, 160, 240, 205}, {170, 160, 238, 228}},
        {40, "Static", 0x50020000, 0x200, " Version K:", {10, 250, 70, 270}, {10, 250, 70, 270}},
        {41, "Static", 0x50020000, 0x200, " Version L:", {10, 270, 70, 290}, {10, 270, 70, 290}},
        {42, "Static", 0x50020000, 0x200, "1.05", {70, 250, 310, 270}, {70, 250, 310, 270}},
        {43, "Static", 0x50020000, 0x200, "Vantrel V1.05  17.11.2005", {70, 270, 310, 290}, {70, 270, 310, 290}},
        {44, "Static", 0x50020001, 0x200, "W\xE4hle einen Men\xFCpunkt aus !", {10, 290, 310, 310},
         {10, 290, 310, 310}},
        {45, "Button", 0x50032000, 0, "VuvuVar\rInfo", {240, 80, 310, 120}, {240, 80, 310, 120}},
    };
    // The window is created first, then the controls in table order, which
    // is also the order of the children.
    ASSERT_EQ(creations.size(), 1 + std::size(controls));
    EXPECT_EQ(creations[0].window, window) << "the window comes first";
    EXPECT_EQ(creations[0].style, 0x10CC0000u);
    EXPECT_EQ(creations[0].outer.left, 216);
    EXPECT_EQ(creations[0].outer.top, 0);
    std::vector<int> order;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        order.push_back(GetDlgCtrlID(child));
    std::vector<int> expectedOrder;
    for (const Expected& c : controls) expectedOrder.push_back(c.id);
    EXPECT_EQ(order, expectedOrder);

    for (size_t i = 0; i < std::size(controls); ++i) {
        const Expected& c = controls[i];
        const Creation& creation = creations[i + 1];
        EXPECT_EQ(creation.menu, c.id) << "creation " << i + 1;
        EXPECT_TRUE(SameRect(creation.outer, c.created)) << "control " << c.id << " created at "
                                                         << DescribeRect(creation.outer) << ", expected "
                                                         << DescribeRect(c.created);
        HWND control = GetDlgItem(window, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_STRCASEEQ(ClassNameOf(control).c_str(), c.className) << c.id;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), c.style) << c.id;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)), c.extendedStyle) << c.id;
        if (c.text) {
            EXPECT_EQ(WindowText(control), c.text) << c.id;
        }
        const RECT shown = ChildRect(control);
        EXPECT_TRUE(SameRect(shown, c.shown))
            << "control " << c.id << " shown at " << DescribeRect(shown) << ", expected " << DescribeRect(c.shown);
    }
}

TEST_F(DemoWindowTest, ImagesShowTheLoadedHandles)
{
    const struct {
        int id;
        HANDLE image;
    } images[] = {{21, DemoState.iconByNumber},
                  {26, DemoState.iconByName},
                  {31, DemoState.bitmapByNumber},
                  {36, DemoState.bitmapByName}};
    for (const auto& image : images) {
        EXPECT_NE(image.image, nullptr) << image.id;
        EXPECT_EQ(reinterpret_cast<HANDLE>(SendDlgItemMessageA(window, image.id, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                  image.image)
            << image.id;
    }
    EXPECT_NE(DemoState.menu, nullptr);
    // Number and name give different pictures.
    EXPECT_NE(DemoState.iconByNumber, DemoState.iconByName);
    EXPECT_NE(DemoState.bitmapByNumber, DemoState.bitmapByName);
}

TEST_F(DemoWindowTest, StringsAreFreedAndTheWorkCursorIsBack)
{
    EXPECT_EQ(WorkCursor, cursorBefore);
    EXPECT_EQ(DemoStrings.stringEntry1, nullptr);
    EXPECT_EQ(DemoStrings.stringEntry2, nullptr);
    EXPECT_EQ(DemoStrings.versionShort, nullptr);
    EXPECT_EQ(DemoStrings.versionLong, nullptr);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

// The cursors the program loaded are the system's, in load order.
TEST_F(DemoWindowTest, RegionCursorsAreTheSystemCursorsInLoadOrder)
{
    const int numbers[DEMO_REGION_COUNT] = {32649, 32659, 32660, 32661, 32662};
    for (int i = 0; i < DEMO_REGION_COUNT; ++i) {
        EXPECT_NE(DemoState.regionCursor[i], nullptr) << "entry " << i + 1;
        EXPECT_EQ(DemoState.regionCursor[i], LoadCursorA(nullptr, MAKEINTRESOURCEA(numbers[i])))
            << "entry " << i + 1 << " is not cursor " << numbers[i];
    }
}

TEST_F(DemoWindowTest, OnlyTheInfoButtonIsATabStop)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        EXPECT_EQ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0, GetDlgCtrlID(child) == INFO_BUTTON_ID)
            << GetDlgCtrlID(child);
}

// Every cursor load failing: the window is built all the same, no box
// appears (no watcher runs: a box fails the test at once), and the loop runs
// and ends on the close request.
HCURSOR WINAPI NoCursor(HINSTANCE, LPCSTR)
{
    return nullptr;
}

TEST(DemoStartUpWithoutCursors, BuildsTheWindowAndRunsTheLoopWithoutABox)
{
    ImportHook<decltype(&LoadCursorA)> noCursors(ImportSlot_LoadCursorA, NoCursor);
    StartRuntimeAfresh();
    PrepareDemo();
    BuildDemoWindow();
    HWND window = CurrentWindowHandle();
    for (HCURSOR cursor : DemoState.regionCursor) EXPECT_EQ(cursor, nullptr);
    ASSERT_NE(window, nullptr);
    int controls = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++controls;
    EXPECT_EQ(controls, 18);

    RunDemoLoopFor(window, {});
    EXPECT_EQ(DemoState.lastEvent, EVENT_CLOSE);
    EXPECT_TRUE(IsWindow(window)) << "the close request alone does not destroy the window";
    EndRuntimeAndMainHeap();
}

// The loop in-process, fed with the messages a user's actions give: a menu
// choice writes the status line, a click of another control is ignored,
// "ENDE" does not end the loop, the close request does. No watcher runs in
// these tests: a box would fail the test at once, with its caption and text,
// and never be shown (a box that is up would take the queued close request
// into its own message loop, and the loop would wait for ever).
TEST_F(DemoWindowTest, LoopWritesTheStatusLineAndEndsOnlyOnClose)
{
    HWND image = GetDlgItem(window, ICON_BY_NAME_IMAGE_ID);
    RunDemoLoopFor(window, {{MAKEWPARAM(MENU_ID_SAVE_AS, 0), 0},
                            {MAKEWPARAM(ICON_BY_NAME_IMAGE_ID, STN_CLICKED), reinterpret_cast<LPARAM>(image)},
                            {MAKEWPARAM(MENU_ID_END, 0), 0}});
    EXPECT_EQ(WindowText(GetDlgItem(window, STATUS_TEXT_ID)), "Menu <ENDE> ausgew\xE4hlt!");
    EXPECT_EQ(DemoState.lastEvent, EVENT_CLOSE);
    EXPECT_TRUE(IsWindow(window));
}

// Only the info button shows the info box: the control event of every
// other control (a click as the control reports it) leaves the loop and the
// status line as they were.
TEST_F(DemoWindowTest, NoOtherControlsEventShowsABox)
{
    for (const DemoControl& row : DEMO_LAYOUT) {
        if (row.id == INFO_BUTTON_ID) continue;
        SCOPED_TRACE("the control event of control " + std::to_string(row.id));
        HWND control = GetDlgItem(window, row.id);
        ASSERT_NE(control, nullptr);
        const bool isStatic = row.kind == DemoControlKind::Text || row.kind == DemoControlKind::Image;
        RunDemoLoopFor(window, {{MAKEWPARAM(row.id, isStatic ? STN_CLICKED : BN_CLICKED),
                                 reinterpret_cast<LPARAM>(control)}});
        EXPECT_EQ(DemoState.lastEvent, EVENT_CLOSE);
        EXPECT_EQ(WindowText(GetDlgItem(window, STATUS_TEXT_ID)), "W\xE4hle einen Men\xFCpunkt aus !");
    }
}

// The info button's click shows the library's info box from inside the
// loop, once, with the information icon alone and the demo window, which is
// in front, as its owner. The close request comes only after the box is
// gone: while it is up its own message loop would take it.
TEST_F(DemoWindowTest, LoopShowsTheInfoBoxForTheInfoButton)
{
    ASSERT_TRUE(BringToForeground(window)) << "foreground " << GetForegroundWindow();
    BoxWatcher boxes;
    const std::vector<BoxRecord> seen = RunDemoLoopForTheInfoBox(window, boxes);
    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_EQ(seen[0].caption, "Info");
    EXPECT_EQ(seen[0].flags, UINT{MB_ICONINFORMATION}) << boxes.Describe();
    EXPECT_EQ(seen[0].owner, window) << boxes.Describe();
    EXPECT_EQ(seen[0].text.rfind("Vantrel V1.05  17.11.2005\n", 0), 0u) << PrintableBytes(seen[0].text);
    EXPECT_EQ(WindowText(GetDlgItem(window, STATUS_TEXT_ID)), "W\xE4hle einen Men\xFCpunkt aus !");
}

TEST(DemoStatusTexts, EveryMenuItemHasItsTextAndOtherIdsNone)
{
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        {MENU_ID_OPEN, "Menu <\xD6" "ffnen> ausgew\xE4hlt!"},
        {MENU_ID_SAVE, "Menu <Speichern> ausgew\xE4hlt!"},
        {MENU_ID_SAVE_AS, "Menu <Speichern als ...> ausgew\xE4hlt!"},
        {MENU_ID_END, "Menu <ENDE> ausgew\xE4hlt!"},
        {MENU_ID_CUT, "Menu <Ausschneiden> ausgew\xE4hlt!"},
        {MENU_ID_COPY, "Menu <Kopieren> ausgew\xE4hlt!"},
        {MENU_ID_PASTE, "Menu <Einf\xFCgen> ausgew\xE4hlt!"},
        {0, nullptr},
        {104, nullptr},
        {1212, nullptr},
    };
    for (const auto& c : cases) {
        const char* text = StatusTextForMenuItem(c.id);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.id;
        else
            EXPECT_EQ(text, nullptr) << c.id;
    }
}

// The hot regions, seen by the loop itself with the pointer given exactly:
// GetCursorPos answers the spot, and every SetCursor of the loop is
// recorded while it runs one pass for a close request.
POINT GivenPointer;
std::vector<HCURSOR> CursorsSet;

BOOL WINAPI GivePointer(POINT* point)
{
    *point = GivenPointer;
    return TRUE;
}

HCURSOR WINAPI RecordSetCursor(HCURSOR cursor)
{
    CursorsSet.push_back(cursor);
    return cursor;
}

// Region number, the control it lies over, the cursor number it shows.
struct RegionRow {
    int region;
    int controlId;
    int cursorNumber;
};
const RegionRow REGION_ROWS[] = {
    {1, 45, 32649}, {2, 20, 32659}, {3, 25, 32660}, {4, 30, 32661}, {5, 35, 32662},
};

class DemoRegionTest : public DemoWindowTest {
protected:
    // The cursors SetCursor was given in one pass of the loop with the
    // pointer at client point x, y.
    std::vector<HCURSOR> CursorsAt(int x, int y)
    {
        POINT at{x, y};
        ClientToScreen(window, &at);
        GivenPointer = at;
        CursorsSet.clear();
        ImportHook<decltype(&GetCursorPos)> pointer(ImportSlot_GetCursorPos, GivePointer);
        ImportHook<decltype(&SetCursor)> cursor(ImportSlot_SetCursor, RecordSetCursor);
        RunDemoLoopFor(window, {});
        return CursorsSet;
    }

    // Every pass over a region sets its cursor, and nothing else; outside
    // the regions nothing is set.
    void ExpectRegionAt(int x, int y, int region, const std::string& why)
    {
        const std::vector<HCURSOR> set = CursorsAt(x, y);
        HCURSOR expected = nullptr;
        for (const RegionRow& row : REGION_ROWS)
            if (row.region == region) expected = LoadCursorA(nullptr, MAKEINTRESOURCEA(row.cursorNumber));
        std::string seen;
        for (HCURSOR cursor : set) {
            std::string name = "an unknown cursor";
            for (const RegionRow& row : REGION_ROWS)
                if (cursor == LoadCursorA(nullptr, MAKEINTRESOURCEA(row.cursorNumber)))
                    name = "cursor " + std::to_string(row.cursorNumber) + " of region " + std::to_string(row.region);
            seen += " " + name + ";";
        }
        bool right = region ? !set.empty() : set.empty();
        for (HCURSOR cursor : set) right = right && cursor == expected;
        EXPECT_TRUE(right) << "at " << x << "," << y << " (" << why << ") expected "
                           << (region ? "region " + std::to_string(region) : std::string("no region"))
                           << "; the loop set" << (set.empty() ? " nothing" : seen);
    }
};

// Every edge of every region, inside and outside, taken from the controls'
// real rectangles in the window: a region reaches from one past the
// control's left column and top row to its last column and row.
TEST_F(DemoRegionTest, EachRegionShowsItsCursorExactlyInsideItsControl)
{
    std::vector<std::pair<int, RECT>> regions;
    for (const RegionRow& row : REGION_ROWS) regions.push_back({row.region, ChildRect(GetDlgItem(window, row.controlId))});
    auto regionAt = [&](int x, int y) {
        for (const auto& region : regions) {
            const RECT& r = region.second;
            if (x > r.left && x < r.right && y > r.top && y < r.bottom) return region.first;
        }
        return 0;
    };
    for (const RegionRow& row : REGION_ROWS) {
        const RECT r = ChildRect(GetDlgItem(window, row.controlId));
        const int midX = (r.left + r.right) / 2;
        const int midY = (r.top + r.bottom) / 2;
        const std::string of = " of control " + std::to_string(row.controlId) + " at " + DescribeRect(r);
        const struct {
            int x;
            int y;
            const char* where;
        } spots[] = {
            {r.left + 1, r.top + 1, "first column and row"},
            {r.right - 1, r.bottom - 1, "last column and row"},
            {r.left + 1, r.bottom - 1, "first column, last row"},
            {r.right - 1, r.top + 1, "last column, first row"},
            {r.left, midY, "left edge"},
            {r.right, midY, "right edge"},
            {midX, r.top, "top edge"},
            {midX, r.bottom, "bottom edge"},
        };
        for (const auto& spot : spots) ExpectRegionAt(spot.x, spot.y, regionAt(spot.x, spot.y), spot.where + of);
    }
}

// The spots the design names, in numbers.
TEST_F(DemoRegionTest, NamedSpotsShowTheirRegionsCursors)
{
    const struct {
        int x;
        int y;
        int region;
    } spots[] = {
        {240, 100, 0}, {241, 100, 1}, {309, 119, 1}, {310, 100, 0},  // the info button
        {81, 61, 2},   {139, 129, 2}, {140, 129, 0}, {81, 130, 0},   // frame "Icon Nr."
        {180, 90, 3},                                                // over image control 26
        {51, 141, 4},  {139, 239, 4}, {140, 200, 0}, {100, 140, 0},  // frame "Bitmap Nr."
        {161, 141, 5}, {249, 239, 5}, {200, 140, 0}, {250, 200, 0},  // frame "Bitmap Str."
        {150, 200, 0},                                               // between frames 30 and 35
        {400, 100, 0},                                               // right of the client area
    };
    for (const auto& spot : spots) ExpectRegionAt(spot.x, spot.y, spot.region, "named spot");
}

// A window the system refuses: no menu, no control, every handle 0, the
// strings freed and no box.
int RefusedWindows;

HWND WINAPI RefuseWindow(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID)
{
    ++RefusedWindows;
    return nullptr;
}

class DemoWindowRefusedTest : public RuntimeFixture {};

TEST_F(DemoWindowRefusedTest, BuildsNothingAndKeepsEveryHandleZero)
{
    DemoState = DemoRecord{};
    char* const cursorBefore = WorkCursor;
    RefusedWindows = 0;
    BoxWatcher boxes;
    {
        ImportHook<decltype(&CreateWindowExA)> refuse(ImportSlot_CreateWindowExA, RefuseWindow);
        BuildDemoWindow();
    }
    EXPECT_EQ(RefusedWindows, 1) << "controls were made for a window that did not open";
    EXPECT_EQ(CurrentWindowHandle(), nullptr);
    EXPECT_EQ(DemoState.menu, nullptr);
    EXPECT_EQ(DemoState.iconByNumber, nullptr);
    EXPECT_EQ(DemoState.iconByName, nullptr);
    EXPECT_EQ(DemoState.bitmapByNumber, nullptr);
    EXPECT_EQ(DemoState.bitmapByName, nullptr);
    EXPECT_EQ(DemoStrings.stringEntry1, nullptr);
    EXPECT_EQ(DemoStrings.stringEntry2, nullptr);
    EXPECT_EQ(DemoStrings.versionShort, nullptr);
    EXPECT_EQ(DemoStrings.versionLong, nullptr);
    EXPECT_EQ(WorkCursor, cursorBefore);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
    EXPECT_EQ(boxes.Stop().size(), 0u) << boxes.Describe();
}

}  // namespace
