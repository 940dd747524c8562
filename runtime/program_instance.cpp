#include "runtime/program_instance.h"

HINSTANCE ProgramInstance;
