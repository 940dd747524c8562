/*
 * Settles from the environment how long a run is and which seed it uses, and prints figures. An
 * unset, empty or overlong variable counts as not given.
 */
#include "tests/robustness/run_counts.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool ReadVariable(const std::string& name, std::string* value)
{
    char buffer[64] = "";
    const DWORD length = GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
    // For a value that does not fit, the call returns the size needed, so 64 or more means the
    // buffer is unusable.
    if (length == 0 || length >= sizeof buffer) return false;
    *value = buffer;
    return true;
}

}  // namespace

bool IsSoakRun()
{
    std::string value;
    return ReadVariable("VANTREL_SOAK", &value) && value == "full";
}

int64_t RunCount(const char* name, int64_t bounded, int64_t soak)
{
    std::string value;
    if (ReadVariable(std::string("VANTREL_") + name, &value)) {
        char* end = nullptr;
        const long long count = std::strtoll(value.c_str(), &end, 10);
        // The whole text must be a number above 0: "500" is taken, "20x" and "-5" are not.
        if (end && *end == '\0' && count > 0) return count;
        std::fprintf(stderr, "VANTREL_%s=%s is not a positive count; using %lld\n", name, value.c_str(),
                     static_cast<long long>(bounded));
    }
    return IsSoakRun() ? soak : bounded;
}

uint32_t RunSeed(uint32_t fallback)
{
    std::string value;
    if (!ReadVariable("VANTREL_SEED", &value)) return fallback;
    // Base 0 also reads hexadecimal: "0x10" gives 16.
    return static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
}

void ReportFigures(const std::string& name, const std::string& text)
{
    std::printf("[figures] %s: %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
}
