// Bad input over the five loaders with the report flag often set: every
// failure shows its box, which a watcher reads and dismisses. And the
// report of a name too long for a box.
#include <mutex>
#include <string>
#include <vector>

#include "tests/robustness/bad_input.h"
#include "tests/support/remote_window.h"
#include "tests/robustness/run_counts.h"

namespace {

TEST_F(BadInputTest, FiveLoadersReporting)
{
    RunCalls(RunCount("BAD_INPUT_REPORT_CALLS", 500, 20000), Reporting::Sometimes, "bad input, report flag set");
}

using LongReportTest = RuntimeFixture;

// MessageBoxA makes a counted string of its text, which holds 32,766
// characters: with a longer text Wine shows an empty box, and may crash
// when the box is closed. A long name is cut so that the report fits.
TEST_F(LongReportTest, ReportOfALongNameStaysOneABoxCanShow)
{
    constexpr size_t BOX_TEXT_LIMIT = 32766;
    const std::string prefix = "Das angegeben Icon >>";
    const std::string suffix = "<< existiert nicht!";
    std::mutex mutex;
    std::vector<std::string> texts;
    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    options.onBox = [&](const BoxRecord& box) {
        std::string text = WindowText(BoxTextControl(box.box));
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(std::move(text));
    };
    BoxWatcher boxes(options);

    const size_t lengths[] = {1000, BOX_TEXT_LIMIT - prefix.size() - suffix.size(), 32767, 40000, 100000};
    std::string name;
    for (size_t length : lengths) {
        name.assign(length, 'n');
        for (size_t i = 7; i < length; i += 61) name[i] = ' ';
        EXPECT_EQ(LoadIconResource(-1, name.c_str(), 1), nullptr) << length;
    }
    ASSERT_EQ(boxes.Stop().size(), std::size(lengths)) << boxes.Describe();
    ASSERT_EQ(texts.size(), std::size(lengths));
    for (size_t i = 0; i < texts.size(); ++i) {
        name.assign(lengths[i], 'n');
        for (size_t at = 7; at < lengths[i]; at += 61) name[at] = ' ';
        const std::string expected =
            prefix + name.substr(0, BOX_TEXT_LIMIT - prefix.size() - suffix.size()) + suffix;
        EXPECT_EQ(texts[i].size(), expected.size()) << "name of " << lengths[i] << " characters";
        EXPECT_TRUE(texts[i] == expected) << "name of " << lengths[i] << " characters: the box shows \""
                                          << texts[i].substr(0, 60) << "...\"";
    }
}

}  // namespace
