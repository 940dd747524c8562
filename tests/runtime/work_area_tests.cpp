// The string work area, string variables and text equality.
#include <climits>
#include <cstring>
#include <string>

#include "runtime/heaps.h"
#include "runtime/work_area.h"
#include "tests/runtime/heap_refusal.h"
#include "tests/support/heap_census.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

class WorkAreaTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: start must be the cursor as that leaves it, since the
        // tests count their offsets from it.
        RuntimeFixture::SetUp();
        start = WorkCursor;
    }
    char* start = nullptr;
};

TEST_F(WorkAreaTest, InitTakesOneZeroedBlockOnce)
{
    ASSERT_NE(StringWorkArea, nullptr);
    EXPECT_EQ(WorkCursor, StringWorkArea);
    // HeapSize reports the size asked for, so the final NUL has to fit inside WORK_AREA_SIZE, not
    // behind it.
    EXPECT_EQ(HeapSize(MainHeap, 0, StringWorkArea), static_cast<SIZE_T>(WORK_AREA_SIZE));
    for (int i = 0; i < WORK_AREA_SIZE; ++i) ASSERT_EQ(StringWorkArea[i], 0) << i;

    // Moves the cursor three bytes past the block's start, so that a second init which took a new
    // block or rewound the cursor would show.
    WorkAppendText("abc");
    char* block = StringWorkArea;
    char* cursor = WorkCursor;
    WorkAreaInit();
    EXPECT_EQ(StringWorkArea, block);
    EXPECT_EQ(WorkCursor, cursor);
}

TEST_F(WorkAreaTest, AppendingMovesTheCursorOntoTheNul)
{
    WorkAppendText("Das ");
    EXPECT_EQ(WorkCursor, start + 4);
    // An empty text adds nothing. After it, "42" takes two bytes (4 to 6) and the spaces three (6
    // to 9).
    WorkAppendText("");
    EXPECT_EQ(WorkCursor, start + 4);
    WorkAppendNumber(42, WorkCursor);
    EXPECT_EQ(WorkCursor, start + 6);
    WorkAppendSpaces(3, WorkCursor);
    EXPECT_EQ(WorkCursor, start + 9);
    EXPECT_STREQ(start, "Das 42   ");
    EXPECT_EQ(*WorkCursor, '\0');
}

TEST_F(WorkAreaTest, NullTextLeavesTheCursorAndAnEmptyTextThere)
{
    // Leaves four non-zero bytes after start, so the four zeros checked below can only come from
    // appending null.
    WorkAppendText("xyzw");
    WorkCursor = start;
    WorkAppendText(nullptr);
    EXPECT_EQ(WorkCursor, start);
    EXPECT_EQ(memcmp(start, "\0\0\0\0", 4), 0);
}

TEST_F(WorkAreaTest, NumbersAreSignedDecimal)
{
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT32_MIN is the hard case: its positive value does not fit an int32_t, so plain negation
    // would overflow.
    const Case cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        WorkCursor = start;
        // The return value is where the number begins, while WorkCursor has already moved on to
        // its NUL.
        EXPECT_EQ(WorkAppendNumber(c.value, WorkCursor), start);
        EXPECT_STREQ(start, c.text);
        EXPECT_EQ(WorkCursor, start + strlen(c.text)) << c.text;
    }
}

TEST_F(WorkAreaTest, ZeroSpacesWriteOnlyTheNulAndNegativeCountsActAsZero)
{
    // The leftover "ab" makes the NUL visible: without a write, start[0] would still be 'a'.
    WorkAppendText("ab");
    WorkCursor = start;
    EXPECT_EQ(WorkAppendSpaces(0, WorkCursor), start);
    EXPECT_EQ(WorkCursor, start);
    EXPECT_EQ(start[0], '\0');
    WorkAppendSpaces(-5, WorkCursor);
    EXPECT_EQ(WorkCursor, start);
}

TEST_F(WorkAreaTest, AssignTakesExactlyTheTextAndGivesTheRoomBack)
{
    StringVariable variable = nullptr;
    StringAssignFromWork(&variable, WorkCursor);  // the empty expression
    ASSERT_NE(variable, nullptr);
    // An empty expression still gets a block of its own, one byte for the NUL, rather than a null
    // variable.
    EXPECT_EQ(HeapSize(MainHeap, 0, variable), 1u);
    EXPECT_STREQ(variable, "");
    EXPECT_EQ(WorkCursor, start);

    WorkAppendText("Vantrel");
    // Counted while the variable holds its one-byte block. The assignment takes a new block and
    // must free the old one, so the count stays the same.
    const size_t blocksHeld = BusyBlocks(MainHeap).size();
    StringAssignFromWork(&variable, start);
    EXPECT_EQ(BusyBlocks(MainHeap).size(), blocksHeld) << "the block the variable held is freed";
    EXPECT_STREQ(variable, "Vantrel");
    EXPECT_EQ(HeapSize(MainHeap, 0, variable), 8u);
    EXPECT_EQ(WorkCursor, start);
    StringFree(variable);
    StringFree(nullptr);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

TEST_F(WorkAreaTest, NewCopyOwnsLengthPlusTwoAndIgnoresNull)
{
    StringVariable variable = nullptr;
    // A null source returns 0 and leaves the variable as it was.
    EXPECT_EQ(StringNewCopy(&variable, nullptr), 0);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(StringNewCopy(&variable, ""), 1);
    ASSERT_NE(variable, nullptr);
    // The return value counts the text and its NUL, but the block is one byte larger: "" gives 1
    // and 2 bytes, "Icon" gives 5 and 6.
    EXPECT_EQ(HeapSize(MainHeap, 0, variable), 2u);
    EXPECT_STREQ(variable, "");
    StringFree(variable);
    variable = nullptr;
    EXPECT_EQ(StringNewCopy(&variable, "Icon"), 5);
    EXPECT_EQ(HeapSize(MainHeap, 0, variable), 6u);
    EXPECT_STREQ(variable, "Icon");
    StringFree(variable);
}

// Without memory for the new text the variable keeps the old one, the
// room is given back as always, and the reason is told.
TEST_F(WorkAreaTest, ARefusedAssignKeepsTheOldTextAndGivesTheRoomBack)
{
    StringVariable variable = nullptr;
    WorkAppendText("alt");
    StringAssignFromWork(&variable, start);
    ASSERT_STREQ(variable, "alt");
    const char* const held = variable;

    WorkAppendText("neu");
    const size_t blocksHeld = BusyBlocks(MainHeap).size();
    {
        HeapRefusal refusal(HeapCall::MAIN_HEAP_ALLOC, 1);
        SetLastError(0);
        StringAssignFromWork(&variable, start);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_TRUE(refusal.Refused());
    }
    EXPECT_EQ(variable, held);
    EXPECT_STREQ(variable, "alt");
    EXPECT_EQ(WorkCursor, start);
    EXPECT_EQ(BusyBlocks(MainHeap).size(), blocksHeld);

    {
        HeapRefusal refusal(HeapCall::MAIN_HEAP_ALLOC, 1);
        SetLastError(0);
        EXPECT_EQ(StringNewCopy(&variable, "neu"), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    EXPECT_EQ(variable, held) << "the copy that could not be made took the variable's text";
    StringFree(variable);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

TEST(TextEqualTest, ComparesExactlyWithNullAsEmpty)
{
    struct Case {
        const char* first;
        const char* second;
        int32_t equal;
    };
    // Covers a prefix on either side, letters that differ only in case, and a byte above 0x7F.
    const Case cases[] = {
        {nullptr, "", 1},          {nullptr, nullptr, 1},      {"", nullptr, 1},
        {"Icon", "Icon", 1},       {"icon_1", "ICON_1", 0},    {"Icon", "Icons", 0},
        {"Icons", "Icon", 0},      {nullptr, "a", 0},          {"\xE4", "\xE4", 1},
        {EMPTY_TEXT, "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEqual(c.first, c.second), c.equal)
            << (c.first ? c.first : "(null)") << " / " << (c.second ? c.second : "(null)");
}

// The area never writes past its block: an over-long text is cut so that
// its NUL lands on the block's last byte, and what follows stays inside.
TEST_F(WorkAreaTest, OverlongTextsAreCutAtTheEndOfTheBlock)
{
    // Has to be longer than the whole area, or nothing would be cut.
    const std::string longText(100000, 'x');
    WorkAppendText(longText.c_str());
    char* last = StringWorkArea + WORK_AREA_SIZE - 1;
    EXPECT_EQ(WorkCursor, last);
    EXPECT_EQ(*last, '\0');
    EXPECT_EQ(strlen(start), static_cast<size_t>(WORK_AREA_SIZE - 1));
    EXPECT_EQ(WorkRoom(), 0);

    // With no room left, each writer has to leave both the cursor and the last NUL alone, even for
    // the longest number and the largest count.
    WorkAppendText("more");
    WorkAppendNumber(INT32_MIN, WorkCursor);
    WorkAppendSpaces(INT32_MAX, WorkCursor);
    WorkAppendText(nullptr);
    WorkSealText();
    EXPECT_EQ(WorkCursor, last);
    EXPECT_EQ(*last, '\0');
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));

    StringVariable kept = nullptr;
    StringAssignFromWork(&kept, start);
    EXPECT_EQ(strlen(kept), static_cast<size_t>(WORK_AREA_SIZE - 1));
    EXPECT_EQ(WorkCursor, start);
    StringFree(kept);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

TEST_F(WorkAreaTest, SealingStepsPastTheNulSoTheTextSurvivesLaterAppends)
{
    char* saved = WorkCursor;
    char* text = WorkCursor;
    WorkAppendText("Bericht ");
    WorkAppendNumber(5, WorkCursor);
    // "Bericht 5" has nine characters, so its NUL is at text + 9 and the next text starts at text
    // + 10. Without sealing, "anderes" would overwrite that NUL and text would read "Bericht
    // 5anderes".
    WorkSealText();
    WorkAppendText("anderes");
    EXPECT_STREQ(text, "Bericht 5");
    WorkCursor = saved;
}

}  // namespace
