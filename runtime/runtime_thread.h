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

// The frame of both pairs' start-ups and shutdowns.
//
// A start-up of `pair` while the runtime is set up changes nothing and
// says so, as CreateMutexA says ERROR_ALREADY_EXISTS: 1 with
// ERROR_ALREADY_INITIALIZED when this pair set it up on this thread; 0 with
// ERROR_ALREADY_INITIALIZED for the other pair, or with
// ERROR_INVALID_THREAD_ID on another thread.
inline int32_t StartUpAgain(SetUpPair pair);
// The last step: with both heaps, the module table, the work area and
// the pair's own tables (`pairMade`), the runtime belongs to this thread
// and `pair` (1, last error 0). Otherwise nothing of it is left (0, last error
// ERROR_NOT_ENOUGH_MEMORY), and the pair undoes its library step. The
// steps between ask their heap only once both heaps exist.
int32_t StartUpEnd(SetUpPair pair, bool pairMade);
// The end of the runtime core: the node heap destroyed, the main heap too
// unless it is left to the caller, every pointer into either forgotten
// (the module table's block, the work area) and no pair set up, so that
// the next start-up begins afresh.
void RuntimeCoreEnd(bool leaveMainHeap);

// True when `pair` set the runtime up and this thread owns it: only then
// has its shutdown anything to end.
inline bool MayShutDown(SetUpPair pair)
{
    return RuntimeSetUpBy == pair && GetCurrentThreadId() == RuntimeThreadId;
}

inline int32_t StartUpAgain(SetUpPair pair)
{
    SetLastError(ERROR_ALREADY_INITIALIZED);
    if (GetCurrentThreadId() != RuntimeThreadId) SetLastError(ERROR_INVALID_THREAD_ID);
    return MayShutDown(pair);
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
