// How many rounds a robustness test runs: a bounded count under ctest, the
// long count of a soak run (tools/soak sets VANTREL_SOAK=full), or a count
// named in the environment (VANTREL_<NAME>=n), which wins over both.
#pragma once

#include <stdint.h>

#include <string>

int64_t RunCount(const char* name, int64_t bounded, int64_t soak);
// The seed of the bad-input runs: VANTREL_SEED, or the fixed default.
uint32_t RunSeed(uint32_t fallback);
bool IsSoakRun();

// One line of figures on stdout, "[figures] <name>: <text>", which tools/soak
// collects for the robustness page.
void ReportFigures(const std::string& name, const std::string& text);
