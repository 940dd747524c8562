// The modal message box: which windows of the thread it disables and gives
// back, the owner it chooses, nested boxes and boxes of two threads.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "runtime/message_box_modal.h"
#include "tests/support/box_helper.h"
#include "tests/support/box_watcher.h"
#include "tests/support/handles.h"
#include "tests/support/input.h"
#include "tests/support/message_log.h"
#include "tests/support/processes.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"

using namespace vantrel;

namespace {

constexpr char WINDOW_CLASS[] = "VantrelBoxTestWindow";
constexpr UINT MSG_NESTED_BOX = WM_APP + 7;
// The limit in milliseconds for a single wait. Waits that span the whole life of a box use twice
// this, 10000 ms.
constexpr DWORD BOUND_MS = 5000;

// A copy of what one record says, so that a list taken while a box is up can still be compared
// after the call has removed its records.
struct ListEntry {
    DWORD threadId;
    HWND window;
    bool operator==(const ListEntry& other) const { return threadId == other.threadId && window == other.window; }
};

// Walks the runtime's list from its head and copies each record out. The result keeps the list's
// order, and the two-thread test relies on that: it expects the later record first.
std::vector<ListEntry> DisabledList()
{
    std::vector<ListEntry> entries;
    for (ListNode* node = DisabledWindowList.head; node; node = node->next) {
        auto* record = static_cast<DisabledWindow*>(PayloadOfNode(node));
        entries.push_back({record->threadId, record->window});
    }
    return entries;
}

std::string Describe(const std::vector<ListEntry>& entries)
{
    std::string out = "[";
    for (const ListEntry& e : entries) {
        // The longest item fits: 9 characters up to the thread id, 10 digits, 2 for the comma and
        // space, 16 hex digits for a 64-bit handle, the brace and the NUL make 39 of 48 bytes.
        char item[48];
        wsprintfA(item, " {thread %lu, %p}", e.threadId, static_cast<void*>(e.window));
        out += item;
    }
    return out + " ]";
}

// What the nested call saw once it had ended, with the first box still up.
struct NestedState {
    // Set last in the window procedure, so a true value means that the other fields are filled. It
    // tells a nested call that saw an empty list from one that never happened.
    bool ran = false;
    int result = 0;
    std::vector<ListEntry> listAfter;
    bool otherEnabledAfter = false;
};
// Global because the window procedure cannot reach a test's locals. SetUp resets it before each
// test of the fixture.
NestedState Nested;
// Borrowed from the nested test, which keeps the window alive and sets this before it posts
// MSG_NESTED_BOX.
HWND NestedOther;

// Gives the nested test a place to call MessageBoxModal from inside a running box. The first box's
// message loop dispatches the posted message to this procedure, so the second call runs on the
// same thread, on top of the first.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_NESTED_BOX) {
        // Returns only when the second box has ended. The lines after it therefore see what the
        // nested call left behind, before control goes back to the first box's loop.
        Nested.result = MessageBoxModal("Zweite", "Zweiter Kasten", MB_ICONERROR);
        Nested.listAfter = DisabledList();
        Nested.otherEnabledAfter = IsWindowEnabled(NestedOther) != 0;
        Nested.ran = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs before each test of the fixture. From the second time on, RegisterClassA fails because the
// class exists already, and the first registration, with the same procedure and module, goes on
// serving.
void RegisterTestClass()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&windowClass);
}

enum class Show { Hidden, Active, Inactive };

// The window is created without WS_VISIBLE, so Show::Hidden needs no branch of its own. The tests
// place windows 220 apart at a width of 200, so a window at 20 ends at 220 and the next starts at
// 240.
UniqueWindow MakeWindow(const char* title, int x, Show show)
{
    HWND window = CreateWindowExA(0, WINDOW_CLASS, title, WS_OVERLAPPEDWINDOW, x, 50, 200, 120, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (show == Show::Active) ShowWindow(window, SW_SHOW);
    // Shows the window without taking activation from the window a test made active before it.
    if (show == Show::Inactive) ShowWindow(window, SW_SHOWNOACTIVATE);
    // Handles the messages that creating and showing have queued, so that they do not first turn
    // up inside the box's message loop.
    PumpMessages();
    return UniqueWindow(window);
}

// Gives one state per window, in the order of the input, so the expected vectors read in the order
// of the watched windows. Being hidden does not count as being disabled.
std::vector<bool> EnabledStates(const std::vector<HWND>& windows)
{
    std::vector<bool> states;
    for (HWND window : windows) states.push_back(IsWindowEnabled(window) != 0);
    return states;
}

class MessageBoxModalTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        RegisterTestClass();
        // Clears what an earlier nested test stored, so that its results cannot satisfy a later
        // one.
        Nested = NestedState{};
    }
};

// Four windows stand for the four cases: the owner, a window the call must disable, one disabled
// by somebody else, and a hidden one. The state is read while the box is up and again after the
// call.
TEST_F(MessageBoxModalTest, DisablesTheThreadsOtherVisibleEnabledWindowsWhileTheBoxIsUp)
{
    UniqueWindow owner = MakeWindow("Vordergrund", 20, Show::Active);
    UniqueWindow other = MakeWindow("Anderes", 240, Show::Inactive);
    UniqueWindow disabledBefore = MakeWindow("Gesperrt", 460, Show::Inactive);
    UniqueWindow hidden = MakeWindow("Versteckt", 680, Show::Hidden);
    EnableWindow(disabledBefore.get(), FALSE);
    // The call takes its owner from the foreground window, so the expected owner holds only if
    // this has succeeded.
    ASSERT_TRUE(BringToForeground(owner.get())) << "foreground " << GetForegroundWindow();

    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    options.watchedWindows = {owner.get(), other.get(), disabledBefore.get(), hidden.get()};
    std::vector<ListEntry> listDuringBox;
    // The records exist only during the call, so the list has to be copied while the box is up.
    // Reading it afterwards would show an empty list in any case.
    options.onBox = [&](const BoxRecord&) { listDuringBox = DisabledList(); };
    // The watcher must stand before the call, because MessageBoxModal does not return until its
    // box is answered.
    BoxWatcher boxes(options);

    const int result = MessageBoxModal("Titel", "Text", MB_ICONERROR);
    const auto& seen = boxes.Stop();

    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_EQ(seen[0].owner, owner.get()) << boxes.Describe();
    // The owner is disabled by the box itself, the other window by the call;
    // the one disabled before and the hidden one are left as they were.
    EXPECT_EQ(seen[0].enabled, (std::vector<bool>{false, false, false, true})) << boxes.Describe();
    // One record for four windows. The owner is missing because the box handles it, and the window
    // disabled beforehand is missing because a record for it would make the call enable it at the
    // end.
    EXPECT_EQ(listDuringBox, (std::vector<ListEntry>{{GetCurrentThreadId(), other.get()}}))
        << Describe(listDuringBox);
    // The third window stays disabled: the call gives back what it disabled itself and does not
    // simply enable whatever it finds.
    EXPECT_EQ(EnabledStates(options.watchedWindows), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(DisabledWindowList.head, nullptr);
}

TEST_F(MessageBoxModalTest, WithNoOtherWindowNothingIsDisabled)
{
    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    // Starts as false, so the test also fails if the callback never runs.
    bool listEmpty = false;
    options.onBox = [&](const BoxRecord&) { listEmpty = DisabledWindowList.head == nullptr; };
    BoxWatcher boxes(options);

    EXPECT_EQ(MessageBoxModal("Titel", "Text", MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(boxes.Stop().size(), 1u) << boxes.Describe();
    EXPECT_TRUE(listEmpty);
    EXPECT_EQ(DisabledWindowList.head, nullptr);
}

TEST_F(MessageBoxModalTest, ForegroundWindowOfAnotherProcessGivesNoOwner)
{
    UniqueWindow own = MakeWindow("Eigenes", 20, Show::Inactive);
    BoxHelperProcess helper;
    ASSERT_NE(helper.Window(), nullptr) << "box_helper.exe did not open its window";
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == helper.Window(); }, BOUND_MS))
        << "foreground " << GetForegroundWindow() << ", helper " << helper.Window();

    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    options.watchedWindows = {own.get(), helper.Window()};
    BoxWatcher boxes(options);
    MessageBoxModal("Titel", "Text", MB_ICONERROR);
    const auto& seen = boxes.Stop();

    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_EQ(seen[0].owner, nullptr) << boxes.Describe();
    EXPECT_EQ(seen[0].enabled, (std::vector<bool>{false, true})) << boxes.Describe();
    EXPECT_TRUE(IsWindowEnabled(own.get()));
    EXPECT_EQ(DisabledWindowList.head, nullptr);
}

TEST_F(MessageBoxModalTest, NoForegroundWindowGivesNoOwner)
{
    UniqueWindow own = MakeWindow("Eigenes", 20, Show::Active);
    // Takes the active state from this thread's window. With the thread in the foreground, that
    // leaves the system without a foreground window, which the wait below confirms before the call
    // is made.
    SetActiveWindow(nullptr);
    ASSERT_TRUE(WaitUntil([] { return GetForegroundWindow() == nullptr; }, BOUND_MS))
        << "foreground " << GetForegroundWindow();

    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    options.watchedWindows = {own.get()};
    BoxWatcher boxes(options);
    MessageBoxModal("Titel", "Text", MB_ICONERROR);
    const auto& seen = boxes.Stop();

    ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
    EXPECT_EQ(seen[0].owner, nullptr) << boxes.Describe();
    // With no owner for the box to disable, it is the call that must disable this window, even
    // though it was the active one a moment before.
    EXPECT_EQ(seen[0].enabled, std::vector<bool>{false}) << boxes.Describe();
    EXPECT_TRUE(IsWindowEnabled(own.get()));
}

// A box shown from a window procedure while another box is up: it skips the
// windows the first call disabled, and on its end gives every window of
// the thread back, the first call's included.
TEST_F(MessageBoxModalTest, NestedCallReenablesTheFirstCallsWindowsWhenItEnds)
{
    UniqueWindow owner = MakeWindow("Vordergrund", 20, Show::Active);
    UniqueWindow other = MakeWindow("Anderes", 240, Show::Inactive);
    UniqueWindow trigger = MakeWindow("Ausloeser", 460, Show::Hidden);
    NestedOther = other.get();
    ASSERT_TRUE(BringToForeground(owner.get()));

    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    options.watchedWindows = {owner.get(), other.get()};
    std::vector<ListEntry> listDuringSecond;
    const DWORD thread = GetCurrentThreadId();
    options.onBox = [&](const BoxRecord& box) {
        if (box.caption == "Erste") {
            // The box's own message loop runs the nested call.
            PostMessageA(trigger.get(), MSG_NESTED_BOX, 0, 0);
            WaitUntil([&] { return VisibleBoxCount(thread) >= 2; }, BOUND_MS);
        } else {
            listDuringSecond = DisabledList();
        }
    };
    BoxWatcher boxes(options);
    MessageBoxModal("Erste", "Erster Kasten", MB_ICONERROR);
    const auto& seen = boxes.Stop();

    ASSERT_EQ(seen.size(), 2u) << boxes.Describe();
    EXPECT_EQ(seen[0].caption, "Erste");
    EXPECT_EQ(seen[1].caption, "Zweite");
    EXPECT_TRUE(seen[0].dismissed && seen[1].dismissed) << boxes.Describe();
    EXPECT_EQ(seen[1].enabled, (std::vector<bool>{false, false})) << boxes.Describe();
    // The second call found the other window disabled already and added no
    // record for it; the first call's record is the one it gave back.
    size_t otherRecords = 0;
    for (const ListEntry& e : listDuringSecond) otherRecords += e.window == other.get();
    EXPECT_EQ(otherRecords, 1u) << Describe(listDuringSecond);
    ASSERT_TRUE(Nested.ran);
    EXPECT_EQ(Nested.result, IDOK);
    EXPECT_TRUE(Nested.otherEnabledAfter) << "the first box was still up";
    EXPECT_TRUE(Nested.listAfter.empty()) << Describe(Nested.listAfter);
    EXPECT_EQ(EnabledStates(options.watchedWindows), (std::vector<bool>{true, true}));
    EXPECT_EQ(DisabledWindowList.head, nullptr);
}

// Each record carries the thread that disabled the window: a box of a
// second thread gives back only that thread's windows.
TEST_F(MessageBoxModalTest, ACallGivesBackOnlyTheWindowsItsOwnThreadDisabled)
{
    UniqueWindow owner = MakeWindow("Vordergrund", 20, Show::Active);
    UniqueWindow mainOther = MakeWindow("Anderes", 240, Show::Inactive);
    ASSERT_TRUE(BringToForeground(owner.get()));
    const DWORD mainThread = GetCurrentThreadId();

    // All four events are manual-reset and start unset. Once set they stay set, so a thread that
    // comes late to its wait still passes. The order is ready, go, done, quit.
    UniqueKernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle quit(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HWND secondWindow = nullptr;
    DWORD secondThread = 0;
    std::vector<ListEntry> listAfterSecondCall;
    // This start value and the next are the opposite of what the test expects, so a step that was
    // skipped cannot pass as a success.
    bool mainOtherEnabledAfterSecondCall = true;
    bool secondWindowEnabledAfterSecondCall = false;

    // Handles messages until the event is set. A result of WAIT_OBJECT_0 + 1 means that messages
    // have arrived; the event itself, a timeout or an error ends the loop. A plain wait would
    // leave the second thread's window deaf to messages sent from other threads.
    auto pumpUntil = [](HANDLE event) {
        while (MsgWaitForMultipleObjects(1, &event, FALSE, BOUND_MS * 2, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
            PumpMessages();
    };
    std::thread second([&] {
        secondThread = GetCurrentThreadId();
        // Created on this thread because a window belongs to the thread that creates it, and the
        // call is to find it among this thread's windows.
        HWND window = CreateWindowExA(0, WINDOW_CLASS, "Zweiter Faden", WS_OVERLAPPEDWINDOW, 460, 50, 200, 120,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        secondWindow = window;
        // Set after both the thread id and the window are stored. The main thread reads them only
        // after its wait on this event.
        SetEvent(ready.get());
        pumpUntil(go.get());
        MessageBoxModal("Faden", "Kasten des zweiten Fadens", MB_ICONERROR);
        // Taken before done is set, while the main box's callback is still waiting. The main call
        // therefore cannot have given its own window back yet.
        listAfterSecondCall = DisabledList();
        mainOtherEnabledAfterSecondCall = IsWindowEnabled(mainOther.get()) != 0;
        secondWindowEnabledAfterSecondCall = IsWindowEnabled(window) != 0;
        SetEvent(done.get());
        // Keeps the window alive until the main thread has stopped both watchers. It is destroyed
        // below on this thread, since only the creating thread can do that.
        pumpUntil(quit.get());
        DestroyWindow(window);
    });
    ASSERT_EQ(WaitForSingleObject(ready.get(), BOUND_MS), WAIT_OBJECT_0);

    std::vector<ListEntry> listDuringSecondBox;
    BoxWatchOptions secondOptions;
    secondOptions.threadId = secondThread;
    secondOptions.onBox = [&](const BoxRecord&) { listDuringSecondBox = DisabledList(); };
    BoxWatcher secondBoxes(secondOptions);

    BoxWatchOptions mainOptions;
    mainOptions.threadId = mainThread;
    bool secondCallEnded = false;
    // Runs the whole second call inside the life of the main box: it releases the second thread
    // and returns once that thread has taken its readings, or after 10 seconds.
    mainOptions.onBox = [&](const BoxRecord&) {
        SetEvent(go.get());
        secondCallEnded = WaitForSingleObject(done.get(), BOUND_MS * 2) == WAIT_OBJECT_0;
    };
    BoxWatcher mainBoxes(mainOptions);

    MessageBoxModal("Haupt", "Kasten des Hauptfadens", MB_ICONERROR);
    mainBoxes.Stop();
    secondBoxes.Stop();
    SetEvent(quit.get());
    // Must follow quit, which the thread waits for. After the join the thread has finished with
    // the variables it shares with the checks below.
    second.join();

    ASSERT_TRUE(secondCallEnded);
    EXPECT_EQ(mainBoxes.Count(), 1u) << mainBoxes.Describe();
    EXPECT_EQ(secondBoxes.Count(), 1u) << secondBoxes.Describe();
    const ListEntry mainRecord{mainThread, mainOther.get()};
    const ListEntry secondRecord{secondThread, secondWindow};
    // The second call's record stands before the main thread's, so a newer record goes in at the
    // head of the list.
    EXPECT_EQ(listDuringSecondBox, (std::vector<ListEntry>{secondRecord, mainRecord}))
        << Describe(listDuringSecondBox);
    EXPECT_EQ(listAfterSecondCall, std::vector<ListEntry>{mainRecord}) << Describe(listAfterSecondCall);
    // The second call has ended, yet the main thread's window is still disabled, because its
    // record carries the other thread's id.
    EXPECT_FALSE(mainOtherEnabledAfterSecondCall);
    EXPECT_TRUE(secondWindowEnabledAfterSecondCall);
    EXPECT_TRUE(IsWindowEnabled(mainOther.get()));
    EXPECT_EQ(DisabledWindowList.head, nullptr);
}

// Three windows besides the owner: the call disables them in the order it
// finds them and gives them back in the reverse order, around the box's
// own disabling of its owner.
TEST_F(MessageBoxModalTest, WindowsComeBackInTheReverseOrderOfTheirDisabling)
{
    UniqueWindow owner = MakeWindow("Vordergrund", 20, Show::Active);
    UniqueWindow first = MakeWindow("Erstes", 240, Show::Inactive);
    UniqueWindow second = MakeWindow("Zweites", 460, Show::Inactive);
    UniqueWindow third = MakeWindow("Drittes", 680, Show::Inactive);
    ASSERT_TRUE(BringToForeground(owner.get()));
    const std::vector<HWND> ours = {owner.get(), first.get(), second.get(), third.get()};

    BoxWatcher boxes;
    MessageRecorder recorder(nullptr, SENT);
    // EnableWindow sends WM_ENABLE when a window's state changes, with wParam telling enabled from
    // disabled. The log thus gives the order of the changes, which reading the final states could
    // not.
    recorder.log.KeepOnly({WM_ENABLE});
    MessageBoxModal("Titel", "Text", MB_ICONERROR);
    ASSERT_EQ(boxes.Stop().size(), 1u) << boxes.Describe();

    const WPARAM off = FALSE;
    const WPARAM on = TRUE;
    // Drops windows the test did not make, since others may receive WM_ENABLE too. The order of
    // those kept is unchanged.
    auto onlyOurs = [&](std::vector<HWND> windows) {
        std::vector<HWND> kept;
        for (HWND window : windows)
            if (std::find(ours.begin(), ours.end(), window) != ours.end()) kept.push_back(window);
        return kept;
    };
    const std::vector<HWND> disabled = onlyOurs(recorder.log.WindowsOf(WM_ENABLE, &off));
    const std::vector<HWND> enabled = onlyOurs(recorder.log.WindowsOf(WM_ENABLE, &on));
    ASSERT_EQ(disabled.size(), 4u) << recorder.log.Describe();
    EXPECT_EQ(disabled.back(), owner.get()) << "the box disables its owner last" << recorder.log.Describe();
    // The order in which the three windows are found is left open; only the mirror image is
    // required. If they are disabled as A, B, C, owner, they must come back as owner, C, B, A.
    EXPECT_EQ(enabled, std::vector<HWND>(disabled.rbegin(), disabled.rend())) << recorder.log.Describe();
    EXPECT_EQ(EnabledStates(ours), (std::vector<bool>{true, true, true, true}));
}

// The box is shown with the flags given, owned by the foreground window of
// this thread.
TEST_F(MessageBoxModalTest, ShowsTheBoxWithItsFlagsOwnedByTheForegroundWindow)
{
    UniqueWindow owner = MakeWindow("Vordergrund", 20, Show::Active);
    ASSERT_TRUE(BringToForeground(owner.get()));
    // The MB_ constants are of type long. Writing each as UINT gives the list one element type,
    // the one the call and the record use.
    for (UINT flags : {UINT{MB_ICONERROR}, UINT{MB_ICONINFORMATION}, UINT{MB_ICONWARNING | MB_DEFBUTTON2}, UINT{MB_OK}}) {
        BoxWatcher boxes;
        MessageBoxModal("Titel", "Text", flags);
        const auto& seen = boxes.Stop();
        ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
        EXPECT_TRUE(seen[0].called) << boxes.Describe();
        EXPECT_EQ(seen[0].flags, flags) << boxes.Describe();
        EXPECT_EQ(seen[0].owner, owner.get()) << boxes.Describe();
        EXPECT_EQ(seen[0].caption, "Titel");
        EXPECT_EQ(seen[0].text, "Text");
        // The box had the activation while it was up. The next round expects the same owner, so
        // the foreground is made certain again first.
        ASSERT_TRUE(BringToForeground(owner.get()));
    }
}

}  // namespace
