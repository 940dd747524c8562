#include "app/demo_state.h"

DemoRecord DemoState;
