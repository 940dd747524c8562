// Driving the runtime's own event wait from tests: NextEvent is called only
// when it will not block, every result is kept with the message it pumped,
// and waits are bounded.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/message_log.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/window_facts.h"

struct EventRow {
    int32_t result;  // what NextEvent returned
    MSG message;     // the message it pumped (unchanged when it delivered a pending event)
    bool pending;    // delivered from PendingEvent, without fetching
    int32_t sourceId;
    int32_t subKind;
};

class EventPump {
public:
    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // One NextEvent when a message waits or an event is pending; false when
    // the call would have blocked.
    bool Step();

    // Steps until ready() holds after a step (or before any), or the bound
    // passes; true when ready.
    template <typename Ready>
    bool Until(Ready ready, DWORD timeoutMs = 5000)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            if (ready()) return true;
            while (Step())
                if (ready()) return true;
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }

    // Steps until NextEvent has pumped `message` (for a key message, with
    // that virtual key when `key` is given).
    bool UntilPumped(UINT message, WPARAM key = 0, DWORD timeoutMs = 5000);
    // Steps until NextEvent has returned `result`.
    bool UntilResult(int32_t result, DWORD timeoutMs = 5000);
    // Steps until nothing is left to pump.
    void Drain();

    // Real pointer input through this pump; each move waits until the
    // pointer stands at the target.
    bool MovePointer(int x, int y, DWORD timeoutMs = 3000);
    bool Click(int x, int y, int button = VK_LBUTTON);
    bool DoubleClick(int x, int y, int button = VK_LBUTTON);
    // A key press (with Shift held around it), pumped until its last key is
    // up and then until nothing is left.
    bool Press(WORD key, bool shift = false);

    const std::vector<EventRow>& Rows() const { return rows_; }
    // What was pumped and what each step returned, as rows to compare
    // with a sequence (POSTED, or PENDING for a pending event), only the
    // messages in `keep` (all when empty).
    MessageLog Sequence(std::vector<UINT> keep = {}) const;
    // The same, only the rows whose step returned one of `results`.
    MessageLog Returning(std::vector<int32_t> results) const;
    bool Returned(int32_t result) const;
    void Clear() { rows_.clear(); }
    // The rows, one a line, for failure messages.
    std::string Describe() const;

private:
    // Under Wine the X server reports every pointer warp and every window
    // change under the pointer back, and the X driver feeds each report to
    // the system as a pointer move, late and so often with a stale position
    // (a window sized after the move jumps back). The user's moves here all
    // come from SendInput (flagged injected) or SetCursorPos (which calls no
    // hook), so a low-level hook drops the other moves while a pump exists.
    static LRESULT CALLBACK DropEchoedMoves(int code, WPARAM wParam, LPARAM lParam);
    HHOOK echoFilter_ = nullptr;
    std::vector<EventRow> rows_;
};

// A child control as a user sees it (plain system classes).
HWND CreateChild(HWND parent, const char* className, int id, DWORD style, int x, int y, int width,
                 int height, const char* text = "");
