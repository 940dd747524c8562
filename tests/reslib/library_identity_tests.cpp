// The library's version texts, its info box and its error mode.
#include <algorithm>
#include <string>

#include "tests/reslib/reslib_test.h"

using namespace vantrel;

namespace {

using LibraryIdentityTest = ReslibTest;

TEST_F(LibraryIdentityTest, VersionTextsComeBackThroughTheWorkArea)
{
    StringVariable shortVersion = nullptr;
    StringVariable longVersion = nullptr;
    char* before = WorkCursor;
    char* result = LibraryVersionShort(WorkCursor);
    EXPECT_EQ(result, before);
    // The cursor moves by the four characters of "1.05".
    EXPECT_EQ(WorkCursor, before + 4);
    StringAssignFromWork(&shortVersion, result);
    // Assigns over a variable that already holds a text, so replacing a value is covered too.
    StringAssignFromWork(&shortVersion, LibraryVersionShort(WorkCursor));
    StringAssignFromWork(&longVersion, LibraryVersionLong(WorkCursor));
    // Each assignment must have given its text's room in the work area back; otherwise the cursor
    // would stand further on.
    EXPECT_EQ(WorkCursor, before);
    EXPECT_STREQ(shortVersion, "1.05");
    EXPECT_STREQ(longVersion, "Vantrel V1.05  17.11.2005");
    StringFree(shortVersion);
    StringFree(longVersion);
}

TEST_F(LibraryIdentityTest, InfoBoxShowsTheLongVersionAndOneCreditLine)
{
    EXPECT_EQ(ShowLibraryInfo(), 0);
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 1u) << DescribeBoxes();
    EXPECT_EQ(seen[0].caption, "Info");
    EXPECT_EQ(seen[0].icon, BoxIcon::Information) << DescribeBoxes();
    const std::string& text = seen[0].text;
    const std::string head = "Vantrel V1.05  17.11.2005\n";
    // Has to stop the test on failure: substr below throws when the text is shorter than head.
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << PrintableBytes(text);
    const std::string credit = text.substr(head.size());
    EXPECT_FALSE(credit.empty());
    EXPECT_EQ(std::count(credit.begin(), credit.end(), '\n'), 0) << PrintableBytes(credit);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0) << PrintableBytes(text);
}

TEST_F(LibraryIdentityTest, StartupSetsTheErrorModeAndShutdownClearsIt)
{
    // Starts with a flag that startup does not set, so the check below shows that the mode is
    // replaced and not added to.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(LibraryStartup(), 0);
    EXPECT_EQ(GetErrorMode(), UINT{SEM_FAILCRITICALERRORS});
    EXPECT_EQ(LibraryShutdown(), 0);
    EXPECT_EQ(GetErrorMode(), 0u);
    // Shutdown left the mode at 0; starting again restores the library's state for whatever runs
    // next in this process.
    LibraryStartup();
}

}  // namespace
