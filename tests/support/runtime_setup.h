// The runtime set up and ended around a test or benchmark as the program
// does it. StartRuntimeAfresh forgets what an earlier run left (the main
// heap's handle, the work area), takes this program's own module as the
// instance and runs RuntimeStartup; EndRuntimeAndMainHeap runs
// RuntimeShutdown and then destroys the main heap, as the program's end
// does, so that the next start begins from nothing.
#pragma once

void StartRuntimeAfresh();
void EndRuntimeAndMainHeap();
