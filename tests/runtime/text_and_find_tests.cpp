// The text measures beside TextEqual, and the finds beside the table's
// close-all: which records they offer, in which order, and what they never
// take for a record.
#include "runtime/object_table.h"
#include "runtime/work_area.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

// Lets a failure message tell a null text from an empty one.
const char* Shown(const char* text)
{
    return text ? text : "(null)";
}

struct Item {
    HANDLE handle;
    int32_t value;
};

using ItemTable = ObjectTable<Item, &Item::handle, true>;

HANDLE FakeHandle(uintptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

// Needs no runtime fixture, since both functions work on their arguments alone.
TEST(TextHelpersTest, LengthAndPrefixReadNullAsTheEmptyText)
{
    const struct {
        const char* text;
        int32_t length;
    } lengths[] = {{nullptr, 0}, {"", 0}, {"a", 1}, {"Rich\xE4", 5}, {"ab\0cd", 2}};
    // Counting stops at the first zero byte, so the text with one in its middle has length 2, and
    // a byte above 0x7F counts as one character.
    for (const auto& c : lengths) EXPECT_EQ(TextLength(c.text), c.length) << Shown(c.text);

    const struct {
        const char* text;
        const char* prefix;
        int32_t starts;
    } prefixes[] = {
        {"RichEdit20A", "Rich", 1}, {"Rich", "Rich", 1},    {"Ric", "Rich", 0},     {"rich", "Rich", 0},
        {"SysTreeView32", "SysT", 1}, {"SysListView32", "SysT", 0}, {"x", "", 1},   {"x", nullptr, 1},
        {nullptr, nullptr, 1},      {nullptr, "a", 0},      {"", "a", 0},           {"\xE4\xF6", "\xE4", 1},
    };
    // The comparison respects case, and a text shorter than the prefix fails. An empty or null
    // prefix fits each text, even a null one.
    for (const auto& c : prefixes)
        EXPECT_EQ(TextStartsWith(c.text, c.prefix), c.starts) << Shown(c.text) << " / " << Shown(c.prefix);
}

class TableFindTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        ObjectTableInit(table, 10);
    }
    // Overwrites the whole record, including what a former user left. The tests stay below the
    // limit of 10, so the table does not grow and the returned pointers remain valid.
    Item* Numbered(ObjectId id, uintptr_t handle, int32_t value)
    {
        Item* item = ObjectTableObtain(table, id);
        *item = Item{FakeHandle(handle), value};
        return item;
    }
    // The handle must not be null, or the find would pass the record over as free.
    Item* Dynamic(uintptr_t handle, int32_t value)
    {
        Item* item = ObjectTableObtain(table, ID_AUTO);
        *item = Item{FakeHandle(handle), value};
        return item;
    }
    // The condition looks at the value alone; leaving out free records is the job of
    // ObjectTableFind.
    Item* FindValue(int32_t value)
    {
        return ObjectTableFind(table, [value](const Item& item) { return item.value == value; });
    }
    ItemTable table{};
};

TEST_F(TableFindTest, FindOffersHeldRecordsDynamicNewestFirstThenNumberedFromZero)
{
    Item* numberedLow = Numbered(2, 0x100, 7);
    Numbered(8, 0x200, 7);
    Item* numberedOnly = Numbered(9, 0x300, 9);
    Dynamic(0x400, 5);
    Item* newest = Dynamic(0x500, 5);
    Item* dynamicOnly = Dynamic(0x600, 6);
    Numbered(4, 0x700, 5);
    // A freed numbered record keeps its other fields; it must not match.
    Numbered(1, 0x800, 3);
    ObjectTableFree(table, 1);

    // Ids 2 and 8 both hold 7, and the lower one wins.
    EXPECT_EQ(FindValue(7), numberedLow) << "numbered ids from 0 up";
    // Three records hold 5: two dynamic ones and number 4. The dynamic one added last is found
    // first.
    EXPECT_EQ(FindValue(5), newest) << "dynamic records first, the newest first";
    EXPECT_EQ(FindValue(6), dynamicOnly);
    EXPECT_EQ(FindValue(9), numberedOnly) << "the last numbered id below the limit";
    EXPECT_EQ(FindValue(3), nullptr) << "a freed record was offered";
    // Slots that were never used are zeroed and would match the value 0 if their handles were not
    // checked.
    EXPECT_EQ(FindValue(0), nullptr) << "the free records read as value 0";
    EXPECT_EQ(FindValue(42), nullptr);
}

TEST_F(TableFindTest, FindDynamicTakesOnlyRecordsTheTableHandedOutAndHolds)
{
    Item* kept = Dynamic(0x100, 1);
    Item* closed = Dynamic(0x200, 2);
    // Taken before the free, after which the pointer no longer refers to a live record and serves
    // only as a number.
    const ObjectId closedId = reinterpret_cast<ObjectId>(closed);
    ObjectTableFree(table, closedId);
    Numbered(3, 0x300, 3);
    // Aligned and above every limit, so it looks like a record address.
    const ObjectId lookalike = static_cast<ObjectId>(LOWEST_RECORD_ADDRESS + MEMORY_ALLOCATION_ALIGNMENT) &
                               ~static_cast<ObjectId>(MEMORY_ALLOCATION_ALIGNMENT - 1);

    EXPECT_EQ(ObjectTableFindDynamic(table, reinterpret_cast<ObjectId>(kept)), kept);
    // The address was valid once, so its form alone cannot rule it out; it has to be missing from
    // the list.
    EXPECT_EQ(ObjectTableFindDynamic(table, closedId), nullptr) << "a closed record";
    // Adding the alignment and clearing the low bits gives the next aligned value above the lowest
    // record address: with an alignment of 8, 0x10001 would become 0x10008.
    EXPECT_EQ(ObjectTableFindDynamic(table, lookalike), nullptr) << "a value never handed out";
    // Record 3 is in use, so it is refused for being numbered and not for being free.
    EXPECT_EQ(ObjectTableFindDynamic(table, 3), nullptr) << "a numbered id";
    EXPECT_EQ(ObjectTableFindDynamic(table, ID_AUTO), nullptr);
}
