// The runtime set up as the program's start-up does it (RuntimeStartup, for
// this program's own module), and torn down in its shutdown order
// (RuntimeShutdown, then the main heap), for test and benchmark programs.
// Each set-up starts from a clean work area, so that tests do not depend on
// the one before.
#pragma once

void RuntimeStartUp();
void RuntimeTearDown();
