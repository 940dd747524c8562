// The runtime set up as the program's start-up does it, and torn down in
// its shutdown order, for test and benchmark programs.
#pragma once

// Start-up steps 1 to 9 (for this program's own module); TearDown runs the
// runtime's shutdown steps 14 and 15.
void RuntimeStartUp();
void RuntimeTearDown();
