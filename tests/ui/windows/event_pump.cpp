#include "tests/ui/windows/event_pump.h"

#include <algorithm>
#include <cstdio>

#include "vantrel/core.h"
#include "tests/support/input.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"

using namespace vantrel;

EventPump::EventPump()
{
    // Thread id 0 makes the hook see the input of the whole desktop. Windows calls a low-level
    // hook on the thread that installed it, through that thread's message retrieval, so this
    // thread has to keep pumping.
    echoFilter_ = SetWindowsHookExA(WH_MOUSE_LL, DropEchoedMoves, GetModuleHandleA(nullptr), 0);
}

EventPump::~EventPump()
{
    if (echoFilter_) UnhookWindowsHookEx(echoFilter_);
}

LRESULT CALLBACK EventPump::DropEchoedMoves(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* input = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    // lParam is read only after the code is known to be HC_ACTION. Returning 1 swallows the move,
    // while buttons, the wheel and injected moves go on to the next hook.
    if (code == HC_ACTION && wParam == WM_MOUSEMOVE && !(input->flags & LLMHF_INJECTED)) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool EventPump::Step()
{
    MSG peeked;
    // Read before NextEvent, which clears PendingEvent when it delivers it.
    const bool pending = PendingEvent != 0;
    // PM_NOREMOVE leaves the message in the queue for NextEvent to fetch.
    if (!pending && !PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE)) return false;
    const int32_t result = NextEvent();
    rows_.push_back({result, CurrentMessage, pending, EventState.sourceId, EventState.subKind});
    return true;
}

bool EventPump::UntilPumped(UINT message, WPARAM key, DWORD timeoutMs)
{
    // Only rows added from here on count, so an equal message pumped earlier does not end the
    // wait. The lambda keeps the index by reference and looks at each new row once.
    size_t seen = rows_.size();
    return Until(
        [&] {
            for (; seen < rows_.size(); ++seen) {
                const EventRow& row = rows_[seen];
                // A pending row still carries the message of an earlier step, which must not match
                // here.
                if (!row.pending && row.message.message == message && (key == 0 || row.message.wParam == key))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool EventPump::UntilResult(int32_t result, DWORD timeoutMs)
{
    size_t seen = rows_.size();
    return Until(
        [&] {
            for (; seen < rows_.size(); ++seen)
                if (rows_[seen].result == result) return true;
            return false;
        },
        timeoutMs);
}

void EventPump::Drain()
{
    while (Step()) {
    }
}

bool EventPump::MovePointer(int x, int y, DWORD timeoutMs)
{
    // A mouse move still queued from before is fetched first.
    Drain();
    MovePointerTo(x, y);
    const bool there = Until(
        [&] {
            POINT at{};
            GetCursorPos(&at);
            return at.x == x && at.y == y;
        },
        timeoutMs);
    Drain();  // the move itself
    return there;
}

bool EventPump::Press(WORD key, bool shift)
{
    PressKey(key, shift);
    if (!UntilPumped(WM_KEYUP, shift ? VK_SHIFT : key)) return false;
    // What handling the key queued (a pointer move, say) comes after the
    // key's release, which SendInput queued at once.
    Drain();
    return true;
}

bool EventPump::Click(int x, int y, int button)
{
    if (!MovePointer(x, y)) return false;
    // The button input is only queued here. True means the pointer arrived, and the caller still
    // has to pump the clicks.
    ButtonDown(button);
    ButtonUp(button);
    return true;
}

bool EventPump::DoubleClick(int x, int y, int button)
{
    if (!MovePointer(x, y)) return false;
    // Both clicks are sent without pumping in between, so the second can fall within the system's
    // double-click time.
    for (int i = 0; i < 2; ++i) {
        ButtonDown(button);
        ButtonUp(button);
    }
    return true;
}

bool EventPump::Returned(int32_t result) const
{
    for (const EventRow& row : rows_)
        if (row.result == result) return true;
    return false;
}

MessageLog EventPump::Sequence(std::vector<UINT> keep) const
{
    MessageLog log;
    log.KeepOnly(std::move(keep));
    for (const EventRow& row : rows_) {
        const MSG& m = row.message;
        if (row.pending) {
            // The message fields are zeroed because a pending event fetched no message and the row
            // holds an older one.
            log.Record({nullptr, 0, 0, 0, PENDING, row.result});
        } else {
            log.Record({m.hwnd, m.message, m.wParam, m.lParam, POSTED, row.result});
        }
    }
    return log;
}

MessageLog EventPump::Returning(std::vector<int32_t> results) const
{
    MessageLog log;
    const MessageLog all = Sequence();  // kept: a range-for over a temporary's member would dangle
    for (const RecordedMessage& row : all.Rows())
        if (std::find(results.begin(), results.end(), row.event) != results.end()) log.Record(row);
    return log;
}

std::string EventPump::Describe() const
{
    std::string text;
    for (const EventRow& row : rows_) {
        if (row.pending) {
            text += "\n  " + EventName(row.result) + " (pending)";
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, " wParam 0x%lx lParam 0x%lx, id %ld sub %ld",
                      static_cast<unsigned long>(row.message.wParam), static_cast<unsigned long>(row.message.lParam),
                      static_cast<long>(row.sourceId), static_cast<long>(row.subKind));
        text += "\n  " + EventName(row.result) + " from " + MessageName(row.message.message) + line;
    }
    return text.empty() ? "\n  (nothing pumped)" : text;
}

HWND CreateChild(HWND parent, const char* className, int id, DWORD style, int x, int y, int width,
                 int height, const char* text)
{
    // For a child window the menu parameter carries the control id.
    return CreateWindowExA(0, className, text, WS_CHILD | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance, nullptr);
}
