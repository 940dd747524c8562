// A fixture that sets the runtime up as the program's start-up does, and
// tears it down in the program's shutdown order.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/runtime_setup.h"

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { StartRuntimeAfresh(); }
    void TearDown() override { EndRuntimeAndMainHeap(); }
};
