// Bad input over the five loaders with the report flag 0: no box may come.
// And names longer than the system can look up.
#include <string>

#include "tests/reslib/reslib_fixtures.h"
#include "tests/robustness/bad_input.h"
#include "tests/robustness/run_counts.h"
#include "tests/support/import_slots.h"

using namespace vantrel;

namespace {

TEST_F(BadInputTest, FiveLoadersSilent)
{
    RunCalls(RunCount("BAD_INPUT_CALLS", 12000, 1000000), Reporting::Never, "bad input, report flag 0");
}

int MenuLoads;
decltype(&LoadMenuA) RealLoadMenu;

HMENU WINAPI CountingLoadMenu(HINSTANCE instance, LPCSTR name)
{
    ++MenuLoads;
    return RealLoadMenu(instance, name);
}

using LongNameTest = RuntimeFixture;

// The system makes a counted string of a name, which holds 32,766
// characters; LoadMenuA under Wine takes a longer name for no name at all
// and loads resource 0, which the fixture file has.
TEST_F(LongNameTest, NamesLongerThanTheSystemCanLookUpNameNoResource)
{
    ImportHook<decltype(&LoadMenuA)> hook(ImportSlot_LoadMenuA, CountingLoadMenu);
    RealLoadMenu = hook.Original();
    const std::string file = FixturePath("fixture_a.dll");
    HMENU zero = LoadMenuResource(0, "", 0, file.c_str());
    ASSERT_NE(zero, nullptr) << "the fixture file has menu 0";
    DestroyMenu(zero);

    for (size_t length : {32767u, 40000u, 65535u, 65536u, 100000u}) {
        const std::string name(length, 'x');
        MenuLoads = 0;
        EXPECT_EQ(LoadMenuResource(-1, name.c_str(), 0), nullptr) << length;
        EXPECT_EQ(MenuLoads, 0) << length << " characters were handed to Windows";
        EXPECT_EQ(LoadMenuResource(-1, name.c_str(), 0, file.c_str()), nullptr) << length;
        EXPECT_EQ(LoadIconResource(-1, name.c_str(), 0, file.c_str()), nullptr) << length;
        EXPECT_EQ(LoadBitmapResource(-1, name.c_str(), 0, file.c_str()), nullptr) << length;
        EXPECT_EQ(LoadCursorResource(-1, name.c_str(), 0, file.c_str()), nullptr) << length;
    }
    // The longest name the system can take is still looked up (the own
    // module goes through LoadMenuA; a named file is read by the library).
    MenuLoads = 0;
    EXPECT_EQ(LoadMenuResource(-1, std::string(32766, 'x').c_str(), 0), nullptr);
    EXPECT_EQ(MenuLoads, 1);
}

}  // namespace
