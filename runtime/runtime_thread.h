// The thread the runtime and the library belong to: the one that set them
// up. Start-up records it and shutdown forgets it; the library's loaders
// refuse every other thread, which may not call in.
#pragma once

#include <windows.h>

namespace vantrel {

// 0 (which no thread has) before start-up and after shutdown.
extern DWORD RuntimeThreadId;

// True on that thread; on any other false, with the last error
// ERROR_INVALID_THREAD_ID.
inline bool OnRuntimeThread()
{
    if (GetCurrentThreadId() == RuntimeThreadId) return true;
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
}

}  // namespace vantrel
