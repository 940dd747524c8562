// Long runs of windows, controls and the event wait: windows and controls
// of every kind made and destroyed over and over, under numbers and with
// ID_AUTO, and messages pumped through NextEvent. Afterwards the heaps hold
// the same busy blocks (the tables' blocks may have grown), every window
// and class the runtime made is gone, and no GDI or USER object is left.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "tests/support/census.h"
#include "tests/robustness/run_counts.h"
#include "tests/support/handles.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr DWORD DEMO_LIKE_FLAGS = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

// For a numbered object the create call returns the window handle itself; for ID_AUTO it returns
// the address of a ControlRecord, which holds the handle. The record is read here, so with ID_AUTO
// call this only while the control still lives. A failed creation gives null either way.
HWND WindowOf(ObjectId id, intptr_t created)
{
    if (id != ID_AUTO) return reinterpret_cast<HWND>(created);
    return created ? reinterpret_cast<ControlRecord*>(created)->window : nullptr;
}

// Numbered controls sit in records 0 to limit, the limit included, and ID_AUTO ones hang on
// dynamicList, so both places have to be looked at. The limit is read afresh because the table can
// grow during a cycle.
bool TableIsEmpty(const ControlTableType& table)
{
    for (int32_t id = 0; id <= table.limit; ++id)
        if (table.records[id].window) return false;
    return table.dynamicList.head == nullptr;
}

bool TableIsEmpty(const WindowTableType& table)
{
    for (int32_t id = 0; id <= table.limit; ++id)
        if (table.records[id].window) return false;
    return table.dynamicList.head == nullptr;
}

HBITMAP MakeBitmap()
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 24, 16);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// One bit per pixel makes 32 * 32 / 8 = 128 bytes for each mask. An AND mask of zeros with an XOR
// mask of ones gives a solid white square.
HICON MakeIcon()
{
    std::vector<BYTE> and_(32 * 32 / 8, 0x00);
    std::vector<BYTE> xor_(32 * 32 / 8, 0xFF);
    return CreateIcon(nullptr, 32, 32, 1, 1, and_.data(), xor_.data());
}

class WindowSoakTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        bitmap_.reset(MakeBitmap());
        icon_ = MakeIcon();
    }
    void TearDown() override
    {
        // icon_ is a bare handle, so it is destroyed by hand; no control may have done so before.
        DestroyIcon(icon_);
        RuntimeFixture::TearDown();
    }

    // One window with controls of every kind, numbered and ID_AUTO, some
    // numbers given twice, then torn down a different way each time.
    std::string Cycle(int64_t cycle)
    {
        static const ObjectId NUMBERS[] = {0, 1, 2, 45};
        // Odd cycles use ID_AUTO, even ones walk the numbers: cycles 0, 2, 4 and 6 ask for 0, 1, 2
        // and 45, and cycle 8 starts again with 0.
        const ObjectId asked = cycle % 2 ? ID_AUTO : NUMBERS[(cycle / 2) % 4];
        DWORD flags = DEMO_LIKE_FLAGS;
        // The divisors 3, 5 and 7 share no factor, so the flags meet in every combination over 105
        // cycles. Cycle 7 is invisible and centred on the screen; cycle 52 sets all three flags.
        if (cycle % 3 == 1) flags |= WINDOW_INVISIBLE;
        if (cycle % 5 == 2) flags |= WINDOW_CENTRE_SCREEN;
        if (cycle % 7 == 3) flags |= WINDOW_CENTRE_ACTIVE;
        const intptr_t created = CreateTopLevelWindow(asked, 40 + static_cast<int32_t>(cycle % 50), 30, 320, 240,
                                                      flags, "Dauerlauf");
        if (!created) return "the window was not created";
        // For an ID_AUTO window the returned value is itself the id, to be used for its class name
        // and for destroying it.
        const ObjectId id = asked == ID_AUTO ? created : asked;
        windowIds_.insert(id);
        if (!ClassRegistered(ClassNameFor(id))) return "the window has no class of its own";
        // The controls below go into the current window. The created value would not do as parent
        // here, since for ID_AUTO it is used as an id, not as a window handle.
        SetControlParent(CurrentWindowHandle());

        struct Made {
            ObjectId id;
            intptr_t created;
        };
        // Later steps pick controls by position: 2 is the automatic text, 3 frame 20, 7 image 40
        // and 10 the automatic image. A control added in between shifts these. Entries 0 and 8
        // have their numbers given away again, so their values are only tested for zero.
        std::vector<Made> made;
        auto keep = [&](ObjectId controlId, intptr_t result) { made.push_back({controlId, result}); };
        keep(10, CreateTextControl(10, 10, 10, 100, 20, " Text:", TEXT_BORDER));
        keep(10, CreateTextControl(10, 10, 10, 100, 20, " Text, neu", TEXT_BORDER | SS_CENTER));
        keep(ID_AUTO, CreateTextControl(ID_AUTO, 10, 30, 100, 20, "automatisch", 0));
        keep(20, CreateFrameControl(20, 10, 60, 120, 80, "Rahmen"));
        keep(ID_AUTO, CreateFrameControl(ID_AUTO, 140, 60, 120, 80, "Rahmen automatisch"));
        keep(30, CreateButtonControl(30, 200, 10, 70, 40, "Knopf\rzwei Zeilen", BS_MULTILINE));
        keep(ID_AUTO, CreateButtonControl(ID_AUTO, 200, 150, 70, 30, "Knopf", 0));
        keep(40, CreateImageControl(40, 20, 80, 40, 40, bitmap_.get(), WS_EX_CLIENTEDGE));
        keep(41, CreateImageControl(41, 70, 80, 40, 40, icon_, 0));
        keep(41, CreateImageControl(41, 70, 80, 40, 40, nullptr, WS_EX_CLIENTEDGE));
        keep(ID_AUTO, CreateImageControl(ID_AUTO, 150, 80, 40, 40, icon_, WS_EX_CLIENTEDGE));
        // A number beyond the table's first limit: the table grows once.
        keep(100, CreateTextControl(100, 10, 200, 100, 20, "hundert", 0));
        for (const Made& m : made)
            if (!m.created) return "a control was not created";
        SetControlText(10, "Neuer Text");
        SetControlText(made[2].created, "Neuer automatischer Text");
        // Control 40 was made with bitmap_ and is now sent an icon. The result, by the Win32
        // contract the image it had before, is dropped: the fixture owns bitmap_ and still needs
        // it.
        SendMessageA(WindowOf(40, made[7].created), STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon_));

        // Some controls go on their own, the rest with their window.
        if (cycle % 2 == 0) {
            // These go through plain DestroyWindow, not through a call of the runtime, yet their
            // records must be gone by the table check below. The handles of the automatic ones are
            // fetched from their records before the windows go.
            DestroyWindow(WindowOf(ID_AUTO, made[2].created));
            DestroyWindow(WindowOf(20, made[3].created));
            DestroyWindow(WindowOf(ID_AUTO, made[10].created));
        }
        PumpMessages();
        // Now and then a window of the same number replaces the last one.
        if (asked != ID_AUTO && cycle % 8 == 0) {
            // A cycle divisible by 8 has asked for number 0, so it is window 0 that gets replaced.
            // The controls still alive belong to the first window, and the single destroy call
            // below must leave neither window nor any control record behind.
            if (!CreateTopLevelWindow(asked, 60, 60, 200, 100, DEMO_LIKE_FLAGS | WINDOW_INVISIBLE, "Ersatz"))
                return "the replacing window was not created";
        }
        DestroyTopLevelWindow(id);
        PumpMessages();
        if (ClassRegistered(ClassNameFor(id))) return "the window's class outlived it";
        if (!TableIsEmpty(ControlTable)) return "a control record outlived its window";
        if (!TableIsEmpty(WindowTable)) return "a window record outlived its window";
        return "";
    }

    UniqueGdiObject bitmap_;
    HICON icon_ = nullptr;
    // A set, because the numbered ids come back every eight cycles. The test goes through it at
    // the end to see that no class has returned.
    std::set<ObjectId> windowIds_;
};

TEST_F(WindowSoakTest, WindowsAndControlsComeAndGoWithoutATrace)
{
    // Sixteen cycles take each window number twice and make control 100, so growth of the tables
    // falls before the first census and is not taken for a leak.
    for (int64_t warm = 0; warm < 16; ++warm) ASSERT_EQ(Cycle(warm), "") << "warm-up " << warm;
    const Census before = TakeCensus();
    const int64_t count = RunCount("WINDOW_CYCLES", 120, 10000);
    const DWORD started = GetTickCount();
    int64_t done = 0;
    for (; done < count; ++done) {
        const std::string broken = Cycle(done);
        if (!broken.empty()) {
            ADD_FAILURE() << "cycle " << done << ": " << broken;
            break;
        }
    }
    const DWORD elapsed = GetTickCount() - started;
    // Messages still queued are handled first, so that the second census sees a settled state.
    PumpMessages();
    const Census after = TakeCensus();
    EXPECT_EQ(CompareCensus(before, after), "") << "after " << done << " cycles";
    for (ObjectId id : windowIds_) EXPECT_FALSE(ClassRegistered(ClassNameFor(id))) << ClassNameFor(id);
    // The caller's images are the caller's: no control destroyed them.
    EXPECT_EQ(GetObjectType(bitmap_.get()), static_cast<DWORD>(OBJ_BITMAP));
    ICONINFO info{};
    // This succeeds only while the icon lives. It hands out bitmaps of its own that the caller
    // must delete; it runs after the second census, so they do not disturb the count.
    ASSERT_TRUE(GetIconInfo(icon_, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    ReportFigures("window and control cycles",
                  std::to_string(done) + " cycles (one window, 12 controls of 4 kinds each) in " +
                      std::to_string(elapsed) + " ms, " + std::to_string(windowIds_.size()) +
                      " window ids; before: " + DescribeCensus(before) + "; after: " + DescribeCensus(after));
}

// One message posted, then NextEvent until it has pumped it; what it
// returned for it, or a note when it never came.
struct Pumped {
    // Needed beside the result, because WM_NULL is 0 and a pumped WM_NULL rightly gives 0, the
    // same as the filler for a message that never came.
    bool came;
    int32_t result;
};

// Messages ahead of the wanted one are handled too and their results dropped. After 16 calls, or
// once the queue is empty, it gives up. A match needs both message and window; a message posted to
// the thread has a null window.
Pumped PumpUntil(HWND window, UINT message)
{
    // Each call is given a message first, so the wait never blocks.
    for (int extra = 0; extra < 16; ++extra) {
        MSG peeked;
        if (!PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE)) return {false, 0};
        const int32_t result = NextEvent();
        if (CurrentMessage.message == message && CurrentMessage.hwnd == window) return {true, result};
    }
    return {false, 0};
}

TEST_F(WindowSoakTest, MessagesThroughTheEventWaitLeaveNothingBehind)
{
    const intptr_t window = CreateTopLevelWindow(3, 50, 50, 320, 240, DEMO_LIKE_FLAGS | WINDOW_INVISIBLE, "Nachrichten");
    ASSERT_NE(window, 0);
    HWND hwnd = reinterpret_cast<HWND>(window);
    SetControlParent(hwnd);
    HWND button = reinterpret_cast<HWND>(CreateButtonControl(45, 10, 10, 70, 30, "Info", 0));
    ASSERT_NE(button, nullptr);
    // Clears what making the window and button queued or raised, so the first round starts from
    // nothing.
    PumpMessages();
    PendingEvent = 0;
    const DWORD thread = GetCurrentThreadId();

    struct Round {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool toThread;
        int32_t result;    // what NextEvent returns for it
        int32_t sourceId;  // checked after an event
        int32_t subKind;
    };
    // A message that raises no event comes back as its own number. WM_COMMAND counts as a menu
    // choice with lParam 0 and as a control's report with the button's handle there. Source and
    // sub-kind are compared for menu, control and notify-icon events only; in the other rows they
    // are filler.
    const Round rounds[] = {
        {WM_COMMAND, 102, 0, false, EVENT_MENU, 102, SUBKIND_NONE},
        {WM_COMMAND, MAKEWPARAM(45, BN_CLICKED), reinterpret_cast<LPARAM>(button), false, EVENT_CONTROL, 45, 0},
        {MSG_CONTROL_EVENT, 26, SUBKIND_RIGHT_DOUBLE_CLICK, false, EVENT_CONTROL, 26, SUBKIND_RIGHT_DOUBLE_CLICK},
        {WM_NULL, 0, 0, false, WM_NULL, 0, 0},
        {WM_APP + 1, 7, 8, true, WM_APP + 1, 0, 0},
        {MSG_NOTIFY_ICON, 9, WM_LBUTTONUP, false, static_cast<int32_t>(MSG_NOTIFY_ICON), 0, 0},
        {MSG_NOTIFY_ICON_REPOST, 9, WM_RBUTTONUP, false, EVENT_NOTIFY_ICON, 9, SUBKIND_RIGHT_CLICK},
        {WM_CLOSE, 0, 0, false, EVENT_CLOSE, 0, 0},
        {WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), false, WM_MOUSEMOVE, 0, 0},
        {WM_KEYDOWN, 'A', 1, false, WM_KEYDOWN, 0, 0},
    };
    auto runRound = [&](const Round& r) -> std::string {
        if (r.toThread) {
            PostThreadMessageA(thread, r.message, r.wParam, r.lParam);
        } else {
            PostMessageA(hwnd, r.message, r.wParam, r.lParam);
        }
        const Pumped pumped = PumpUntil(r.toThread ? nullptr : hwnd, r.message);
        if (!pumped.came) return "message " + std::to_string(r.message) + " was not pumped";
        if (pumped.result != r.result)
            return "message " + std::to_string(r.message) + " gave " + std::to_string(pumped.result);
        // Checked before anything else is pumped, since a further NextEvent may overwrite the
        // event's state.
        if (r.result == EVENT_MENU || r.result == EVENT_CONTROL || r.result == EVENT_NOTIFY_ICON) {
            if (ReportingControlId() != r.sourceId) return "source id " + std::to_string(ReportingControlId());
            if (EventState.subKind != r.subKind) return "sub-kind " + std::to_string(EventState.subKind);
        }
        // The notification is reposted; its copy raises the event.
        if (r.message == MSG_NOTIFY_ICON) {
            // The copy has to be taken out within this round: the next row waits for the same
            // message and would otherwise meet this left click instead of its own right click.
            const Pumped copy = PumpUntil(hwnd, MSG_NOTIFY_ICON_REPOST);
            if (!copy.came || copy.result != EVENT_NOTIFY_ICON) return "the reposted notification raised no event";
        }
        // A key goes through TranslateMessage, which posts its character.
        if (r.message == WM_KEYDOWN) {
            const Pumped character = PumpUntil(hwnd, WM_CHAR);
            if (!character.came || character.result != WM_CHAR) return "the key gave no character";
        }
        // Matters above all after WM_CLOSE, which must be reported as an event and leave the
        // window standing for the rounds to come.
        if (!IsWindow(hwnd)) return "the window went";
        return "";
    };

    for (const Round& r : rounds) ASSERT_EQ(runRound(r), "") << "warm-up";
    const Census before = TakeCensus();
    const int64_t count = RunCount("EVENT_MESSAGES", 20000, 1000000);
    const DWORD started = GetTickCount();
    int64_t messages = 0;
    int64_t round = 0;
    while (messages < count) {
        const Round& r = rounds[round++ % std::size(rounds)];
        const std::string broken = runRound(r);
        if (!broken.empty()) {
            ADD_FAILURE() << "after " << messages << " messages: " << broken;
            break;
        }
        // The two rows that bring a second message count double, so one pass over the ten rows
        // makes 12 messages. A count of 20000 is reached after 1666 passes (19992) and seven more
        // rows; the total can overshoot by one at most.
        messages += (r.message == MSG_NOTIFY_ICON || r.message == WM_KEYDOWN) ? 2 : 1;
    }
    const DWORD elapsed = GetTickCount() - started;
    MSG left;
    // Each round must have consumed all it caused. The text reads left only when the check fails,
    // which is when PeekMessageA has filled it.
    EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE)) << "message " << left.message << " left in the queue";
    const Census after = TakeCensus();
    EXPECT_EQ(CompareCensus(before, after), "") << "after " << messages << " messages";
    ReportFigures("messages through NextEvent", std::to_string(messages) + " messages in " + std::to_string(elapsed) +
                                                    " ms; before: " + DescribeCensus(before) +
                                                    "; after: " + DescribeCensus(after));
}

}  // namespace
