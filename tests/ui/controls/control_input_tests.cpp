// Clicks of the real pointer on buttons and image controls, and what
// reaches the parent window for them.
#include <ostream>
#include <vector>

#include "tests/support/input.h"
#include "tests/support/wait.h"
#include "tests/ui/controls/control_test_support.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"
#include "ui/windows/events.h"

using namespace vantrel;

namespace {

uint32_t Grey(int, int)
{
    return 0x808080;
}

// Far enough apart that two clicks never make a double click.
POINT Offset(POINT point, int by)
{
    return {point.x + by, point.y + by};
}

class ControlInputTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        ASSERT_TRUE(BringToForeground(parent.get())) << "foreground " << GetForegroundWindow();
        RecordAtParents({WM_COMMAND, MSG_CONTROL_EVENT});
    }

    // Waits, with a bound, until the parent has `count` rows, then compares.
    static std::string RowsAfterInput(const MessageSequence& expected)
    {
        if (!WaitUntil([&] { return ParentLog.Rows().size() >= expected.size(); }))
            return "timed out; " + ParentLog.Compare(expected);
        return ParentLog.Compare(expected);
    }

    static MessageRow Command(ObjectId id, WORD code, HWND control)
    {
        return {WM_COMMAND, PARAMS_CHECKED, MAKEWPARAM(LOWORD(id), code), reinterpret_cast<LPARAM>(control)};
    }

    static MessageRow Event(ObjectId id, int32_t kind)
    {
        return {MSG_CONTROL_EVENT, PARAMS_CHECKED, static_cast<WPARAM>(id), kind};
    }
};

TEST_F(ControlInputTest, AButtonClickReachesTheParentAsBnClickedWithTheWholeIdInTheWindow)
{
    const ObjectId automatic = CreateButtonControl(ID_AUTO, 200, 20, 120, 40, "Auto", 0);
    HWND numbered = reinterpret_cast<HWND>(CreateButtonControl(9, 20, 20, 120, 40, "Info", BS_MULTILINE));
    HWND automaticWindow = CreatedWindow(ID_AUTO, automatic);
    ASSERT_TRUE(numbered && automaticWindow);

    const POINT first = WindowCentre(numbered);
    ClickAt(first.x, first.y);
    const POINT second = WindowCentre(automaticWindow);
    ClickAt(second.x, second.y);
    EXPECT_EQ(RowsAfterInput({Command(9, BN_CLICKED, numbered), Command(automatic, BN_CLICKED, automaticWindow)}),
              "");
    ASSERT_EQ(ParentLog.Rows().size(), 2u);
    // WM_COMMAND has room for 16 bits of the id; the window has all of it.
    EXPECT_EQ(GetWindowLongA(reinterpret_cast<HWND>(ParentLog.Rows()[1].lParam), GWL_ID), automatic);
}

TEST_F(ControlInputTest, AButtonTakesADoubleClickAsTwoClicksAndARightClickAsNothing)
{
    HWND button = reinterpret_cast<HWND>(CreateButtonControl(4, 20, 20, 120, 40, "Knopf", 0));
    ASSERT_TRUE(button);
    const POINT centre = WindowCentre(button);
    DoubleClickAt(centre.x, centre.y);
    EXPECT_EQ(RowsAfterInput({Command(4, BN_CLICKED, button), Command(4, BN_CLICKED, button)}), "");

    ParentLog.Clear();
    const POINT elsewhere = Offset(centre, 12);
    ClickAt(elsewhere.x, elsewhere.y, VK_RBUTTON);
    ClickAt(centre.x, centre.y);  // arrives after anything the right click gave
    EXPECT_EQ(RowsAfterInput({Command(4, BN_CLICKED, button)}), "");
}

// What the pointer does on two image controls A (numbered 3) and B (ID_AUTO).
struct Pointer {
    HWND a;
    HWND b;
    POINT elsewhere;  // on the parent, outside both controls
};

struct ExpectedRow {
    int control;   // 0: A, 1: B
    bool command;  // WM_COMMAND with this code, else MSG_CONTROL_EVENT with this sub-kind
    int32_t code;
};

struct ImageInputCase {
    const char* name;
    void (*act)(const Pointer& pointer);
    std::vector<ExpectedRow> rows;  // then the closing right click on B
};

void PrintTo(const ImageInputCase& c, std::ostream* out)
{
    *out << c.name;
}

POINT CentreOf(HWND control)
{
    return WindowCentre(control);
}

const ImageInputCase IMAGE_INPUT_CASES[] = {
    {"LeftClick", [](const Pointer& p) { ClickAt(CentreOf(p.a).x, CentreOf(p.a).y); },
     {{0, true, STN_CLICKED}}},
    {"LeftDoubleClick", [](const Pointer& p) { DoubleClickAt(CentreOf(p.a).x, CentreOf(p.a).y); },
     {{0, true, STN_CLICKED}, {0, false, SUBKIND_LEFT_DOUBLE_CLICK}}},
    {"RightClick", [](const Pointer& p) { ClickAt(CentreOf(p.a).x, CentreOf(p.a).y, VK_RBUTTON); },
     {{0, false, SUBKIND_RIGHT_CLICK}}},
    {"RightDoubleClick", [](const Pointer& p) { DoubleClickAt(CentreOf(p.a).x, CentreOf(p.a).y, VK_RBUTTON); },
     {{0, false, SUBKIND_RIGHT_CLICK}, {0, false, SUBKIND_RIGHT_DOUBLE_CLICK}}},
    {"RightDoubleClickReleasedElsewhere",
     [](const Pointer& p) {
         const POINT a = CentreOf(p.a);
         ClickAt(a.x, a.y, VK_RBUTTON);
         ButtonDown(VK_RBUTTON);
         MovePointerTo(p.elsewhere.x, p.elsewhere.y);
         ButtonUp(VK_RBUTTON);
         // This release ends the double click, on another control; the next one counts.
         const POINT b = Offset(CentreOf(p.b), 12);
         ClickAt(b.x, b.y, VK_RBUTTON);
     },
     {{0, false, SUBKIND_RIGHT_CLICK}, {0, false, SUBKIND_RIGHT_DOUBLE_CLICK}}},
};

class ImageInputTest : public ControlInputTest, public ::testing::WithParamInterface<ImageInputCase> {};

TEST_P(ImageInputTest, ReachesTheParentAsTheseRows)
{
    UniqueIcon icon(MakeIcon(32, Grey, [](int, int) { return false; }));
    UniqueGdiObject bitmap(MakeBitmap(64, 64, Grey));
    HWND a = CreatedWindow(3, CreateImageControl(3, 20, 20, 1, 1, icon.get(), WS_EX_CLIENTEDGE));
    const ObjectId bId = CreateImageControl(ID_AUTO, 200, 20, 1, 1, bitmap.get(), WS_EX_CLIENTEDGE);
    HWND b = CreatedWindow(ID_AUTO, bId);
    ASSERT_TRUE(a && b);
    POINT elsewhere{300, 250};
    ClientToScreen(parent.get(), &elsewhere);

    GetParam().act({a, b, elsewhere});
    // A right click on B closes every case: what the case gave has arrived before it.
    const POINT closing = CentreOf(b);
    ClickAt(closing.x, closing.y, VK_RBUTTON);

    const HWND controls[] = {a, b};
    const ObjectId ids[] = {3, bId};
    MessageSequence expected;
    for (const ExpectedRow& row : GetParam().rows)
        expected.push_back(row.command ? Command(ids[row.control], static_cast<WORD>(row.code), controls[row.control])
                                       : Event(ids[row.control], row.code));
    expected.push_back(Event(bId, SUBKIND_RIGHT_CLICK));
    EXPECT_EQ(RowsAfterInput(expected), "");
    EXPECT_EQ(suppressRightUp, 0);
}

INSTANTIATE_TEST_SUITE_P(Pointer, ImageInputTest, ::testing::ValuesIn(IMAGE_INPUT_CASES),
                         [](const ::testing::TestParamInfo<ImageInputCase>& info) { return info.param.name; });

}  // namespace
