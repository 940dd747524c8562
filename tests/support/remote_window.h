// Kept for the test programs not yet moved to the modules below.
#pragma once

#include "tests/support/box_watcher.h"
#include "tests/support/input.h"
#include "tests/support/window_facts.h"
