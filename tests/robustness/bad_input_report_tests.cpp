// Bad input over the five loaders with the report flag often set: every
// failure shows its box, which a watcher reads and dismisses. The report
// of a name too long for a box, and the flags and owner of the library's boxes.
#include <string>
#include <vector>

#include "tests/robustness/bad_input.h"
#include "reslib/loader_reports.h"
#include "runtime/work_area.h"
#include "tests/support/handles.h"
#include "tests/support/input.h"
#include "tests/robustness/run_counts.h"

using namespace vantrel;

namespace {

TEST_F(BadInputTest, FiveLoadersReporting)
{
    RunCalls(RunCount("BAD_INPUT_REPORT_CALLS", 500, 20000), Reporting::Sometimes, "bad input, report flag set");
}

using LongReportTest = RuntimeFixture;

// MessageBoxA makes a counted string of its text, which holds 32,766
// characters: with a longer text Wine shows an empty box, and may crash
// when the box is closed. A long name is cut and broken into lines so that
// the report fits, and fits the screen.
TEST_F(LongReportTest, ReportOfALongNameStaysOneABoxCanShow)
{
    const std::string prefix = "Das angegeben Icon >>";
    const std::string suffix = MISSING_RESOURCE_SUFFIX;
    BoxWatcher boxes;

    const size_t lengths[] = {1000, BOX_TEXT_LIMIT - prefix.size() - suffix.size(), 32767, 40000, 100000};
    std::string name;
    for (size_t length : lengths) {
        name.assign(length, 'n');
        for (size_t i = 7; i < length; i += 61) name[i] = ' ';
        EXPECT_EQ(LoadIconResource(-1, name.c_str(), 1), nullptr) << length;
    }
    const auto& seen = boxes.Stop();
    ASSERT_EQ(seen.size(), std::size(lengths)) << boxes.Describe();
    for (size_t i = 0; i < seen.size(); ++i) {
        const std::string& shown = seen[i].shownText;
        name.assign(lengths[i], 'n');
        for (size_t at = 7; at < lengths[i]; at += 61) name[at] = ' ';
        const std::string expected = prefix + AsAReportShowsAName(name) + suffix;
        EXPECT_EQ(shown.size(), expected.size()) << "name of " << lengths[i] << " characters";
        EXPECT_TRUE(shown == expected) << "name of " << lengths[i] << " characters: the box shows \""
                                       << shown.substr(0, 60) << "...\"";
        EXPECT_TRUE(seen[i].text == shown) << "the box was given other bytes than it shows";
    }
}

// The library's boxes: the reports with the error icon, the info box with
// the information icon, each owned by the thread's window in front.
using LibraryBoxTest = RuntimeFixture;

TEST_F(LibraryBoxTest, LibraryBoxesCarryTheirFlagsAndTheWindowInFront)
{
    struct Case {
        const char* what;
        void (*show)();
        const char* caption;
        UINT flags;
    };
    const Case cases[] = {
        {"missing resource", [] { LoadIconResource(99, "", 1); }, "Info", MB_ICONERROR},
        {"missing named resource", [] { LoadMenuResource(-1, "KEINS", 1); }, "Info", MB_ICONERROR},
        {"missing string", [] { LoadStringResource(WorkCursor, 99, 0, 1); }, "Info", MB_ICONERROR},
        {"file that does not load", [] { LoadBitmapResource(1, "", 1, "C:\\fehlt\\nichts.dll"); }, "Fehler",
         MB_ICONERROR},
        {"library info", [] { ShowLibraryInfo(); }, "Info", MB_ICONINFORMATION},
    };
    UniqueWindow front(CreateWindowExA(0, "STATIC", "Vorne", WS_POPUP | WS_VISIBLE, 10, 10, 200, 80, nullptr,
                                       nullptr, nullptr, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BringToForeground(front.get()));
        char* cursor = WorkCursor;
        BoxWatcher boxes;
        c.show();
        const auto& seen = boxes.Stop();
        WorkCursor = cursor;
        ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
        EXPECT_EQ(seen[0].caption, c.caption) << boxes.Describe();
        EXPECT_EQ(seen[0].flags, c.flags) << boxes.Describe();
        EXPECT_EQ(seen[0].owner, front.get()) << boxes.Describe();
    }
}

}  // namespace
