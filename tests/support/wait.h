// Bounded waits that keep the calling thread's messages flowing.
#pragma once

#include <windows.h>

// Dispatches every message that is queued for this thread.
void PumpMessages();

// Pumps messages until `ready()` holds or `timeoutMs` passed; true when ready.
template <typename Ready>
bool WaitUntil(Ready ready, DWORD timeoutMs = 5000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (ready()) return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed < 10 ? timeoutMs - elapsed : 10,
                                  QS_ALLINPUT);
    }
}
