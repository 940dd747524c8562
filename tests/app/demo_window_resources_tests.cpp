// The demo window built from a resource section other than the program's:
// built twice, once with without_icon_1.rc (no "ICON_1", string entries of
// 101 and 100 characters) and once with no resources at all
// (DEMO_WITHOUT_RESOURCES). Whatever does not load leaves its handle 0 and
// its control empty, and no box appears: every load passes report flag 0.
#include <iterator>
#include <string>

#include "app/demo_event_loop.h"
#include "app/demo_state.h"
#include "app/demo_window.h"
#include "runtime/work_area.h"
#include "tests/app/demo_setup.h"
#include "tests/support/box_watcher.h"
#include "tests/support/window_facts.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

class DemoResourcesTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        cursorBefore = WorkCursor;
        BoxWatcher boxes;
        PrepareDemo();
        BuildDemoWindow();
        boxesSeen = boxes.Stop().size();
        boxesDescribed = boxes.Describe();
        window = CurrentWindowHandle();
        PumpMessages();
    }

    HANDLE ImageOf(int id) const
    {
        return reinterpret_cast<HANDLE>(SendDlgItemMessageA(window, id, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }

    void ExpectRect(int id, RECT expected) const
    {
        const RECT rect = ChildRect(GetDlgItem(window, id));
        EXPECT_TRUE(SameRect(rect, expected))
            << "control " << id << " at " << DescribeRect(rect) << ", expected " << DescribeRect(expected);
    }

    int ControlCount() const
    {
        int controls = 0;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++controls;
        return controls;
    }

    char* cursorBefore = nullptr;
    size_t boxesSeen = 0;
    std::string boxesDescribed;
    HWND window = nullptr;
};

#ifndef DEMO_WITHOUT_RESOURCES

class DemoWithoutIcon1Test : public DemoResourcesTest {};

TEST_F(DemoWithoutIcon1Test, IconByNameStaysEmptyAtItsCreationSizeWithoutABox)
{
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(boxesSeen, 0u) << boxesDescribed;
    EXPECT_EQ(DemoState.iconByName, nullptr);
    EXPECT_EQ(ImageOf(26), nullptr);
    ExpectRect(26, {170, 80, 210, 120});
    // Everything else of the section loads as usual.
    EXPECT_NE(DemoState.menu, nullptr);
    EXPECT_NE(DemoState.iconByNumber, nullptr);
    EXPECT_NE(DemoState.bitmapByNumber, nullptr);
    EXPECT_NE(DemoState.bitmapByName, nullptr);
    EXPECT_EQ(ImageOf(21), DemoState.iconByNumber);
    ExpectRect(21, {90, 80, 126, 116});
    EXPECT_EQ(ControlCount(), 18);
}

// The demo asks for at most 100 characters of each entry.
TEST_F(DemoWithoutIcon1Test, StringEntriesShowAtMost100Characters)
{
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789"
                               "012345678901234567890123456789";
    ASSERT_EQ(digits.size(), 100u);
    EXPECT_EQ(WindowText(GetDlgItem(window, STRING_1_TEXT_ID)), digits) << "entry 1 has 101 characters";
    EXPECT_EQ(WindowText(GetDlgItem(window, STRING_2_TEXT_ID)), digits.substr(0, 99) + "Y")
        << "entry 2 has exactly 100";
    EXPECT_EQ(WorkCursor, cursorBefore);
}

#else

class DemoWithoutResourcesTest : public DemoResourcesTest {};

TEST_F(DemoWithoutResourcesTest, EveryHandleIsZeroEveryControlIsThereAndNoBoxAppears)
{
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(boxesSeen, 0u) << boxesDescribed;
    EXPECT_EQ(WindowText(window), "Vantrel DEMO");
    EXPECT_EQ(ControlCount(), 18);
    EXPECT_EQ(DemoState.menu, nullptr);
    EXPECT_EQ(GetMenu(window), nullptr) << "a window without a menu bar";
    EXPECT_EQ(DemoState.iconByNumber, nullptr);
    EXPECT_EQ(DemoState.iconByName, nullptr);
    EXPECT_EQ(DemoState.bitmapByNumber, nullptr);
    EXPECT_EQ(DemoState.bitmapByName, nullptr);
    // The region cursors are the system's and load all the same.
    for (HCURSOR cursor : DemoState.regionCursor) EXPECT_NE(cursor, nullptr);

    // Images that did not load keep their creation sizes and show nothing.
    const struct {
        int id;
        RECT created;
    } images[] = {
        {ICON_BY_NUMBER_IMAGE_ID, {90, 80, 130, 120}},
        {ICON_BY_NAME_IMAGE_ID, {170, 80, 210, 120}},
        {BITMAP_BY_NUMBER_IMAGE_ID, {60, 160, 130, 230}},
        {BITMAP_BY_NAME_IMAGE_ID, {170, 160, 240, 205}},
    };
    for (const auto& image : images) {
        EXPECT_EQ(ImageOf(image.id), nullptr) << image.id;
        ExpectRect(image.id, image.created);
    }
    // Entries that did not load are empty; the version texts are the library's own.
    EXPECT_EQ(WindowText(GetDlgItem(window, STRING_1_TEXT_ID)), "");
    EXPECT_EQ(WindowText(GetDlgItem(window, STRING_2_TEXT_ID)), "");
    EXPECT_EQ(WindowText(GetDlgItem(window, VERSION_SHORT_TEXT_ID)), "1.05");
    EXPECT_EQ(WindowText(GetDlgItem(window, VERSION_LONG_TEXT_ID)), "Vantrel V1.05  17.11.2005");
    EXPECT_EQ(WorkCursor, cursorBefore);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

#endif

}  // namespace
