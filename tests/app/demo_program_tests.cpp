// The demo program started as its own process and driven from outside as a
// user would: menus by keyboard and mouse, the info button, the region
// cursors, the close box.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo_layout.h"
#include "tests/support/handles.h"
#include "tests/support/input.h"
#include "tests/support/box_watcher.h"
#include "tests/support/processes.h"
#include "tests/support/window_facts.h"
#include "tests/support/wait.h"

using namespace vantrel;

namespace {

constexpr DWORD WAIT_MS = 10000;
const char* const INITIAL_STATUS = "W\xE4hle einen Men\xFCpunkt aus !";

// Where the pointer is and what lies under it, for failure messages.
std::string DescribePointer()
{
    POINT pointer;
    GetCursorPos(&pointer);
    HWND under = WindowFromPoint(pointer);
    DWORD process = 0;
    GetWindowThreadProcessId(under, &process);
    char text[256];
    wsprintfA(text, "pointer at %ld,%ld over %p (class %s, process %lu), foreground %p", pointer.x, pointer.y,
              static_cast<void*>(under), ClassNameOf(under).c_str(), process, static_cast<void*>(GetForegroundWindow()));
    return text;
}

class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = std::make_unique<ProgramProcess>("vantrel.exe", "WindowClass_0", WAIT_MS);
        window = program->Window();
        ASSERT_NE(window, nullptr) << "the demo window did not appear";
        ASSERT_EQ(WindowText(window), "Vantrel DEMO");
        process.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, program->ProcessId()));
        ASSERT_TRUE(process) << "cannot open the demo's process";
        ASSERT_TRUE(BringToForeground(window));
        LetWindowSettle(window);
    }

    // The program is asked to close, and ended if it does not.
    void TearDown() override { program.reset(); }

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

    std::unique_ptr<ProgramProcess> program;
    UniqueKernelHandle process;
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

// The box of the other process is read and its OK button clicked by the
// watcher, as a user would.
TEST_F(DemoProgramTest, InfoButtonShowsTheInfoBoxOncePerPress)
{
    HWND button = GetDlgItem(window, INFO_BUTTON_ID);
    ASSERT_NE(button, nullptr);
    BoxWatchOptions options;
    options.processId = program->ProcessId();
    options.watchedWindows = {window};
    options.press = BoxPress::RealInput;
    options.boundMs = WAIT_MS;
    BoxWatcher boxes(options);
    for (size_t press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        ClickChild(button);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() > press; }, WAIT_MS)) << "no info box: " << boxes.Describe();
        // The record is complete once the watcher saw the box go.
        EXPECT_TRUE(WaitUntil([&] { return boxes.Boxes()[press].dismissed; }, WAIT_MS))
            << "OK did not close the box: " << boxes.Describe();
        const BoxRecord box = boxes.Boxes()[press];
        EXPECT_EQ(box.caption, "Info") << boxes.Describe();
        const std::string& text = box.text;
        EXPECT_EQ(text.rfind("Vantrel V1.05  17.11.2005\n", 0), 0u) << PrintableBytes(text);
        EXPECT_EQ(text.find('\n'), text.rfind('\n')) << "one line feed, then one credit line: " << PrintableBytes(text);
        EXPECT_GT(text.size(), sizeof("Vantrel V1.05  17.11.2005\n")) << PrintableBytes(text);
        EXPECT_EQ(box.owner, window) << "the box belongs to the demo window in front: " << boxes.Describe();
        EXPECT_EQ(box.enabled, std::vector<bool>{false}) << "the demo window stays usable behind its box: "
                                                          << boxes.Describe();
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }, WAIT_MS));
        LetWindowSettle(window);
        EXPECT_EQ(boxes.Count(), press + 1) << "a second box after one press: " << boxes.Describe();
    }
    EXPECT_EQ(StatusText(), INITIAL_STATUS);
}

// One smoke test across the process boundary (the regions' bounds and
// cursors are checked in-process, where the pointer is given exactly).
// From outside, cursor handles can only be compared with each other: over
// the info button the pointer takes a cursor of its own, and between the
// frames the class cursor comes back.
TEST_F(DemoProgramTest, PointerOverTheInfoButtonTakesItsOwnCursor)
{
    auto cursorNow = [] {
        CURSORINFO info{};
        info.cbSize = sizeof info;
        GetCursorInfo(&info);
        return info.hCursor;
    };
    // An absolute move, then a wait until the pointer stays on the spot: under
    // Wine a late echo of an earlier position can put it back, and then it is
    // moved again.
    auto moveAndSettle = [&](int x, int y) {
        const POINT at = ClientToScreenPoint(x, y);
        MovePointerTo(at.x, at.y);
        int stillPolls = 0;
        return WaitUntil(
            [&] {
                POINT pointer;
                GetCursorPos(&pointer);
                if (pointer.x == at.x && pointer.y == at.y) return ++stillPolls >= 3;
                stillPolls = 0;
                MovePointerTo(at.x, at.y);
                return false;
            },
            WAIT_MS);
    };

    // The cursor once it has kept one value for a while: moving onto a
    // region, the class cursor shows for a moment before the region's.
    auto steadyCursor = [&](auto wanted) {
        HCURSOR last = cursorNow();
        int samePolls = 0;
        const bool steady = WaitUntil(
            [&] {
                const HCURSOR now = cursorNow();
                samePolls = now == last ? samePolls + 1 : 0;
                last = now;
                return samePolls >= 10 && wanted(now);
            },
            WAIT_MS);
        return steady ? last : nullptr;
    };

    ASSERT_TRUE(moveAndSettle(150, 200)) << "the pointer did not stay between the frames; " << DescribePointer();
    const HCURSOR classCursor = steadyCursor([](HCURSOR) { return true; });
    ASSERT_NE(classCursor, nullptr) << DescribePointer();

    ASSERT_TRUE(moveAndSettle(275, 100)) << "the pointer did not stay over the button; " << DescribePointer();
    const HCURSOR buttonCursor = steadyCursor([&](HCURSOR now) { return now != classCursor && now != nullptr; });
    EXPECT_NE(buttonCursor, nullptr) << "no cursor of its own over the info button: it stayed " << cursorNow()
                                     << "; " << DescribePointer();

    ASSERT_TRUE(moveAndSettle(150, 200)) << DescribePointer();
    EXPECT_NE(steadyCursor([&](HCURSOR now) { return now == classCursor; }), nullptr)
        << "between the frames the cursor stayed " << cursorNow() << " (the button's is " << buttonCursor
        << ", the class cursor " << classCursor << "); " << DescribePointer();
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
