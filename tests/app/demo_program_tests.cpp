// The demo program started as its own process and driven from outside as a
// user would: menus by keyboard and mouse, the info button, the region
// cursors, the close box.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/handles.h"
#include "tests/support/input.h"
#include "tests/support/box_watcher.h"
#include "tests/support/fixture_paths.h"
#include "tests/support/window_facts.h"
#include "tests/support/wait.h"

namespace {

constexpr DWORD WAIT_MS = 10000;
constexpr int STATUS_TEXT_ID = 44;
constexpr int INFO_BUTTON_ID = 45;
const char* const INITIAL_STATUS = "W\xE4hle einen Men\xFCpunkt aus !";

std::string ProgramPath()
{
    return PathBesideProgram("vantrel.exe");
}

// Where the pointer is and what lies under it, for failure messages.
std::string DescribePointer()
{
    POINT pointer;
    GetCursorPos(&pointer);
    HWND under = WindowFromPoint(pointer);
    char name[64] = "";
    GetClassNameA(under, name, sizeof name);
    DWORD process = 0;
    GetWindowThreadProcessId(under, &process);
    char text[256];
    wsprintfA(text, "pointer at %ld,%ld over %p (class %s, process %lu), foreground %p", pointer.x, pointer.y,
              static_cast<void*>(under), name, process, static_cast<void*>(GetForegroundWindow()));
    return text;
}

class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string command = "\"" + ProgramPath() + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &info))
            << "cannot start " << command;
        process.reset(info.hProcess);
        CloseHandle(info.hThread);
        processId = info.dwProcessId;
        window = WaitForTopLevelWindow("Vantrel DEMO", WAIT_MS, processId);
        ASSERT_NE(window, nullptr) << "the demo window did not appear";
        ASSERT_TRUE(BringToForeground(window));
        LetWindowSettle(window);
    }

    void TearDown() override
    {
        if (!process) return;
        if (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            if (HWND box = FindMessageBox(processId)) PostMessageA(box, WM_COMMAND, IDOK, 0);
            TerminateProcess(process.get(), 99);
            WaitForSingleObject(process.get(), WAIT_MS);
        }
    }

    bool Running() const { return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }

    std::string StatusText() const { return WindowText(GetDlgItem(window, STATUS_TEXT_ID)); }

    POINT ClientToScreenPoint(int x, int y) const
    {
        POINT point{x, y};
        ClientToScreen(window, &point);
        return point;
    }

    // Through the menu bar with the keyboard: Alt, Right to the pop-up,
    // Down to open it, Down to the item (separators are skipped), Enter.
    void ChooseByKeyboard(int popup, int item)
    {
        PressKey(VK_MENU);
        for (int i = 0; i < popup; ++i) PressKey(VK_RIGHT);
        PressKey(VK_DOWN);
        for (int i = 0; i < item; ++i) PressKey(VK_DOWN);
        PressKey(VK_RETURN);
    }

    UniqueKernelHandle process;
    DWORD processId = 0;
    HWND window = nullptr;
};

TEST_F(DemoProgramTest, ChosenMenuItemsAreWrittenIntoTheStatusLine)
{
    EXPECT_EQ(StatusText(), INITIAL_STATUS);
    const struct {
        int popup;
        int item;
        const char* status;
    } choices[] = {
        {0, 1, "Menu <Speichern> ausgew\xE4hlt!"},
        {0, 2, "Menu <Speichern als ...> ausgew\xE4hlt!"},
        {1, 0, "Menu <Ausschneiden> ausgew\xE4hlt!"},
        {1, 1, "Menu <Kopieren> ausgew\xE4hlt!"},
        {1, 2, "Menu <Einf\xFCgen> ausgew\xE4hlt!"},
        {0, 0, "Menu <\xD6" "ffnen> ausgew\xE4hlt!"},
        {0, 3, "Menu <ENDE> ausgew\xE4hlt!"},
    };
    for (const auto& choice : choices) {
        ChooseByKeyboard(choice.popup, choice.item);
        EXPECT_TRUE(WaitUntil([&] { return StatusText() == choice.status; }, WAIT_MS))
            << "expected \"" << choice.status << "\", status shows \"" << StatusText() << "\"";
    }
    // "ENDE" does not end the program.
    LetWindowSettle(window);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(DemoProgramTest, MenuItemChosenWithTheMouse)
{
    RECT client;
    GetClientRect(window, &client);
    const POINT datei = ClientToScreenPoint(15, -GetSystemMetrics(SM_CYMENU) / 2);
    ClickAt(datei.x, datei.y);
    HWND popup = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (popup = FindWindowA("#32768", nullptr)) && IsWindowVisible(popup); },
                          WAIT_MS))
        << "the pop-up menu did not open";
    RECT popupRect;
    GetWindowRect(popup, &popupRect);
    // The first item, "Öffnen", fills the top of the pop-up.
    ClickAt(popupRect.left + 20, popupRect.top + 10);
    EXPECT_TRUE(WaitUntil([&] { return StatusText() == "Menu <\xD6" "ffnen> ausgew\xE4hlt!"; }, WAIT_MS))
        << "status shows \"" << StatusText() << "\"";
}

TEST_F(DemoProgramTest, InfoButtonShowsTheInfoBoxOncePerPress)
{
    HWND button = GetDlgItem(window, INFO_BUTTON_ID);
    ASSERT_NE(button, nullptr);
    for (int press = 0; press < 2; ++press) {
        ClickChild(button);
        HWND box = WaitForMessageBox(processId, WAIT_MS);
        ASSERT_NE(box, nullptr) << "press " << press << ": no info box";
        EXPECT_EQ(WindowText(box), "Info");
        const std::string text = MessageBoxText(box);
        EXPECT_EQ(text.rfind("Vantrel V1.05  17.11.2005\n", 0), 0u) << text;
        EXPECT_EQ(text.find('\n'), text.rfind('\n')) << "one line feed, then one credit line: " << text;
        EXPECT_GT(text.size(), sizeof("Vantrel V1.05  17.11.2005\n")) << text;
        EXPECT_FALSE(IsWindowEnabled(window)) << "the demo window stays usable behind its box";

        HWND ok = GetDlgItem(box, IDOK);
        ASSERT_NE(ok, nullptr);
        ClickChild(ok);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, WAIT_MS)) << "OK did not close the box";
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, WAIT_MS));
        LetWindowSettle(window);
        EXPECT_EQ(FindMessageBox(processId), nullptr) << "a second box after one press";
    }
    EXPECT_EQ(StatusText(), INITIAL_STATUS);
}

// From outside, cursor handles can only be compared with each other: the
// spots of one region share a cursor, different regions and the spots
// outside every region show different ones. Each spot is measured from a
// state that differs from the one it should give (the arrow before a region
// spot, region 1's cursor before a spot outside the regions), and the wait
// is for that state exactly, so a late echo of an earlier pointer position
// cannot be taken for the answer.
TEST_F(DemoProgramTest, RegionsShowTheirCursorsUpToTheirExclusiveBounds)
{
    auto cursorNow = [] {
        CURSORINFO info{};
        info.cbSize = sizeof info;
        GetCursorInfo(&info);
        return info.hCursor;
    };
    std::vector<HCURSOR> known;
    // Moves there and waits until the cursor is `expected`, or, when that is
    // still unknown, until it is none of the known ones.
    auto moveAndWaitFor = [&](int x, int y, HCURSOR expected) -> HCURSOR {
        const POINT at = ClientToScreenPoint(x, y);
        MovePointerTo(at.x, at.y);
        HCURSOR now = nullptr;
        const bool reached = WaitUntil(
            [&] {
                // Under Wine a late echo of an earlier position can put the
                // pointer back there; then it is moved again.
                POINT pointer;
                GetCursorPos(&pointer);
                if (pointer.x != at.x || pointer.y != at.y) MovePointerTo(at.x, at.y);
                now = cursorNow();
                if (expected) return now == expected;
                for (HCURSOR k : known)
                    if (k == now) return false;
                return true;
            },
            WAIT_MS);
        return reached ? now : nullptr;
    };

    // The arrow outside every region, then region 1's cursor.
    const POINT start = ClientToScreenPoint(150, 200);
    MovePointerTo(start.x, start.y);
    HCURSOR before = cursorNow();
    WaitUntil([&] { return cursorNow() != before; }, 2000);  // the class cursor over the window
    HCURSOR arrow = cursorNow();
    known.push_back(arrow);
    HCURSOR region1 = moveAndWaitFor(275, 100, nullptr);
    ASSERT_NE(region1, nullptr) << "no cursor of its own over the info button";
    known.push_back(region1);

    struct Spot {
        int x;
        int y;
        int region;  // 0: none
    };
    const Spot spots[] = {
        {241, 100, 1}, {309, 119, 1}, {240, 100, 0}, {310, 100, 0}, {275, 80, 0},  {275, 120, 0},
        {81, 61, 2},   {139, 129, 2}, {140, 129, 0}, {81, 130, 0},  {80, 100, 0},  {180, 90, 3},
        {161, 61, 3},  {219, 129, 3}, {220, 100, 0}, {51, 141, 4},  {139, 239, 4}, {50, 200, 0},
        {161, 141, 5}, {249, 239, 5}, {250, 200, 0}, {200, 240, 0}, {150, 200, 0},
    };
    HCURSOR regionCursor[6] = {arrow, region1};
    for (const Spot& spot : spots) {
        if (spot.region == 0) {
            ASSERT_EQ(moveAndWaitFor(275, 100, region1), region1) << "before " << spot.x << "," << spot.y;
        } else {
            ASSERT_EQ(moveAndWaitFor(150, 200, arrow), arrow) << "before " << spot.x << "," << spot.y;
        }
        HCURSOR seen = moveAndWaitFor(spot.x, spot.y, regionCursor[spot.region]);
        EXPECT_NE(seen, nullptr) << "at " << spot.x << "," << spot.y << " (region " << spot.region
                                 << ") the cursor stayed " << cursorNow() << "; " << DescribePointer();
        if (seen && !regionCursor[spot.region]) {
            regionCursor[spot.region] = seen;
            known.push_back(seen);
        }
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_NE(regionCursor[a], regionCursor[b]) << "regions " << a << " and " << b << " share a cursor";
}

TEST_F(DemoProgramTest, CloseBoxEndsTheProgramWithExitCodeZero)
{
    ASSERT_TRUE(ClickCloseBox(window));
    ASSERT_EQ(WaitForSingleObject(process.get(), WAIT_MS), WAIT_OBJECT_0) << "the program did not end";
    DWORD exitCode = 1234;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
