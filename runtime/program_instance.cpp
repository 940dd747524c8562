#include "vantrel/core.h"

namespace vantrel {

HINSTANCE ProgramInstance;

}  // namespace vantrel
