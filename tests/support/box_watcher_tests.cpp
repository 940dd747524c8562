// The box watcher the tests rely on: what it reads of a box of this process
// and of another, the guard that fails a test on a box nobody expects, and
// pressing OK with real input.
#include <gtest/gtest-spi.h>

#include "tests/support/box_helper.h"
#include "tests/support/box_watcher.h"
#include "tests/support/handles.h"

namespace {

// The wait for the other process's box uses twice this, 10000 ms, which covers the watcher's
// default bound of 5000 for each of its two steps, the box getting ready and the box going.
constexpr DWORD BOUND_MS = 5000;
// "Zeile 1\r\nZeile 2: ÄÖÜ"
constexpr char BOX_TEXT[] = "Zeile 1\r\nZeile 2: \xC4\xD6\xDC";

TEST(BoxWatcherTest, RecordsTheCallOfABoxOfThisProcess)
{
    struct Case {
        UINT flags;
        BoxIcon icon;
        bool withOwner;
    };
    // MB_ICONQUESTION | MB_OKCANCEL shows that the button bits do not disturb the icon read from
    // the flags; MB_OK is 0 and so stands for a box without an icon.
    const Case cases[] = {
        {MB_ICONERROR, BoxIcon::Error, false},
        {MB_ICONINFORMATION, BoxIcon::Information, true},
        {MB_ICONWARNING, BoxIcon::Warning, false},
        {MB_ICONQUESTION | MB_OKCANCEL, BoxIcon::Question, true},
        {MB_OK, BoxIcon::None, false},
    };
    for (const Case& c : cases) {
        // Declared ahead of the watcher, so in each round it is destroyed after it.
        UniqueWindow owner(c.withOwner ? CreateWindowExA(0, "STATIC", "Besitzer", WS_POPUP | WS_VISIBLE, 10, 10, 100,
                                                         50, nullptr, nullptr, nullptr, nullptr)
                                       : nullptr);
        BoxWatcher boxes;
        // Blocks in the box's own message loop until the watcher thread presses the button, so the
        // watcher has to be running before this call.
        MessageBoxA(owner.get(), BOX_TEXT, "Kasten \xC4", c.flags);
        const auto& seen = boxes.Stop();
        ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
        EXPECT_TRUE(seen[0].called) << boxes.Describe();
        EXPECT_EQ(seen[0].caption, "Kasten \xC4") << boxes.Describe();
        EXPECT_EQ(seen[0].text, BOX_TEXT) << boxes.Describe();
        EXPECT_EQ(seen[0].shownText, BOX_TEXT) << boxes.Describe();
        EXPECT_EQ(seen[0].flags, c.flags) << boxes.Describe();
        EXPECT_EQ(seen[0].icon, c.icon) << "flags " << c.flags << ": " << boxes.Describe();
        EXPECT_EQ(seen[0].owner, owner.get()) << boxes.Describe();
        EXPECT_TRUE(seen[0].dismissed);
    }
}

TEST(BoxWatcherTest, ReadsCaptionTextAndOwnerOfAnotherProcesssBox)
{
    BoxHelperProcess helper;
    ASSERT_NE(helper.Window(), nullptr) << "box_helper.exe did not open its window";
    // threadId stays 0, which together with processId means every thread of the helper.
    BoxWatchOptions options;
    options.processId = helper.ProcessId();
    BoxWatcher boxes(options);
    // Posted, so this thread does not wait for the helper to handle it. The watcher already runs,
    // so the box cannot come up unseen.
    PostMessageA(helper.Window(), BOX_HELPER_SHOW_BOX, MB_ICONERROR, 0);
    // Nothing blocks here while the box is up, unlike a MessageBoxA call of this thread; Stop
    // straight after the post could end the watch before the box appears.
    ASSERT_TRUE(boxes.WaitForBoxes(1, BOUND_MS * 2)) << boxes.Describe();
    const auto& seen = boxes.Stop();
    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    // The call was made in the helper, outside the reach of this process's import hook, so the
    // text compared below is the one the box showed.
    EXPECT_FALSE(seen[0].called);
    EXPECT_EQ(seen[0].caption, BOX_HELPER_CAPTION);
    EXPECT_EQ(seen[0].text, BOX_HELPER_TEXT) << boxes.Describe();
    EXPECT_EQ(seen[0].owner, nullptr) << boxes.Describe();
    EXPECT_TRUE(seen[0].dismissed);
}

// A box nobody waits for fails the test by name at once, and is never shown.
TEST(BoxWatcherTest, ABoxNobodyExpectsFailsTheTestByItsCaptionAndText)
{
    // Starts at 0, MessageBoxA's failure value, so the IDOK checked below must have come from the
    // call.
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = MessageBoxA(nullptr, "Niemand wartet", "Unerwartet", MB_ICONERROR),
                            "a message box nobody expected: caption \"Unerwartet\", text \"Niemand wartet\", flags 0x10");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(VisibleBoxCount(GetCurrentThreadId()), 0u);
}

TEST(BoxWatcherTest, PressesOkWithRealInput)
{
    BoxWatchOptions options;
    // Without it both ids would be 0 and the watcher would take boxes of every thread in this
    // process.
    options.threadId = GetCurrentThreadId();
    options.press = BoxPress::RealInput;
    BoxWatcher boxes(options);
    EXPECT_EQ(MessageBoxA(nullptr, "Mit der Maus", "Kasten", MB_ICONINFORMATION), IDOK);
    const auto& seen = boxes.Stop();
    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_TRUE(seen[0].dismissed) << boxes.Describe();
}

}  // namespace
