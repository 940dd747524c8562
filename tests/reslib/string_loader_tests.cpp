// The string loader: entries of the own module and of named files, the
// maximum length and its buffer, reports, and lengths and numbers outside
// the domain.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/call_recorder.h"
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
std::vector<StringLoad> StringLoads;  // of every thread

int RealLoadString(HINSTANCE instance, UINT number, LPSTR buffer, int length)
{
    return Unrecorded<&ImportSlot_LoadStringA>()(instance, number, buffer, length);
}

// Entry 200 of the fixture files: 300 characters.
const std::string LONG_ENTRY = [] {
    std::string text;
    while (text.size() < 300) text += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return text.substr(0, 300);
}();

class StringLoaderTest : public ReslibTest {
protected:
    StringLoaderTest()
    {
        recorder_.Before<&ImportSlot_LoadStringA>([](HINSTANCE, UINT number, LPSTR buffer, int length) {
            StringLoads.push_back({number, length, buffer, WorkCursor});
        });
    }
    void SetUp() override
    {
        ReslibTest::SetUp();
        StringLoads.clear();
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
    CallRecorder recorder_{CallRecorder::EVERY_THREAD};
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
    HMODULE file = MapResourceFile(fileA_.c_str());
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
    // The report is built apart from the work area: it says what is missing.
    for (const BoxRecord& box : seen) EXPECT_EQ(box.text, "Der angegeben String >>1<< ist leer oder existiert nicht!");
    EXPECT_EQ(Slot1(), nullptr);
}

// What a program reaches for with LoadStringA in mind: its own buffer as
// the destination. Every text-returning operation then gives the empty
// text and leaves the caller's buffer, the work area and the work cursor
// as they were, so that the next call done the usual way works.
TEST_F(StringLoaderTest, ADestinationOutsideTheWorkAreaLeavesTheAreaAndItsCursor)
{
    const std::string file = fileA_;
    struct Case {
        const char* what;
        std::function<char*(char*)> call;
        bool setsReason;
    };
    const Case cases[] = {
        {"LoadStringResource, short form", [](char* at) { return LoadStringResource(at, 2, 31, 0); }, true},
        {"LoadStringResource, own module", [](char* at) { return LoadStringResource(at, 1, 31, 0, EMPTY_TEXT); }, true},
        {"LoadStringResource, named file", [&](char* at) { return LoadStringResource(at, 1, 31, 0, file.c_str()); },
         true},
        {"LibraryVersionShort", [](char* at) { return LibraryVersionShort(at); }, false},
        {"LibraryVersionLong", [](char* at) { return LibraryVersionLong(at); }, false},
    };
    WorkAppendText("Vorher");
    char* const cursor = WorkCursor;
    const std::vector<char> area(StringWorkArea, StringWorkArea + WORK_AREA_SIZE);
    for (const Case& c : cases) {
        char mine[64];
        std::fill(std::begin(mine), std::end(mine) - 1, 'X');
        mine[sizeof mine - 1] = '\0';
        for (char* destination : {mine, static_cast<char*>(nullptr), StringWorkArea + WORK_AREA_SIZE}) {
            SetLastError(0);
            const char* result = c.call(destination);
            const DWORD reason = GetLastError();
            EXPECT_STREQ(result, "") << c.what;
            if (c.setsReason) {
                EXPECT_EQ(reason, static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
            }
            EXPECT_EQ(WorkCursor, cursor) << c.what << ": the work cursor moved by " << (WorkCursor - cursor);
            EXPECT_TRUE(std::equal(area.begin(), area.end(), StringWorkArea)) << c.what << ": the work area changed";
            EXPECT_EQ(std::string(mine), std::string(sizeof mine - 1, 'X')) << c.what << ": wrote "
                                                                                       << Quoted(mine);
        }
    }
    EXPECT_EQ(Slot1(), nullptr);
    EXPECT_EQ(Load(2, 100, 0, nullptr), "Vantrel DEMO Stringeintrag Nr. 2");
    WorkCursor = cursorAtStart_;
}

// ---- Strings into the caller's own buffer -----------------------------------

// The buffer with guard bytes behind it, and the work area as it was.
class StringToBufferTest : public StringLoaderTest {
protected:
    static constexpr size_t GUARD_BYTES = 16;

    void SetUp() override
    {
        StringLoaderTest::SetUp();
        WorkAppendText("Text des Aufrufers");
        cursor_ = WorkCursor;
        area_.assign(StringWorkArea, StringWorkArea + WORK_AREA_SIZE);
    }
    void TearDown() override
    {
        WorkCursor = cursorAtStart_;
        StringLoaderTest::TearDown();
    }

    // A load into a fresh buffer of `size` bytes (guard bytes after it);
    // the text it holds then, or "(untouched)".
    std::string LoadInto(int32_t number, int32_t size, int32_t report, const char* file, int32_t& result,
                         DWORD& reason)
    {
        block_.assign(static_cast<size_t>(size) + GUARD_BYTES, 'G');
        SetLastError(0xDEAD);
        result = file ? LoadStringToBuffer(number, block_.data(), size, report, file)
                      : LoadStringToBuffer(number, block_.data(), size, report);
        reason = GetLastError();
        const std::string guard(block_.data() + size, GUARD_BYTES);
        EXPECT_EQ(guard, std::string(GUARD_BYTES, 'G')) << "written past the buffer of " << size;
        if (!size || block_[0] == 'G') return "(untouched)";
        return std::string(block_.data(), strnlen(block_.data(), static_cast<size_t>(size)));
    }

    void ExpectWorkAreaUntouched(const std::string& what)
    {
        EXPECT_EQ(WorkCursor, cursor_) << what << ": the work cursor moved by " << (WorkCursor - cursor_);
        EXPECT_TRUE(std::equal(area_.begin(), area_.end(), StringWorkArea)) << what << ": the work area changed";
    }

    char* cursor_ = nullptr;
    std::vector<char> area_;
    std::vector<char> block_;
};

// Both forms, the own module and a named file: as LoadStringA fills a
// buffer, the characters written given back, the reason as the other
// loaders give it, and the work area never touched.
TEST_F(StringToBufferTest, FillsTheCallersBufferAsLoadStringADoes)
{
    const std::string own = "Vantrel DEMO Stringeintrag Nr. 1";
    const std::string entry = "Datei A: Eintrag eins";
    const char* const SHORT_FORM = nullptr;
    const std::string missingFile = FixturePath("nicht_vorhanden.dll");
    struct Case {
        const char* file;
        int32_t number;
        int32_t size;
        std::string text;
        int32_t result;
        DWORD reason;
    };
    const Case cases[] = {
        {SHORT_FORM, 1, 100, own, 32, ERROR_SUCCESS},
        {EMPTY_TEXT, 1, 100, own, 32, ERROR_SUCCESS},
        {SHORT_FORM, 1, 8, own.substr(0, 7), 7, ERROR_SUCCESS},    // cut
        {SHORT_FORM, 1, 33, own, 32, ERROR_SUCCESS},               // exact fit
        {SHORT_FORM, 1, 32, own.substr(0, 31), 31, ERROR_SUCCESS}, // one short
        {SHORT_FORM, 1, 1, "", 0, ERROR_SUCCESS},                  // room for the NUL alone
        {SHORT_FORM, 1, 0, "(untouched)", 0, ERROR_INVALID_PARAMETER},
        {SHORT_FORM, 99, 100, "", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {SHORT_FORM, 70000, 100, "", 0, ERROR_INVALID_PARAMETER},
        {fileA_.c_str(), 1, 100, entry, 21, ERROR_SUCCESS},
        {fileA_.c_str(), 1, 8, entry.substr(0, 7), 7, ERROR_SUCCESS},
        {fileA_.c_str(), 1, 22, entry, 21, ERROR_SUCCESS},
        {fileA_.c_str(), 1, 21, entry.substr(0, 20), 20, ERROR_SUCCESS},
        {fileA_.c_str(), 1, 1, "", 0, ERROR_SUCCESS},
        {fileA_.c_str(), 1, 0, "(untouched)", 0, ERROR_INVALID_PARAMETER},
        {fileA_.c_str(), 200, 1000, LONG_ENTRY, 300, ERROR_SUCCESS},
        {fileA_.c_str(), 3, 100, "", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {missingFile.c_str(), 1, 100, "", 0, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.file ? Quoted(c.file) : "short form") + ", entry " +
                                 std::to_string(c.number) + ", buffer of " + std::to_string(c.size);
        int32_t result = -1;
        DWORD reason = 0;
        EXPECT_EQ(LoadInto(c.number, c.size, 0, c.file, result, reason), c.text) << what;
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(reason, c.reason) << what;
        ExpectWorkAreaUntouched(what);
        EXPECT_EQ(Slot1(), nullptr) << what;
    }
    // Entries of the test program cut at every place, as LoadStringA cuts
    // them, from the program itself and from its file named.
    HMODULE module = GetModuleHandleA(nullptr);
    const std::string self = ProgramPath();
    ASSERT_FALSE(self.empty());
    for (const char* file : {static_cast<const char*>(nullptr), self.c_str()}) {
        for (int32_t number : {1, 314, 315}) {
            for (int32_t size = 1; size <= 40; ++size) {
                std::vector<char> plain(static_cast<size_t>(size), 'P');
                RealLoadString(module, static_cast<UINT>(number), plain.data(), size);
                int32_t result = -1;
                DWORD reason = 0;
                EXPECT_EQ(LoadInto(number, size, 0, file, result, reason), std::string(plain.data()))
                    << Quoted(file) << ": " << number << " in " << size;
                EXPECT_EQ(result, lstrlenA(plain.data())) << Quoted(file) << ": " << number << " in " << size;
            }
        }
    }
}

TEST_F(StringToBufferTest, ANullBufferIsAnInvalidParameterWhateverItsSize)
{
    for (const char* file : {static_cast<const char*>(nullptr), fileA_.c_str()}) {
        for (int32_t size : {0, 1, 100, -1}) {
            SetLastError(0);
            const int32_t result = file ? LoadStringToBuffer(1, nullptr, size, 0, file) : LoadStringToBuffer(1, nullptr, size, 0);
            EXPECT_EQ(result, 0) << Quoted(file) << " " << size;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << Quoted(file) << " " << size;
        }
    }
    ExpectWorkAreaUntouched("a null buffer");
}

// The report of a missing entry, as the other loaders show it; the box
// is built apart from the work area too.
TEST_F(StringToBufferTest, AMissingEntryIsReportedWithoutTouchingTheWorkArea)
{
    int32_t result = -1;
    DWORD reason = 0;
    EXPECT_EQ(LoadInto(99, 100, 1, nullptr, result, reason), "");
    EXPECT_EQ(LoadInto(3, 100, 1, fileA_.c_str(), result, reason), "");
    EXPECT_EQ(LoadInto(3, 100, 0, fileA_.c_str(), result, reason), "");
    ExpectWorkAreaUntouched("missing entries");
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 2u) << DescribeBoxes();
    EXPECT_EQ(seen[0].caption, "Info");
    EXPECT_EQ(seen[0].text, "Der angegeben String >>99<< ist leer oder existiert nicht!");
    EXPECT_EQ(seen[1].text, "Der angegeben String >>3<< ist leer oder existiert nicht!");
    EXPECT_EQ(seen[1].icon, BoxIcon::Error);
}

// Another thread loads nothing and shows nothing; its buffer holds the
// empty text.
TEST_F(StringToBufferTest, AnotherThreadGetsNothingAndTheThreadReason)
{
    for (const char* file : {static_cast<const char*>(nullptr), fileA_.c_str()}) {
        char buffer[32];
        std::fill(std::begin(buffer), std::end(buffer), 'X');
        int32_t result = -1;
        DWORD reason = 0;
        std::thread other([&] {
            result = file ? LoadStringToBuffer(1, buffer, sizeof buffer, 1, file)
                          : LoadStringToBuffer(1, buffer, sizeof buffer, 1);
            reason = GetLastError();
        });
        other.join();
        EXPECT_EQ(result, 0) << Quoted(file);
        EXPECT_EQ(reason, static_cast<DWORD>(ERROR_INVALID_THREAD_ID)) << Quoted(file);
        EXPECT_STREQ(buffer, "") << Quoted(file);
    }
    EXPECT_TRUE(StringLoads.empty()) << StringLoads.size() << " LoadStringA calls";
    EXPECT_EQ(Slot1(), nullptr);
    ExpectWorkAreaUntouched("another thread");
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
