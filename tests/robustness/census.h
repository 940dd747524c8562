// The census lives in tests/support (census.h); this name stays for the
// files that still include it here.
#pragma once

#include "tests/support/census.h"
