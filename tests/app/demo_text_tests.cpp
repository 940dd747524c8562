// The demo's texts as a user reads them, whatever the active code page:
// the window, every control, each status text and the info box, read back
// as UTF-16; in-process as the program's start-up sets the demo up, and
// the real program once from outside. The program runs under each test
// locale and once with the UTF-8 manifest.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo_window.h"
#include "resource_ids.h"
#include "tests/app/demo_setup.h"
#include "tests/support/box_watcher.h"
#include "tests/support/code_pages.h"
#include "tests/support/processes.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

constexpr DWORD WAIT_MS = 10000;
const wchar_t* const TITLE = L"Vantrel DEMO";
const wchar_t* const INITIAL_STATUS = L"W\u00E4hle einen Men\u00FCpunkt aus !";

// The controls that show a text, with the text a user reads.
struct ControlText {
    ObjectId id;
    const wchar_t* text;
};
const ControlText CONTROL_TEXTS[] = {
    {STRING_1_LABEL_ID, L" String 1:"},
    {STRING_2_LABEL_ID, L" String 2:"},
    {STRING_1_TEXT_ID, L"Vantrel DEMO Stringeintrag Nr. 1"},
    {STRING_2_TEXT_ID, L"Vantrel DEMO Stringeintrag Nr. 2"},
    {ICON_BY_NUMBER_FRAME_ID, L"Icon Nr."},
    {ICON_BY_NAME_FRAME_ID, L"Icon Str."},
    {BITMAP_BY_NUMBER_FRAME_ID, L"Bitmap Nr."},
    {BITMAP_BY_NAME_FRAME_ID, L"Bitmap Str."},
    {VERSION_SHORT_LABEL_ID, L" Version K:"},
    {VERSION_LONG_LABEL_ID, L" Version L:"},
    {VERSION_SHORT_TEXT_ID, L"1.05"},
    {VERSION_LONG_TEXT_ID, L"Vantrel V1.05  17.11.2005"},
    {STATUS_TEXT_ID, INITIAL_STATUS},
    {INFO_BUTTON_ID, L"VuvuVar\rInfo"},
};

struct StatusCase {
    int32_t menuItemId;
    const wchar_t* text;
};
const StatusCase STATUS_CASES[] = {
    {MENU_ID_OPEN, L"Menu <\u00D6ffnen> ausgew\u00E4hlt!"},
    {MENU_ID_SAVE, L"Menu <Speichern> ausgew\u00E4hlt!"},
    {MENU_ID_SAVE_AS, L"Menu <Speichern als ...> ausgew\u00E4hlt!"},
    {MENU_ID_END, L"Menu <ENDE> ausgew\u00E4hlt!"},
    {MENU_ID_CUT, L"Menu <Ausschneiden> ausgew\u00E4hlt!"},
    {MENU_ID_COPY, L"Menu <Kopieren> ausgew\u00E4hlt!"},
    {MENU_ID_PASTE, L"Menu <Einf\u00FCgen> ausgew\u00E4hlt!"},
};

const wchar_t* const INFO_TEXT =
    L"Vantrel V1.05  17.11.2005\nVantrel-Ressourcenbibliothek: Men\u00FCs, Strings, Icons, Bitmaps und Cursor aus "
    L"Programm und DLL";

std::string Mismatch(const std::wstring& read, const std::wstring& expected)
{
    return "reads \"" + PrintableWide(read) + "\", expected \"" + PrintableWide(expected) + "\"";
}

class DemoTextsTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        codePage = GetACP();
        ASSERT_TRUE(LocaleTook());
        RuntimeFixture::SetUp();
        PrepareDemo();
        BuildDemoWindow();
        window = CurrentWindowHandle();
        ASSERT_NE(window, nullptr);
        PumpMessages();
    }

    std::wstring Shown(const wchar_t* german) const { return AsShownUnder(codePage, german); }

    UINT codePage = 0;
    HWND window = nullptr;
};

// The window's title and every text of its controls, in the active code
// page: every umlaut under 1252 and UTF-8, its best fit under the others.
// The menu's texts come from the program's resources as UTF-16 and read
// exactly under every code page.
TEST_F(DemoTextsTest, WindowControlsAndMenuShowTheirGermanTexts)
{
    EXPECT_EQ(WideWindowText(window), Shown(TITLE)) << Mismatch(WideWindowText(window), Shown(TITLE));
    for (const ControlText& control : CONTROL_TEXTS) {
        const std::wstring read = WideWindowText(GetDlgItem(window, static_cast<int>(control.id)));
        EXPECT_EQ(read, Shown(control.text)) << "control " << control.id << " " << Mismatch(read, Shown(control.text));
    }

    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    const struct {
        int popup;
        int position;
        const wchar_t* text;
    } items[] = {{0, 0, L"\u00D6ffnen"}, {1, 2, L"Einf\u00FCgen"}};
    for (const auto& item : items) {
        wchar_t text[64] = L"";
        GetMenuStringW(GetSubMenu(menu, item.popup), static_cast<UINT>(item.position), text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), item.text) << Mismatch(text, item.text);
    }
}

TEST_F(DemoTextsTest, EveryMenuChoiceWritesItsStatusText)
{
    for (const StatusCase& choice : STATUS_CASES) {
        RunDemoLoopFor(window, {{MAKEWPARAM(choice.menuItemId, 0), 0}});
        const std::wstring read = WideWindowText(GetDlgItem(window, STATUS_TEXT_ID));
        EXPECT_EQ(read, Shown(choice.text)) << "menu item " << choice.menuItemId << " " << Mismatch(read, Shown(choice.text));
    }
}

TEST_F(DemoTextsTest, TheInfoButtonShowsTheInfoText)
{
    BoxWatcher boxes;
    const std::vector<BoxRecord> seen = RunDemoLoopForTheInfoBox(window, boxes);
    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_EQ(seen[0].wideCaption, L"Info") << Mismatch(seen[0].wideCaption, L"Info");
    EXPECT_EQ(seen[0].wideText, Shown(INFO_TEXT)) << Mismatch(seen[0].wideText, Shown(INFO_TEXT));
}

// The real program, started under the same locale: its own start-up
// converts its texts. It has no manifest: its code page is the locale's,
// also when this program asks for UTF-8.
TEST(DemoProgramTextsTest, TheProgramShowsItsTextsInItsCodePage)
{
    ASSERT_TRUE(LocaleTook());
    const UINT codePage = LocaleCodePage();

    ProgramProcess program("vantrel.exe", "WindowClass_0", WAIT_MS);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr) << "the demo window did not appear";
    // The window shows before its controls are made; the info button is
    // the last of them.
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(window, INFO_BUTTON_ID) != nullptr; }, WAIT_MS))
        << "the demo's controls did not appear";
    LetWindowSettle(window);
    HWND status = GetDlgItem(window, STATUS_TEXT_ID);
    EXPECT_EQ(WideWindowText(window), AsShownUnder(codePage, TITLE));
    EXPECT_EQ(WideWindowText(status), AsShownUnder(codePage, INITIAL_STATUS))
        << Mismatch(WideWindowText(status), AsShownUnder(codePage, INITIAL_STATUS));

    const std::wstring opened = AsShownUnder(codePage, STATUS_CASES[0].text);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(STATUS_CASES[0].menuItemId, 0), 0);
    EXPECT_TRUE(WaitUntil([&] { return WideWindowText(status) == opened; }, WAIT_MS))
        << Mismatch(WideWindowText(status), opened);
}

}  // namespace
