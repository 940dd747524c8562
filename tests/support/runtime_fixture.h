// A fixture that sets the runtime up as the program's start-up does, and
// tears it down in the program's shutdown order.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

// Sets up the heaps (start-up steps 1-4) and the parts that exist in this
// build, in start-up order; TearDown runs the matching shutdown steps.
void RuntimeStartUp();
void RuntimeTearDown();

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { RuntimeStartUp(); }
    void TearDown() override { RuntimeTearDown(); }
};

// Busy blocks of a heap (HeapWalk), for checks that nothing leaked.
size_t BusyBlockCount(HANDLE heap);
