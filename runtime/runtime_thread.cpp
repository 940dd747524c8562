#include "runtime/runtime_thread.h"

namespace vantrel {

DWORD RuntimeThreadId;

}  // namespace vantrel
