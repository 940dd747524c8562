// The string loader: entries of the own module and of named files, the
// maximum length and its buffer, reports, and lengths and numbers outside
// the domain.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/format_facts.h"
#include "tests/support/import_slots.h"

using namespace vantrel;

namespace {

struct StringLoad {
    UINT number;
    int bufferLength;
    char* buffer;
    char* cursor;  // the work cursor at the call
};
std::vector<StringLoad> StringLoads;
decltype(&LoadStringA) RealLoadString;

int WINAPI RecordingLoadString(HINSTANCE instance, UINT number, LPSTR buffer, int length)
{
    StringLoads.push_back({number, length, buffer, WorkCursor});
    return RealLoadString(instance, number, buffer, length);
}

// Entry 200 of the fixture files: 300 characters.
const std::string LONG_ENTRY = [] {
    std::string text;
    while (text.size() < 300) text += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return text.substr(0, 300);
}();

class StringLoaderTest : public ReslibTest {
protected:
    void SetUp() override
    {
        ReslibTest::SetUp();
        StringLoads.clear();
        RealLoadString = hook.Original();
    }
    void TearDown() override
    {
        StringFree(kept);
        ReslibTest::TearDown();
    }

    // The text of one call, kept as a caller keeps it.
    std::string Load(int32_t number, int32_t maximumLength, int32_t reportFlag, const char* file)
    {
        StringAssignFromWork(&kept, LoadStringResource(WorkCursor, number, maximumLength, reportFlag, file));
        return kept ? kept : "(null)";
    }

    StringVariable kept = nullptr;
    ImportHook<decltype(&LoadStringA)> hook{ImportSlot_LoadStringA, RecordingLoadString};
};

TEST_F(StringLoaderTest, OwnModuleEntriesByTheShortForm)
{
    StringAssignFromWork(&kept, LoadStringResource(WorkCursor, 1, 100, 0));
    EXPECT_STREQ(kept, "Vantrel DEMO Stringeintrag Nr. 1");
    StringAssignFromWork(&kept, LoadStringResource(WorkCursor, 2, 100, 0));
    EXPECT_STREQ(kept, "Vantrel DEMO Stringeintrag Nr. 2");
    EXPECT_EQ(Load(1, 100, 0, nullptr), "Vantrel DEMO Stringeintrag Nr. 1");
}

TEST_F(StringLoaderTest, EntriesOfAFileAreCutToTheMaximumLength)
{
    struct Case {
        int32_t number;
        int32_t maximumLength;
        std::string expected;
    };
    const Case cases[] = {
        {1, 100, "Datei A: Eintrag eins"},
        {1, 7, "Datei A"},
        {1, 1, "D"},
        {2, 0, "Gr\xFC\xDF" "e\r\naus der Datei"},  // "Grüße\r\naus der Datei"
        {100, 0, "Datei A: Eintrag hundert"},
        {200, 0, LONG_ENTRY.substr(0, 255)},
        {200, 255, LONG_ENTRY.substr(0, 255)},
        {200, 299, LONG_ENTRY.substr(0, 299)},
        {200, 300, LONG_ENTRY},
        {200, 1000, LONG_ENTRY},
        {65535, 0, "Der letzte Eintrag"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.number, c.maximumLength, 1, fileA_.c_str()), c.expected)
            << c.number << " at most " << c.maximumLength;
    }
    EXPECT_EQ(Load(1, 100, 0, fileB_.c_str()), "Datei B: Eintrag eins");
    EXPECT_EQ(Slot1(), nullptr);
}

// The entry is loaded straight into the work area at the cursor, given
// the maximum length and its NUL and not a byte more, whether the system
// loads it (the own module) or the library (a named file).
TEST_F(StringLoaderTest, TheEntryIsLoadedAtTheCursorWithinTheMaximumLengthAndItsNul)
{
    struct Case {
        int32_t maximumLength;
        int bufferLength;
    };
    const std::string ownEntry = "Vantrel DEMO Stringeintrag Nr. 1";
    for (const Case& c : {Case{0, 256}, Case{100, 101}, Case{1, 2}, Case{7, 8}}) {
        StringLoads.clear();
        EXPECT_EQ(Load(1, c.maximumLength, 0, EMPTY_TEXT), ownEntry.substr(0, c.bufferLength - 1));
        ASSERT_EQ(StringLoads.size(), 1u) << c.maximumLength;
        EXPECT_EQ(StringLoads[0].number, 1u);
        EXPECT_EQ(StringLoads[0].bufferLength, c.bufferLength) << c.maximumLength;
        EXPECT_EQ(StringLoads[0].buffer, StringLoads[0].cursor) << "not loaded at the work cursor";
    }

    // Nothing is written past the maximum length and its NUL.
    for (const char* file : {EMPTY_TEXT, fileA_.c_str()}) {
        const int32_t number = file == EMPTY_TEXT ? 1 : 200;
        for (int32_t maximumLength : {1, 7, 20}) {
            char* start = WorkCursor;
            std::fill(start, start + 64, 'X');
            char* result = LoadStringResource(start, number, maximumLength, 0, file);
            EXPECT_EQ(result, start);
            EXPECT_EQ(lstrlenA(result), maximumLength) << file << " " << maximumLength;
            EXPECT_EQ(std::string(start + maximumLength + 1, start + 64), std::string(63 - maximumLength, 'X'))
                << file << " " << maximumLength;
            WorkCursor = start;
        }
    }
}

// Entries of the test program (own_strings.rc) and of the demo: the text
// is what LoadStringA puts into a buffer of the maximum length and its NUL,
// up to the first NUL, wherever the cursor lies within a word; the cursor
// ends on that NUL. The entries' own NULs fall at each place of the first
// words the loader walks and in the tail.
TEST_F(StringLoaderTest, OwnEntriesAreWhatLoadStringAGivesUpToTheirFirstNul)
{
    struct Case {
        int32_t number;
        int32_t maximumLength;
        size_t length;  // of the text
    };
    const Case cases[] = {
        {304, 100, 0}, {305, 100, 1}, {306, 100, 2}, {307, 100, 3}, {308, 100, 4}, {309, 100, 5},
        {310, 100, 7}, {311, 100, 9}, {308, 3, 3}, {308, 4, 4}, {311, 9, 9}, {311, 8, 8},
        // Characters outside the code page, a surrogate pair among them.
        {314, 100, 21}, {314, 5, 5},
        // Exactly the maximum, one more, one less.
        {1, 32, 32}, {1, 31, 31}, {1, 33, 32}, {315, 0, 255}, {315, 255, 255}, {315, 256, 256}, {315, 257, 256},
        {315, 1000, 256},
    };
    HMODULE own = GetModuleHandleA(nullptr);
    for (const Case& c : cases) {
        const int32_t bufferLength = (c.maximumLength ? c.maximumLength : 255) + 1;
        std::vector<char> buffer(bufferLength, 'X');
        RealLoadString(own, c.number, buffer.data(), bufferLength);
        const std::string expected(buffer.data());
        ASSERT_EQ(expected.size(), c.length) << c.number << " at most " << c.maximumLength << ": LoadStringA gave "
                                             << Quoted(expected.c_str());
        for (int shift = 0; shift < 4; ++shift) {
            char* start = cursorAtStart_ + shift;
            WorkCursor = start;
            char* result = LoadStringResource(start, c.number, c.maximumLength, 0);
            EXPECT_EQ(result, start);
            EXPECT_EQ(std::string(result), expected)
                << c.number << " at most " << c.maximumLength << ", cursor " << shift << " past a word";
            EXPECT_EQ(WorkCursor - start, static_cast<ptrdiff_t>(expected.size()))
                << c.number << " at most " << c.maximumLength << ", cursor " << shift << " past a word";
        }
    }
    WorkCursor = cursorAtStart_;
}

// An empty place of a block that exists, an empty entry and one that
// begins with its own NUL all give the empty text, and are reported as
// missing when the caller asks for reports.
TEST_F(StringLoaderTest, EmptyOwnEntriesGiveTheEmptyTextAndTheirReport)
{
    const int32_t numbers[] = {312, 313, 304};
    for (int32_t number : numbers) {
        EXPECT_EQ(Load(number, 100, 1, EMPTY_TEXT), "") << number;
        EXPECT_EQ(Load(number, 0, 0, EMPTY_TEXT), "") << number;
    }
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 3u) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].caption, "Info");
        EXPECT_EQ(seen[i].text, "Der angegeben String >>" + std::to_string(numbers[i]) + "<< ist leer oder existiert nicht!");
    }
}

// A destination below the cursor: the entry is loaded at the cursor and
// moves down to the destination, the cursor on its NUL; a missing entry
// leaves the empty text there.
TEST_F(StringLoaderTest, TheEntryMovesDownToADestinationBelowTheCursor)
{
    struct Case {
        const char* file;
        int32_t number;
        std::string expected;
    };
    for (const Case& c : {Case{EMPTY_TEXT, 1, "Vantrel DEMO Stringeintrag Nr. 1"}, Case{fileA_.c_str(), 1, "Datei A: Eintrag eins"},
                          Case{EMPTY_TEXT, 99, ""}, Case{fileA_.c_str(), 3, ""}}) {
        char* destination = WorkCursor;
        WorkAppendText("Dazwischen liegt ein anderer Text");
        char* result = LoadStringResource(destination, c.number, 100, 0, c.file);
        EXPECT_EQ(result, destination);
        EXPECT_EQ(std::string(destination), c.expected) << Quoted(c.file) << " " << c.number;
        EXPECT_EQ(WorkCursor - destination, static_cast<ptrdiff_t>(c.expected.size())) << Quoted(c.file) << " " << c.number;
        WorkCursor = cursorAtStart_;
    }
}

TEST_F(StringLoaderTest, MissingEntryReportsItsNumber)
{
    EXPECT_EQ(Load(3, 100, 1, fileA_.c_str()), "");
    EXPECT_EQ(Load(99, 0, 1, EMPTY_TEXT), "");
    EXPECT_EQ(Load(3, 100, 0, fileA_.c_str()), "");
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 2u) << DescribeBoxes();
    EXPECT_EQ(seen[0].caption, "Info");
    EXPECT_EQ(seen[0].text, "Der angegeben String >>3<< ist leer oder existiert nicht!");
    EXPECT_EQ(seen[0].icon, BoxIcon::Error);
    EXPECT_EQ(seen[1].text, "Der angegeben String >>99<< ist leer oder existiert nicht!");
    EXPECT_EQ(Slot1(), nullptr);
}

// Windows would use only the low 16 bits: 65537 would give entry 1.
TEST_F(StringLoaderTest, NumbersOutsideTheIdentifierRangeNameNoEntry)
{
    char plain[64] = "";
    HMODULE file = LoadLibraryExA(fileA_.c_str(), nullptr, DATA_FILE_MAPPING);
    RealLoadString(file, 65537, plain, sizeof(plain));
    FreeLibrary(file);
    ASSERT_STREQ(plain, "Datei A: Eintrag eins");

    for (int32_t number : {65537, -1, INT32_MIN}) {
        EXPECT_EQ(Load(number, 100, 1, fileA_.c_str()), "") << number;
    }
    EXPECT_TRUE(StringLoads.empty()) << StringLoads.size() << " LoadStringA calls";
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 3u) << DescribeBoxes();
    EXPECT_EQ(seen[0].text, "Der angegeben String >>65537<< ist leer oder existiert nicht!");
    EXPECT_EQ(seen[1].text, "Der angegeben String >>-1<< ist leer oder existiert nicht!");
    EXPECT_EQ(seen[2].text, "Der angegeben String >>-2147483648<< ist leer oder existiert nicht!");
}

// A negative maximum holds no character; a maximum beyond the free room of
// the work area is cut to that room. Nothing is written outside the area.
TEST_F(StringLoaderTest, MaximumLengthsOutsideTheDomainStayInsideTheWorkArea)
{
    for (int32_t maximumLength : {-1, INT32_MIN}) {
        EXPECT_EQ(Load(1, maximumLength, 0, fileA_.c_str()), "") << maximumLength;
    }
    EXPECT_TRUE(StringLoads.empty());
    EXPECT_EQ(Load(1, -1, 1, fileA_.c_str()), "");
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 1u) << DescribeBoxes();
    EXPECT_EQ(seen[0].text, "Der angegeben String >>1<< ist leer oder existiert nicht!");

    EXPECT_EQ(Load(200, INT32_MAX, 0, fileA_.c_str()), LONG_ENTRY);
    EXPECT_EQ(Load(200, WORK_AREA_SIZE, 0, fileA_.c_str()), LONG_ENTRY);

    // Ten characters of room left: the entry comes back cut to them, and
    // the system is given no more than that room.
    char* last = StringWorkArea + WORK_AREA_SIZE - 1;
    struct Case {
        const char* file;
        int32_t number;
        std::string entry;
    };
    for (const Case& c : {Case{fileA_.c_str(), 200, LONG_ENTRY}, Case{EMPTY_TEXT, 1, "Vantrel DEMO Stringeintrag Nr. 1"}}) {
        StringLoads.clear();
        WorkCursor = last - 10;
        char* result = LoadStringResource(WorkCursor, c.number, 100, 0, c.file);
        EXPECT_EQ(result, last - 10);
        EXPECT_EQ(std::string(result), c.entry.substr(0, 10)) << c.file;
        EXPECT_EQ(WorkCursor, last);
        EXPECT_EQ(*last, '\0');
        if (c.file == EMPTY_TEXT) {
            ASSERT_EQ(StringLoads.size(), 1u);
            EXPECT_EQ(StringLoads[0].bufferLength, 11);
        }
        EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
    }
    WorkCursor = cursorAtStart_;
}

// No room at all: the entry comes back cut to nothing, and an entry that
// exists is not reported as missing; one that is missing still is.
TEST_F(StringLoaderTest, NoRoomLeftGivesTheEntryCutAndNoFalseReport)
{
    char* last = StringWorkArea + WORK_AREA_SIZE - 1;
    struct Case {
        const char* file;
        int32_t number;
        int32_t room;
        std::string expected;
        bool reported;
    };
    const Case cases[] = {
        {EMPTY_TEXT, 1, 0, "", false},
        {fileA_.c_str(), 1, 0, "", false},
        {EMPTY_TEXT, 1, 3, "Van", false},
        {fileA_.c_str(), 1, 3, "Dat", false},
        {fileA_.c_str(), 3, 0, "", true},
        {EMPTY_TEXT, 99, 0, "", true},
        {EMPTY_TEXT, 313, 0, "", true},
    };
    size_t reports = 0;
    for (const Case& c : cases) {
        WorkCursor = last - c.room;
        char* result = LoadStringResource(WorkCursor, c.number, 100, 1, c.file);
        EXPECT_EQ(std::string(result), c.expected) << c.file << " " << c.number << " with room " << c.room;
        EXPECT_EQ(WorkCursor, result + c.expected.size());
        if (c.reported) ++reports;
    }
    WorkCursor = cursorAtStart_;
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), reports) << DescribeBoxes();
    for (const BoxRecord& box : seen) EXPECT_EQ(box.caption, "Info");
}

// The work cursor at the very end of the work area, one past its last
// byte: no entry fits, nothing is written at or past the end (with the own
// module and with a file, with and without the report), and the caller
// keeps the empty text. The area is a block of the test's own here, with
// guard bytes behind it.
TEST_F(StringLoaderTest, CursorAtTheEndOfTheWorkAreaWritesNothingPastIt)
{
    constexpr size_t GUARD_BYTES = 64;
    std::vector<char> block(WORK_AREA_SIZE + GUARD_BYTES, 'G');
    block[WORK_AREA_SIZE - 1] = '\0';
    char* const area = StringWorkArea;
    StringWorkArea = block.data();
    const std::string guard(GUARD_BYTES, 'G');
    for (const char* file : {EMPTY_TEXT, fileA_.c_str()}) {
        for (int32_t report : {0, 1}) {
            WorkCursor = StringWorkArea + WORK_AREA_SIZE;
            SetLastError(0);
            StringAssignFromWork(&kept, LoadStringResource(WorkCursor, 1, 0, report, file));
            const DWORD reason = GetLastError();
            EXPECT_EQ(std::string(block.data() + WORK_AREA_SIZE, GUARD_BYTES), guard)
                << "written past the work area, file " << Quoted(file) << ", report " << report;
            EXPECT_EQ(block[WORK_AREA_SIZE - 1], '\0') << "the area's last byte, file " << Quoted(file);
            EXPECT_EQ(kept, nullptr) << Quoted(kept);
            EXPECT_EQ(reason, static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << Quoted(file);
        }
    }
    StringWorkArea = area;
    WorkCursor = cursorAtStart_;
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 2u) << DescribeBoxes();
    for (const BoxRecord& box : seen) EXPECT_EQ(box.text, "Der angegeben String >>");
    EXPECT_EQ(Slot1(), nullptr);
}

TEST_F(StringLoaderTest, FileThatDoesNotLoadGivesTheEmptyTextAndOneErrorBox)
{
    const std::string missing = FixturePath("cut_half.dll");
    HMODULE callers = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileB_.c_str()));
    EXPECT_EQ(Load(1, 100, 1, missing.c_str()), "");
    EXPECT_EQ(Load(1, 100, 0, missing.c_str()), "");
    EXPECT_TRUE(StringLoads.empty());
    EXPECT_EQ(Slot1(), nullptr);
    EXPECT_FALSE(IsMapped(callers));
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 1u) << DescribeBoxes();
    EXPECT_EQ(seen[0].caption, "Fehler");
    EXPECT_EQ(seen[0].text, REPORT_EXTERNAL_MODULE_MISSING);
    EXPECT_EQ(seen[0].icon, BoxIcon::Error);
}

TEST_F(StringLoaderTest, ReportIsShownWhileTheFileIsStillMapped)
{
    BoxWatchOptions options;
    bool mappedDuringBox = false;
    options.onBox = [&](const BoxRecord&) { mappedDuringBox = IsMapped(Slot1()); };
    WatchBoxes(options);
    EXPECT_EQ(Load(3, 0, 1, fileA_.c_str()), "");
    ASSERT_EQ(TakeBoxes().size(), 1u) << DescribeBoxes();
    EXPECT_TRUE(mappedDuringBox);
    EXPECT_EQ(Slot1(), nullptr);
}

// The result lands at the destination the caller gave, behind what the
// caller had built there already, and the file name may lie in the work
// area where the buffer is built.
TEST_F(StringLoaderTest, ResultLandsAtTheDestinationBehindTheCallersText)
{
    char* start = WorkCursor;
    WorkAppendText("Vorher: ");
    char* destination = WorkCursor;
    WorkAppendText(fileA_.c_str());
    WorkCursor = destination;

    char* result = LoadStringResource(destination, 1, 0, 0, destination);
    EXPECT_EQ(result, destination);
    EXPECT_STREQ(start, "Vorher: Datei A: Eintrag eins");
    EXPECT_EQ(WorkCursor, destination + lstrlenA(destination));
    StringAssignFromWork(&kept, start);
    EXPECT_STREQ(kept, "Vorher: Datei A: Eintrag eins");
}

}  // namespace
