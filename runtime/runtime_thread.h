// The thread the runtime and the library belong to: the one that set them
// up. Start-up records it and shutdown forgets it; the library's loaders
// refuse every other thread, which may not call in.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// 0 (which no thread has) before start-up and after shutdown.
extern DWORD RuntimeThreadId;

// Which of the two set-up pairs set the runtime up: a start-up while one
// is up, and a shutdown of a pair that is not, change nothing.
enum class SetUpPair : int32_t { NONE, LIBRARY, RUNTIME };
extern SetUpPair RuntimeSetUpBy;

// What a start-up of `pair` finds: the runtime free to set up; set up by
// this pair on this thread already (nothing to do); or held by the other
// pair (last error ERROR_ALREADY_INITIALIZED) or by another thread
// (ERROR_INVALID_THREAD_ID), which a start-up must leave alone.
enum class StartUpFinding { FREE, ALREADY_UP, HELD };
StartUpFinding FindStartUp(SetUpPair pair);

// True when `pair` set the runtime up and this thread owns it: only then
// has its shutdown anything to end.
inline bool MayShutDown(SetUpPair pair)
{
    return RuntimeSetUpBy == pair && GetCurrentThreadId() == RuntimeThreadId;
}

// True on that thread; on any other false, with the last error
// ERROR_INVALID_THREAD_ID.
inline bool OnRuntimeThread()
{
    if (GetCurrentThreadId() == RuntimeThreadId) return true;
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
}

}  // namespace vantrel
