// The image control: the size it takes from its image, what it paints, the
// control events of its mouse messages, the messages kept from the STATIC
// class, and that it neither owns nor leaks images.
#include <vector>

#include "runtime/heaps.h"
#include "tests/support/census.h"
#include "tests/support/heap_census.h"
#include "tests/ui/controls/control_test_support.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"
#include "ui/windows/events.h"

using namespace vantrel;

namespace {

constexpr uint32_t BACKGROUND = 0x00FF00;  // green: no pattern below has it

// Each position has its own colour: (10, 3) gives red 40, green 12, so 0x280C80. Coordinates up to
// 63 fit, since 63 * 4 = 252 stays within a byte; larger ones would spill into the next channel.
uint32_t Pattern(int x, int y)
{
    return static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | 0x80);
}

uint32_t Background(int, int)
{
    return BACKGROUND;
}

uint32_t Black(int, int)
{
    return 0;
}

// Half of a 32-pixel icon. The same function marks the transparent part of the colour icon and the
// black part of the monochrome one, so the two icons are opaque on opposite sides.
bool RightHalf(int x, int)
{
    return x >= 16;
}

// These overloads give the raw handle of either owner type; ownership stays with the Images
// member.
HANDLE ImageOf(const UniqueGdiObject& object)
{
    return object.get();
}

HANDLE ImageOf(const UniqueIcon& icon)
{
    return icon.get();
}

// The images of the tests, with pixels known in advance.
struct Images {
    // 64 is the largest size at which Pattern still keeps its channels apart.
    UniqueGdiObject square{MakeBitmap(64, 64, Pattern)};
    UniqueGdiObject wide{MakeBitmap(48, 20, Pattern)};
    UniqueIcon icon{MakeIcon(32, Pattern, RightHalf)};
    UniqueIcon monochrome{MakeMonochromeIcon(32, RightHalf)};  // black right half
    UniqueGdiObject pen{CreatePen(PS_SOLID, 1, 0)};             // neither bitmap nor icon
};

class ImageControlTest : public ControlsFixture {
protected:
    HWND Create(ObjectId id, HANDLE image, DWORD extendedStyle = WS_EX_CLIENTEDGE, int x = 30, int y = 20,
                int width = 50, int height = 40)
    {
        // For a numbered id the creation returns the window, for ID_AUTO a record; CreatedWindow
        // turns either into a window.
        return CreatedWindow(id, CreateImageControl(id, x, y, width, height, image, extendedStyle));
    }
    static HANDLE Shown(HWND control)
    {
        return reinterpret_cast<HANDLE>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }

    // A member of the fixture, so it is destroyed after TearDown has destroyed the parent and its
    // controls: no control outlives the image it shows.
    Images images;
};

TEST_F(ImageControlTest, TakesTheSizeOfItsImageAtThePositionGiven)
{
    struct Case {
        const char* name;
        HANDLE image;
        DWORD extendedStyle;
        int width;  // 50x40 is the size given at creation
        int height;
    };
    // The client edge takes 2 pixels on each side, so a 64-pixel image needs 64 + 2 + 2 = 68
    // outside. With nothing to measure, the 50x40 is taken as the outer size and no edge is added.
    const Case cases[] = {
        {"64x64 bitmap with the client edge", ImageOf(images.square), WS_EX_CLIENTEDGE, 68, 68},
        {"64x64 bitmap without edge", ImageOf(images.square), 0, 64, 64},
        {"48x20 bitmap with the client edge", ImageOf(images.wide), WS_EX_CLIENTEDGE, 52, 24},
        {"32x32 icon with the client edge", ImageOf(images.icon), WS_EX_CLIENTEDGE, 36, 36},
        {"32x32 icon, a static edge adds nothing", ImageOf(images.icon), WS_EX_STATICEDGE, 32, 32},
        {"monochrome 32x32 icon with the client edge", ImageOf(images.monochrome), WS_EX_CLIENTEDGE, 36, 36},
        {"no image keeps the size given", nullptr, WS_EX_CLIENTEDGE, 50, 40},
        {"an unmeasurable handle keeps the size given", ImageOf(images.pen), WS_EX_CLIENTEDGE, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Id 8 serves each case without a DestroyWindow in between, so this also creates over an
        // id already in use.
        HWND control = Create(8, c.image, c.extendedStyle);
        ASSERT_TRUE(control);
        const RECT rect = ChildRect(control);
        // The position must stay at 30, 20 while the far corner follows the image: for 68x68 the
        // rectangle ends at 98, 88.
        EXPECT_EQ(DescribeRect(rect), DescribeRect({30, 20, 30 + c.width, 20 + c.height}));
        EXPECT_EQ(Shown(control), c.image);
    }
}

TEST_F(ImageControlTest, PaintsTheBitmapAtTheClientOriginAndNothingElse)
{
    HWND control = Create(1, ImageOf(images.square));
    ASSERT_TRUE(control);
    // Larger than the image by 16 pixels each way. The strip on the right takes the full height
    // and the one below the remaining width, so together with the image they cover the whole
    // surface.
    PixelSurface printed(80, 80);
    printed.Fill(BACKGROUND);
    EXPECT_EQ(SendMessageA(control, WM_PRINT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT), 0);
    EXPECT_EQ(printed.Compare(0, 0, 64, 64, Pattern), "");
    EXPECT_EQ(printed.Compare(64, 0, 16, 80, Background), "") << "drawn beside the image";
    EXPECT_EQ(printed.Compare(0, 64, 64, 16, Background), "") << "drawn below the image";

    // On screen, inside the edge, after the repaint the creation asked for.
    PixelSurface screen(64, 64);
    screen.CopyFromWindow(control);
    EXPECT_EQ(screen.Compare(0, 0, 64, 64, Pattern), "");
}

TEST_F(ImageControlTest, PaintsIconsThroughTheirMask)
{
    HWND colour = Create(1, ImageOf(images.icon));
    // The arguments after the image are the extended style 0 and x = 120, which keeps the second
    // control clear of the first.
    HWND monochrome = Create(2, ImageOf(images.monochrome), 0, 120);
    ASSERT_TRUE(colour && monochrome);
    PixelSurface printed(40, 40);
    for (HWND control : {colour, monochrome}) {
        SCOPED_TRACE(control == colour ? "colour icon" : "monochrome icon");
        // The surface is shared by both controls, so it must be refilled, or the first icon would
        // show through the transparent half of the second.
        printed.Fill(BACKGROUND);
        SendMessageA(control, WM_PRINT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT);
        // Left half opaque, right half transparent (colour) or black (monochrome).
        EXPECT_EQ(printed.Compare(0, 0, 16, 32, control == colour ? Pattern : Background), "");
        // The halves swap roles: the colour icon lets the background through here, while the
        // monochrome one has mask bits 0 over colour bits 0, which paints black.
        EXPECT_EQ(printed.Compare(16, 0, 16, 32, control == colour ? Background : Black), "");
        EXPECT_EQ(printed.Compare(32, 0, 8, 40, Background), "");
    }
}

TEST_F(ImageControlTest, SettingImageZeroClearsWithoutResizingOrRepainting)
{
    HWND control = Create(1, ImageOf(images.square));
    ASSERT_TRUE(control);
    // Created after the control, so that the paint and the sizing done at creation do not count.
    MessageRecorder recorder;
    EXPECT_EQ(SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(Shown(control), nullptr);
    // Still the 68x68 of the bitmap with its edge, although nothing is shown any more.
    EXPECT_EQ(DescribeRect(ChildRect(control)), DescribeRect({30, 20, 98, 88}));
    // Moving or sizing a window normally sends WM_WINDOWPOSCHANGING first, so its absence shows
    // that no resize was even tried, which an unchanged rectangle alone would not.
    EXPECT_EQ(recorder.log.For(control, {WM_PAINT, WM_WINDOWPOSCHANGING}).Compare({}), "");
    PixelSurface printed(70, 70);
    printed.Fill(BACKGROUND);
    SendMessageA(control, WM_PRINT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT);
    EXPECT_EQ(printed.Compare(0, 0, 70, 70, Background), "");

    // A new image resizes, and is painted before the message returns.
    recorder.log.Clear();
    // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. Here the answer is the new
    // image, not the previous one.
    const HANDLE icon = ImageOf(images.icon);
    EXPECT_EQ(SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0),
              reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(Shown(control), icon);
    // 32 pixels plus the edge make 36, so the corner moves to 30 + 36 = 66 and 20 + 36 = 56.
    EXPECT_EQ(DescribeRect(ChildRect(control)), DescribeRect({30, 20, 66, 56}));
    EXPECT_EQ(recorder.log.For(control, {WM_PAINT}).Compare({{WM_PAINT, SENT}}), "");
    // An empty update region means that no second paint is waiting for the message loop.
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(control, &pending, FALSE)) << DescribeRect(pending);
}

TEST_F(ImageControlTest, GetMessagesReturnTheCurrentImageWhateverTheirWParam)
{
    // A bitmap is shown throughout the loop, so asking for an icon, a cursor or the meaningless
    // type 77 must still give the bitmap.
    HWND control = Create(1, ImageOf(images.wide));
    const LRESULT wide = reinterpret_cast<LRESULT>(ImageOf(images.wide));
    for (UINT message : {STM_GETIMAGE, STM_GETICON})
        for (WPARAM type : {WPARAM{IMAGE_BITMAP}, WPARAM{IMAGE_ICON}, WPARAM{IMAGE_CURSOR}, WPARAM{77}})
            EXPECT_EQ(SendMessageA(control, message, type, 0), wide) << MessageName(message) << " " << type;
    // STM_SETIMAGE does not look at the image type either.
    const HANDLE icon = ImageOf(images.icon);
    EXPECT_EQ(SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(icon)),
              reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageA(control, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    // Called directly, the function behind the table's setState slot must answer as the messages
    // do, with the image now set.
    EXPECT_EQ(SetImageOperation(control, wide), wide);
    EXPECT_EQ(Shown(control), ImageOf(images.wide));
    EXPECT_EQ(ImageKindTable.setState, SetImageOperation);
}

struct Step {
    // An index into the controls and ids arrays of the test below.
    int control;  // 0: A (numbered), 1: B (ID_AUTO)
    UINT message;
};

struct Row {
    int control;
    UINT message;  // MSG_CONTROL_EVENT or WM_COMMAND
    int32_t code;  // the sub-kind, or the notification code
};

// Steps are sent straight to the controls without real mouse input, so each case decides exactly
// which messages arrive and in what order.
TEST_F(ImageControlTest, MouseMessagesBecomeControlEventsOfTheTopLevelWindow)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Row> rows;
    };
    // A right double click arrives as up, double click, up, and its last release must not count as
    // another click. The case released elsewhere shows that this suppression is not tied to one
    // control: A sees the double click, the first release on B is swallowed and the second is
    // reported.
    const Case cases[] = {
        {"left double click", {{0, WM_LBUTTONDBLCLK}}, {{0, MSG_CONTROL_EVENT, SUBKIND_LEFT_DOUBLE_CLICK}}},
        {"left press: the class tells the parent", {{0, WM_LBUTTONDOWN}}, {{0, WM_COMMAND, STN_CLICKED}}},
        {"right click", {{1, WM_RBUTTONUP}}, {{1, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK}}},
        {"right double click",
         {{0, WM_RBUTTONUP}, {0, WM_RBUTTONDBLCLK}, {0, WM_RBUTTONUP}},
         {{0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK}, {0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_DOUBLE_CLICK}}},
        {"right double click, then a right click",
         {{0, WM_RBUTTONUP}, {0, WM_RBUTTONDBLCLK}, {0, WM_RBUTTONUP}, {0, WM_RBUTTONUP}},
         {{0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK},
          {0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_DOUBLE_CLICK},
          {0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK}}},
        {"right double click released elsewhere",
         {{0, WM_RBUTTONUP}, {0, WM_RBUTTONDBLCLK}, {1, WM_RBUTTONUP}, {1, WM_RBUTTONUP}},
         {{0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK},
          {0, MSG_CONTROL_EVENT, SUBKIND_RIGHT_DOUBLE_CLICK},
          {1, MSG_CONTROL_EVENT, SUBKIND_RIGHT_CLICK}}},
        {"right button down and left release report nothing", {{1, WM_RBUTTONDOWN}, {1, WM_LBUTTONUP}}, {}},
    };
    HWND a = Create(3, ImageOf(images.icon));
    // The returned value is kept because it is also the id that the control's events carry; the
    // window is a separate value.
    const ObjectId bId = CreateImageControl(ID_AUTO, 150, 20, 10, 10, ImageOf(images.square), 0);
    HWND b = CreatedWindow(ID_AUTO, bId);
    ASSERT_TRUE(a && b);
    const HWND controls[] = {a, b};
    const ObjectId ids[] = {3, bId};
    RecordAtParents({MSG_CONTROL_EVENT, WM_COMMAND});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset so that no case inherits a release still to be swallowed from the one before it.
        suppressRightUp = 0;
        ParentLog.Clear();
        for (const Step& step : c.steps) EXPECT_EQ(SendMessageA(controls[step.control], step.message, 0, 0), 0);
        // Sent, not posted: the parent has every row already.
        MessageSequence expected;
        // The two kinds of row differ in layout. A control event has the full id in wParam and the
        // sub-kind in lParam; WM_COMMAND packs the low word of the id with the notification code
        // and has the control window in lParam.
        for (const Row& row : c.rows) {
            if (row.message == MSG_CONTROL_EVENT)
                expected.push_back({MSG_CONTROL_EVENT, PARAMS_CHECKED, static_cast<WPARAM>(ids[row.control]),
                                    row.code});
            else
                expected.push_back({WM_COMMAND, PARAMS_CHECKED, MAKEWPARAM(LOWORD(ids[row.control]), row.code),
                                    reinterpret_cast<LPARAM>(controls[row.control])});
        }
        EXPECT_EQ(ParentLog.Compare(expected), "");
        for (const RecordedMessage& row : ParentLog.Rows()) EXPECT_EQ(row.window, parent.get());
    }
}

// The release that would end a right double click belongs to the run that
// saw the double click: a runtime set up again starts with plain clicks.
TEST_F(ImageControlTest, ARightDoubleClickLeftUnreleasedIsForgottenWhenTheRuntimeStartsAgain)
{
    HWND before = Create(3, ImageOf(images.icon));
    ASSERT_TRUE(before);
    // No release follows, so the suppression is still pending when the runtime ends.
    SendMessageA(before, WM_RBUTTONDBLCLK, 0, 0);
    RestartRuntime();
    HWND after = Create(3, ImageOf(images.icon));
    ASSERT_TRUE(after);
    // Set after the restart and the creation, so only what the release causes can be in the log.
    RecordAtParents({MSG_CONTROL_EVENT});
    SendMessageA(after, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(ParentLog.Compare({{MSG_CONTROL_EVENT, PARAMS_CHECKED, 3, SUBKIND_RIGHT_CLICK}}), "");
}

TEST_F(ImageControlTest, EventsGoToTheTopLevelWindowPastAnyInnerParent)
{
    // The three nested windows share one class and one log, so the log alone does not tell who
    // received an event; the check of row.window at the end does.
    HWND inner = CreateRecordingWindow(10, 10, 300, 200, parent.get());
    HWND innermost = CreateRecordingWindow(10, 10, 200, 150, inner);
    SetControlParent(innermost);
    HWND numbered = Create(12, ImageOf(images.icon));
    const ObjectId automatic = CreateImageControl(ID_AUTO, 100, 20, 10, 10, ImageOf(images.icon), 0);
    ASSERT_TRUE(numbered && automatic);
    EXPECT_EQ(TopLevelAncestor(numbered), parent.get());
    // A window that is already top-level is its own answer.
    EXPECT_EQ(TopLevelAncestor(parent.get()), parent.get());

    RecordAtParents({MSG_CONTROL_EVENT});
    SendMessageA(numbered, WM_LBUTTONDBLCLK, 0, 0);
    SendMessageA(CreatedWindow(ID_AUTO, automatic), WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(ParentLog.Compare({{MSG_CONTROL_EVENT, PARAMS_CHECKED, 12, SUBKIND_LEFT_DOUBLE_CLICK},
                                 {MSG_CONTROL_EVENT, PARAMS_CHECKED, static_cast<WPARAM>(automatic),
                                  SUBKIND_RIGHT_DOUBLE_CLICK}}),
              "");
    for (const RecordedMessage& row : ParentLog.Rows()) EXPECT_EQ(row.window, parent.get());
}

// Stands between the image controls and the STATIC class, to see what is passed on.
WNDPROC staticProc;
MessageLog classLog;

LRESULT CALLBACK RecordingClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded and then passed on unchanged, so the control behaves as it would without the
    // recorder.
    classLog.Record(window, message, wParam, lParam);
    return CallWindowProcA(staticProc, window, message, wParam, lParam);
}

TEST_F(ImageControlTest, MessagesItAnswersNeverReachTheStaticClass)
{
    HWND control = Create(1, ImageOf(images.square));
    ASSERT_TRUE(control);
    // The real procedure must be saved before it is replaced, since RecordingClassProc forwards to
    // it. The swap comes after the creation, so messages sent while the control was made are not
    // logged.
    staticProc = imageClassProc;
    imageClassProc = RecordingClassProc;
    PixelSurface printed(8, 8);
    const UINT answered[] = {WM_ENABLE,     WM_PAINT,        WM_PRINT,         STM_SETICON,     STM_GETICON,
                             STM_SETIMAGE,  STM_GETIMAGE,    WM_LBUTTONDBLCLK, WM_RBUTTONUP,    WM_RBUTTONDBLCLK};
    RecordAtParents({WM_COMMAND});
    for (UINT message : answered) {
        classLog.Clear();
        // WM_PRINT needs a device context to draw on. The others get zeros, so STM_SETICON clears
        // the image and the messages after it meet an empty control.
        const WPARAM wParam = message == WM_PRINT ? reinterpret_cast<WPARAM>(printed.dc()) : 0;
        SendMessageA(control, message, wParam, 0);
        EXPECT_EQ(classLog.Compare({}), "") << MessageName(message);
    }
    // Not even as its own notifications (STN_DBLCLK, STN_ENABLE).
    EXPECT_EQ(ParentLog.Compare({}), "");

    // The rest goes on to the class, the last message included.
    classLog.Clear();
    // Destroying a window sends several messages; the filter leaves just the three compared below,
    // with WM_NCDESTROY as proof that the class still gets to clean up.
    classLog.KeepOnly({WM_LBUTTONDOWN, WM_SETTEXT, WM_NCDESTROY});
    SendMessageA(control, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));
    DestroyWindow(control);
    EXPECT_EQ(classLog.Compare({{WM_LBUTTONDOWN},
                                {WM_SETTEXT},
                                {WM_NCDESTROY}}),
              "");
    // Destruction must also take the control out of the table, so that id 1 is no longer found.
    EXPECT_EQ(ObjectTableLookup(ControlTable, 1).found, nullptr);
}

// Draws straight onto the window without invalidating it, so the black stays until the control
// repaints of its own accord.
void PaintOver(HWND control)
{
    HDC dc = GetDC(control);
    RECT client;
    GetClientRect(control, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(control, dc);
}

TEST_F(ImageControlTest, EnablingOrDisablingRepaintsAtOnceAndLooksTheSame)
{
    HWND control = Create(1, ImageOf(images.square));
    ASSERT_TRUE(control);
    PixelSurface screen(64, 64);
    // Disabling comes first because a new control is enabled: each call then changes the state,
    // and EnableWindow sends WM_ENABLE only on a change.
    for (BOOL enable : {FALSE, TRUE}) {
        SCOPED_TRACE(enable ? "enabled" : "disabled");
        PaintOver(control);
        screen.CopyFromWindow(control);
        // Without this check, a failed PaintOver would leave the old image on screen and the test
        // would pass with no repaint at all.
        ASSERT_EQ(screen.Compare(0, 0, 64, 64, Black), "");
        EnableWindow(control, enable);  // no message pumped before the pixels are read
        screen.CopyFromWindow(control);
        EXPECT_EQ(screen.Compare(0, 0, 64, 64, Pattern), "");
        screen.Fill(BACKGROUND);
        SendMessageA(control, WM_PRINT, reinterpret_cast<WPARAM>(screen.dc()), PRF_CLIENT);
        EXPECT_EQ(screen.Compare(0, 0, 64, 64, Pattern), "");
    }
}

TEST_F(ImageControlTest, DestroyingTheControlLeavesTheImageToItsOwner)
{
    // Counted before either control exists, so an equal count at the end means that both records
    // were given back.
    const size_t nodeBlocks = BusyBlocks(NodeHeap).size();
    HWND inner = CreateRecordingWindow(0, 0, 300, 200, parent.get());
    // With the controls inside an inner window, one can be destroyed directly and the other
    // through its parent, the two ways a control can go.
    SetControlParent(inner);
    HWND bitmapControl = Create(1, ImageOf(images.square));
    HWND iconControl = CreatedWindow(ID_AUTO, CreateImageControl(ID_AUTO, 100, 0, 1, 1, ImageOf(images.icon), 0));
    ASSERT_TRUE(bitmapControl && iconControl);
    DestroyWindow(bitmapControl);
    DestroyWindow(inner);  // takes the icon control with it
    EXPECT_FALSE(IsWindow(iconControl));
    EXPECT_EQ(ObjectTableLookup(ControlTable, 1).found, nullptr);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodeBlocks);

    // GetObjectType gives 0 for a handle that is no longer valid, so this fails if the control
    // deleted the bitmap.
    EXPECT_EQ(GetObjectType(ImageOf(images.square)), static_cast<DWORD>(OBJ_BITMAP));
    PixelSurface drawn(32, 32);
    drawn.Fill(BACKGROUND);
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size. Only the opaque
    // left half is compared.
    EXPECT_TRUE(DrawIconEx(drawn.dc(), 0, 0, images.icon.get(), 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(drawn.Compare(0, 0, 16, 32, Pattern), "");
}

TEST_F(ImageControlTest, ShowingAndReplacingImagesHoldsNoGdiObjectsOrHeapBlocks)
{
    const HANDLE shown[] = {ImageOf(images.icon), ImageOf(images.square), ImageOf(images.monochrome),
                            ImageOf(images.pen), nullptr};
    auto exercise = [&](int rounds) {
        HWND control = Create(1, ImageOf(images.icon));
        for (int round = 0; round < rounds; ++round) {
            for (HANDLE image : shown) SendMessageA(control, STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(image));
            CreateImageControl(ID_AUTO, 100, 0, 1, 1, ImageOf(images.icon), WS_EX_CLIENTEDGE);
            CreateImageControl(2, 100, 0, 1, 1, ImageOf(images.monochrome), 0);  // replaces the one before
        }
        DestroyWindow(control);
        DestroyWindow(ObjectTableLookup(ControlTable, 2).view->window);
        std::vector<HWND> automatic;
        for (ListNode* node = ControlTable.dynamicList.head; node; node = node->next)
            automatic.push_back(static_cast<ControlRecord*>(PayloadOfNode(node))->window);
        for (HWND window : automatic) DestroyWindow(window);
    };
    exercise(1);  // lets the system make the caches it keeps
    const int64_t room = FreeGdiHandles();
    const size_t nodeBlocks = BusyBlocks(NodeHeap).size();
    const size_t mainBlocks = BusyBlocks(MainHeap).size();
    exercise(50);
    EXPECT_EQ(FreeGdiHandles(), room);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodeBlocks);
    EXPECT_EQ(BusyBlocks(MainHeap).size(), mainBlocks);
}

}  // namespace
