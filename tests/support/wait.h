// Bounded waits that keep the calling thread's messages flowing.
#pragma once

#include <windows.h>

// Dispatches every message that is queued for this thread.
void PumpMessages();

// Pumps messages until `ready()` holds or `timeoutMs` passed; true when
// ready. Between two looks it waits at most `stepMs` for a message.
template <typename Ready>
bool WaitUntil(Ready ready, DWORD timeoutMs = 5000, DWORD stepMs = 10)
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (ready()) return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed < stepMs ? timeoutMs - elapsed : stepMs,
                                  QS_ALLINPUT);
    }
}
