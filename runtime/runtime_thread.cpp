#include "runtime/runtime_thread.h"

namespace vantrel {

DWORD RuntimeThreadId;
SetUpPair RuntimeSetUpBy;

StartUpFinding FindStartUp(SetUpPair pair)
{
    if (RuntimeSetUpBy == SetUpPair::NONE) return StartUpFinding::FREE;
    if (GetCurrentThreadId() != RuntimeThreadId) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return StartUpFinding::HELD;
    }
    if (RuntimeSetUpBy != pair) {
        SetLastError(ERROR_ALREADY_INITIALIZED);
        return StartUpFinding::HELD;
    }
    SetLastError(0);
    return StartUpFinding::ALREADY_UP;
}

}  // namespace vantrel
