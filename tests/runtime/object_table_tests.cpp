// Object tables: numbered and ID_AUTO ids, growth, lookup views, reuse,
// ids outside the domain, and the close-all order.
#include <vector>

#include "runtime/object_table.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

// The handle decides whether a record is in use: null means free, whatever the other fields hold.
struct TestRecord {
    HANDLE handle;
    int32_t a;
    int32_t b;
    int32_t c;
};
// Four bytes of handle plus three times four, which holds only where pointers have 32 bits; with
// 64-bit pointers the size would be 24.
static_assert(sizeof(TestRecord) == 16, "a four-field record, as in the control and window tables");

using ViewTable = ObjectTable<TestRecord, &TestRecord::handle, true>;
using PlainTable = ObjectTable<TestRecord, &TestRecord::handle, false>;

// Made-up values serve here because the tests only compare them and never give them to Windows.
HANDLE FakeHandle(uintptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

class ObjectTableTest : public RuntimeFixture {
protected:
    // The base class goes first, because the table takes its block from the main heap.
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        ObjectTableInit(table, 10);
    }
    SIZE_T BlockRecords() const { return HeapSize(MainHeap, 0, table.records) / sizeof(TestRecord); }
    ViewTable table{};
};

TEST_F(ObjectTableTest, InitAllocatesLimitPlusTwoZeroedRecords)
{
    EXPECT_EQ(table.limit, 10);
    ASSERT_EQ(BlockRecords(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(table.records[i].handle, nullptr) << i;
    EXPECT_EQ(table.dynamicList.head, nullptr);
}

TEST_F(ObjectTableTest, GrowsOnlyForAnIdAtOrAboveTheLimit)
{
    // Fills each id below the limit, so that the growth further down has contents to preserve.
    for (int id = 0; id < 10; ++id) {
        TestRecord* record = ObjectTableObtain(table, id);
        record->handle = FakeHandle(0x100 + id);
        record->a = id;
    }
    // Kept to show that id 9, the last one below the limit, leaves the block where it is.
    TestRecord* before = table.records;
    ObjectTableObtain(table, 9);
    EXPECT_EQ(table.limit, 10);
    EXPECT_EQ(table.records, before);

    // Growth goes to 10 + 30 = 40, with a block of 42. It may move the block, so record pointers
    // obtained earlier must not be used afterwards.
    TestRecord* grown = ObjectTableObtain(table, 10);
    EXPECT_EQ(table.limit, 40);
    ASSERT_EQ(BlockRecords(), 42u);
    EXPECT_EQ(grown, &table.records[10]);
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(table.records[id].handle, FakeHandle(0x100 + id)) << id;
        EXPECT_EQ(table.records[id].a, id) << id;
    }
    // Starts at 10 because the two former spare records become ordinary ones and must read as zero
    // like the new ones.
    for (int id = 10; id < 42; ++id) {
        const TestRecord& r = table.records[id];
        EXPECT_TRUE(!r.handle && !r.a && !r.b && !r.c) << id;
    }
}

TEST_F(ObjectTableTest, GrowthStepIsThirtyBeyondTheId)
{
    ViewTable controls{};
    ObjectTableInit(controls, 30);
    // The step counts from the id, not from the old limit: 100 + 30 = 130, where 30 + 30 would not
    // even cover the id.
    ObjectTableObtain(controls, 100);
    EXPECT_EQ(controls.limit, 130);
    EXPECT_EQ(HeapSize(MainHeap, 0, controls.records), 132u * sizeof(TestRecord));
}

TEST_F(ObjectTableTest, LookupOfFreeOrSpareIdsFindsNothingAndGivesTheEmptyRecord)
{
    ObjectTableObtain(table, 3)->handle = FakeHandle(0x33);
    // Ids 0 and 9 are free records below the limit; 10 and 11 are the spares.
    for (ObjectId id : {ObjectId{0}, ObjectId{9}, ObjectId{10}, ObjectId{11}}) {
        TableLookup<TestRecord> result = ObjectTableLookup(table, id);
        EXPECT_EQ(result.found, nullptr) << id;
        // The view is never null here, so a caller may read fields through it without a check,
        // while found tells whether the record is in use.
        EXPECT_EQ(result.view, &ViewTable::emptyRecord) << id;
        EXPECT_EQ(result.view->handle, nullptr) << id;
    }
    TableLookup<TestRecord> used = ObjectTableLookup(table, 3);
    EXPECT_EQ(used.found, &table.records[3]);
    EXPECT_EQ(used.view, used.found);
}

TEST_F(ObjectTableTest, TableWithoutEmptyRecordViewsTheSlotItself)
{
    PlainTable modules{};
    ObjectTableInit(modules, 10);
    // With the last template argument false there is no shared empty record, and the view is the
    // unused slot in the table's own block.
    TableLookup<TestRecord> result = ObjectTableLookup(modules, 10);
    EXPECT_EQ(result.found, nullptr);
    EXPECT_EQ(result.view, &modules.records[10]);
}

TEST_F(ObjectTableTest, FreeClearsOnlyTheHandleAndReuseKeepsTheOtherFields)
{
    TestRecord* record = ObjectTableObtain(table, 4);
    *record = {FakeHandle(0x44), 1, 2, 3};
    ObjectTableFree(table, 4);
    EXPECT_EQ(ObjectTableLookup(table, 4).found, nullptr);
    TestRecord* again = ObjectTableObtain(table, 4);
    EXPECT_EQ(again, record);
    // Only the handle reads as new. Whoever obtains a numbered record again has to set the other
    // fields, or the values of its former user remain.
    EXPECT_EQ(again->handle, nullptr);
    EXPECT_EQ(again->a, 1);
    EXPECT_EQ(again->b, 2);
    EXPECT_EQ(again->c, 3);
}

TEST_F(ObjectTableTest, AutoIdsAreDistinctZeroedRecordsThatSurviveGrowth)
{
    // The record's own address serves as its id. It sits in a list node rather than in the
    // numbered block, so growth cannot move it.
    TestRecord* first = ObjectTableObtain(table, ID_AUTO);
    TestRecord* second = ObjectTableObtain(table, ID_AUTO);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(!second->handle && !second->a && !second->b && !second->c);
    EXPECT_EQ(PayloadOfNode(table.dynamicList.head), second);

    first->handle = FakeHandle(0x11);
    first->b = 7;
    ObjectTableObtain(table, 500);  // grows and may move the numbered block
    TableLookup<TestRecord> result = ObjectTableLookup(table, reinterpret_cast<ObjectId>(first));
    EXPECT_EQ(result.found, first);
    EXPECT_EQ(result.found->b, 7);

    // Removes the older record from the tail; the newer one must stay as the only node.
    ObjectTableFree(table, reinterpret_cast<ObjectId>(first));
    EXPECT_EQ(PayloadOfNode(table.dynamicList.head), second);
    EXPECT_EQ(table.dynamicList.head->next, nullptr);
}

TEST_F(ObjectTableTest, IdsOutsideTheDomainGetNoRecord)
{
    for (ObjectId id : {ObjectId{-2}, ObjectId{INTPTR_MIN}, MAX_NUMBERED_ID + 1, ObjectId{INTPTR_MAX}})
        EXPECT_EQ(ObjectTableObtain(table, id), nullptr) << id;
    // Neither numbers up to the limit nor possible record addresses.
    const ObjectId outside[] = {-2, -100, INTPTR_MIN, 11, 0xFFF8, MAX_NUMBERED_ID + 8, 0x123457, INTPTR_MAX};
    for (ObjectId id : outside) {
        TableLookup<TestRecord> result = ObjectTableLookup(table, id);
        EXPECT_EQ(result.found, nullptr) << id;
        // Even for a refused id the view can be read and shows a null handle.
        EXPECT_EQ(result.view->handle, nullptr) << id;
        ObjectTableFree(table, id);  // must not touch anything
    }
    // A refused id must not grow the table on its way out.
    EXPECT_EQ(table.limit, 10);
    // A free that wrote outside the records could damage either heap, so both are checked.
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
    EXPECT_TRUE(HeapValidate(NodeHeap, 0, nullptr));
}

TEST_F(ObjectTableTest, CloseAllVisitsDynamicNewestFirstThenNumberedDownward)
{
    TestRecord* older = ObjectTableObtain(table, ID_AUTO);
    TestRecord* newer = ObjectTableObtain(table, ID_AUTO);
    older->handle = newer->handle = FakeHandle(1);
    std::vector<ObjectId> visited;
    // The callback frees the node being visited, so the walk must not read its next link
    // afterwards.
    ObjectTableCloseAll(table, [&](ObjectId id) {
        visited.push_back(id);
        if (IsDynamicRecordAddress(id)) ObjectTableFree(table, id);  // closing frees the node
    });
    std::vector<ObjectId> expected = {reinterpret_cast<ObjectId>(newer), reinterpret_cast<ObjectId>(older)};
    // Numbered ids are offered whether or not they are in use: none was obtained here, yet 9 down
    // to 0 are visited. The spares 10 and 11 are not.
    for (ObjectId id = 9; id >= 0; --id) expected.push_back(id);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(table.dynamicList.head, nullptr);
}

}  // namespace
