// Text, frame and button controls: what each creation gives the window
// (class, style, extended style, font) and what their text and check
// operations do.
#include "tests/ui/controls/control_test_support.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"

using namespace vantrel;

namespace {

// One creation and what it must give. The lambdas capture nothing, so they convert to plain
// function pointers.
struct CreationCase {
    const char* name;
    intptr_t (*create)();
    const char* className;
    DWORD style;
    DWORD extendedStyle;
};

// Flags are expected on top of the kind's own style: a button's 0x50030000 with BS_MULTILINE
// (0x2000) gives 0x50032000. TEXT_BORDER is different, as it shows up as WS_EX_CLIENTEDGE while
// the style stays that of flags 0.
const CreationCase CREATIONS[] = {
    {"text, flags 0", [] { return CreateTextControl(1, 10, 10, 100, 20, "a", 0); }, "Static", 0x50020000, 0},
    {"text, TEXT_BORDER", [] { return CreateTextControl(1, 10, 10, 100, 20, "a", TEXT_BORDER); }, "Static",
     0x50020000, WS_EX_CLIENTEDGE},
    {"text, TEXT_BORDER | SS_CENTER", [] { return CreateTextControl(1, 10, 10, 100, 20, "a", 0x20001); },
     "Static", 0x50020001, WS_EX_CLIENTEDGE},
    {"text, SS_NOTIFY taken as it is", [] { return CreateTextControl(1, 10, 10, 100, 20, "a", SS_NOTIFY); },
     "Static", 0x50020100, 0},
    {"frame", [] { return CreateFrameControl(1, 10, 10, 100, 60, "f"); }, "Button", 0x50020007, 0},
    {"button, flags 0", [] { return CreateButtonControl(1, 10, 10, 100, 30, "b", 0); }, "Button", 0x50030000, 0},
    {"button, BS_MULTILINE", [] { return CreateButtonControl(1, 10, 10, 100, 30, "b", BS_MULTILINE); }, "Button",
     0x50032000, 0},
    {"image, no extended style", [] { return CreateImageControl(1, 10, 10, 30, 30, nullptr, 0); }, "Static",
     0x50000100, 0},
    {"image, WS_EX_CLIENTEDGE", [] { return CreateImageControl(1, 10, 10, 30, 30, nullptr, WS_EX_CLIENTEDGE); },
     "Static", 0x50000100, WS_EX_CLIENTEDGE},
};

class BasicControlsTest : public ControlsFixture {};

TEST_F(BasicControlsTest, EachCreationGivesItsClassStyleAndExtendedStyle)
{
    for (const CreationCase& c : CREATIONS) {
        SCOPED_TRACE(c.name);
        HWND window = reinterpret_cast<HWND>(c.create());  // id 1: each replaces the one before
        ASSERT_TRUE(IsWindow(window));
        char className[32] = {};
        GetClassNameA(window, className, sizeof className);
        // Window class names do not depend on case, so the comparison ignores it.
        EXPECT_EQ(lstrcmpiA(className, c.className), 0) << className;
        // Compared as a whole, so a style bit too many fails as much as a missing one.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), c.style)
            << std::hex << GetWindowLongA(window, GWL_STYLE);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), c.extendedStyle)
            << std::hex << GetWindowLongA(window, GWL_EXSTYLE);
    }
}

TEST_F(BasicControlsTest, TextFrameAndButtonGetTheDefaultFontRightAfterCreation)
{
    const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    struct Case {
        const char* name;
        // The text case uses ID_AUTO, which returns the record's address instead of the window;
        // CreatedWindow gets the id along with the result to tell the two apart.
        ObjectId id;
        intptr_t (*create)(ObjectId id);
    };
    const Case cases[] = {
        {"text", ID_AUTO, [](ObjectId id) { return CreateTextControl(id, 10, 10, 100, 20, "Text", TEXT_BORDER); }},
        {"frame", 2, [](ObjectId id) { return CreateFrameControl(id, 10, 40, 100, 60, "Frame"); }},
        {"button", 3, [](ObjectId id) { return CreateButtonControl(id, 10, 110, 100, 30, "B", BS_MULTILINE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the control is made, or the messages sent during creation would be
        // missed. A new one for each case keeps the logs apart.
        MessageRecorder recorder;
        HWND window = CreatedWindow(c.id, c.create(c.id));
        ASSERT_TRUE(window);
        // The font must come after WM_CREATE. Only WM_SETFONT has its parameters compared: the
        // stock font, and TRUE for a redraw.
        const MessageSequence creation = {{WM_NCCREATE, SENT}, {WM_CREATE, SENT}, {WM_SETFONT, SENT | PARAMS_CHECKED, font, TRUE}};
        EXPECT_EQ(recorder.log.For(window, {WM_NCCREATE, WM_CREATE, WM_SETFONT}).Compare(creation), "");
        // GWL_WNDPROC and a LONG hold a whole procedure address only in a 32-bit build.
        EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), reinterpret_cast<LONG>(ControlSubclassProc));
        // Asks the control itself, which shows that it took the font and did not merely receive
        // the message.
        EXPECT_EQ(static_cast<WPARAM>(SendMessageA(window, WM_GETFONT, 0, 0)), font);
    }
}

TEST_F(BasicControlsTest, AnImageControlGetsNoFont)
{
    MessageRecorder recorder;
    HWND image = reinterpret_cast<HWND>(CreateImageControl(4, 10, 10, 30, 30, nullptr, 0));
    ASSERT_TRUE(image);
    // Comparing with an empty sequence demands that no WM_SETFONT came at all.
    EXPECT_EQ(recorder.log.For(image, {WM_SETFONT}).Compare({}), "");
    EXPECT_EQ(GetWindowLongA(image, GWL_WNDPROC), reinterpret_cast<LONG>(ImageControlProc));
}

TEST_F(BasicControlsTest, SetControlTextSetsTheWindowTextOfEveryKind)
{
    const ObjectId ids[] = {
        CreateTextControl(1, 10, 10, 100, 20, "a", 0),
        CreateTextControl(ID_AUTO, 10, 40, 100, 20, "a", TEXT_BORDER),
        CreateFrameControl(ID_AUTO, 10, 70, 100, 60, "f"),
        CreateButtonControl(ID_AUTO, 10, 140, 100, 30, "b", 0),
    };
    // The first creation has a number and so returned its window, not an id; its place is taken by
    // the number 1. The other three results are record addresses and serve as ids directly.
    const ObjectId controlIds[] = {1, ids[1], ids[2], ids[3]};
    for (ObjectId id : controlIds) {
        SCOPED_TRACE(id);
        HWND window = ObjectTableLookup(ControlTable, id).view->window;
        ASSERT_TRUE(window);
        // The h after \xE4 is no hex digit, so the escape ends there and needs no split string.
        SetControlText(id, "Men\xFC <Speichern> ausgew\xE4hlt!");  // "Menü <Speichern> ausgewählt!"
        char text[64] = {};
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, "Men\xFC <Speichern> ausgew\xE4hlt!");
        // A null text empties the control and does not leave the old text standing.
        SetControlText(id, nullptr);
        EXPECT_EQ(GetWindowTextLengthA(window), 0);
    }
}

TEST_F(BasicControlsTest, ButtonKindOperationsReadAndSetTheCheckAndFramesShareThem)
{
    const ObjectId frame = CreateFrameControl(ID_AUTO, 10, 10, 100, 60, "f");
    // An auto check box keeps a check state, which a plain push button would not, so the set value
    // can be read back.
    HWND box = reinterpret_cast<HWND>(CreateButtonControl(2, 10, 80, 100, 30, "b", BS_AUTOCHECKBOX));
    ASSERT_TRUE(box);
    // With ID_AUTO the returned id is the record's address, so the record can be read through it.
    EXPECT_EQ(reinterpret_cast<const ControlRecord*>(frame)->type, &ButtonKindTable);
    // Both are called through their pointers below, so an empty slot has to end the test here and
    // not crash it.
    ASSERT_TRUE(ButtonKindTable.getState && ButtonKindTable.setState);
    EXPECT_EQ(ButtonKindTable.getState(box), BST_UNCHECKED);
    ButtonKindTable.setState(box, BST_CHECKED);
    // The control is asked directly before getState is, so an error shared by setState and
    // getState cannot hide.
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ButtonKindTable.getState(box), BST_CHECKED);
}

}  // namespace
