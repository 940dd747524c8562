// Id-indexed tables of fixed-size records. Numbered ids index a growable
// block of the main heap; objects created with ID_AUTO get a record in a
// node list and are known afterwards by that record's address.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <type_traits>
#include <stdint.h>

#include "runtime/heaps.h"
#include "runtime/node_list.h"
#include "vantrel/core.h"

namespace vantrel {

constexpr int32_t TABLE_SPARE_RECORDS = 2;
constexpr int32_t TABLE_GROWTH_STEP = 30;

// Numbered ids and dynamic record addresses must never be taken for each
// other: numbered ids stop at MAX_NUMBERED_ID (so a limit never exceeds
// MAX_NUMBERED_ID + TABLE_GROWTH_STEP), and a dynamic record is only handed
// out at an address above every possible limit.
constexpr ObjectId MAX_NUMBERED_ID = 0xFFFFF;
constexpr uintptr_t LOWEST_RECORD_ADDRESS = MAX_NUMBERED_ID + TABLE_GROWTH_STEP + TABLE_SPARE_RECORDS;

// Record is a plain struct whose first field, named by HandleField, is the
// object's handle: zero marks a free record. Tables with an empty record
// hand it out as the view of a lookup that finds nothing.
template <typename Record, auto HandleField, bool HasEmptyRecord>
struct ObjectTable {
    int32_t limit;       // ids 0 .. limit-1 fit; records limit, limit+1 are spare
    Record* records;     // limit + TABLE_SPARE_RECORDS records
    NodeList dynamicList;

    static constexpr Record emptyRecord{};
};

template <typename Record>
struct TableLookup {
    Record* found;       // null when the id holds no object
    const Record* view;  // always readable; its handle is zero when nothing was found
};

// A dynamic record's address lies above every possible limit, below the top
// half of the address space (the program is not large-address aware, so
// addresses are positive ids) and is aligned as heap blocks are. Anything
// else cannot be one. This is a cheap guard, not a proof: ids are given
// only by the runtime itself, and a lookup must not cost a search.
inline bool IsDynamicRecordAddress(ObjectId id)
{
    return id >= static_cast<ObjectId>(LOWEST_RECORD_ADDRESS) &&
           id % static_cast<ObjectId>(MEMORY_ALLOCATION_ALIGNMENT) == 0;
}

// Every table has this shape, whatever its record (one whose first field
// is its pointer-sized handle): the operations below are written once for
// it, and each table's typed operation only passes its record size.
struct ObjectTableShape {
    int32_t limit;
    void* records;
    NodeList dynamicList;
};
void* ObjectTableShapeObtain(ObjectTableShape& table, SIZE_T recordSize, ObjectId id);
void* ObjectTableShapeSlot(ObjectTableShape& table, SIZE_T recordSize, ObjectId id);
void ObjectTableShapeFree(ObjectTableShape& table, SIZE_T recordSize, ObjectId id);
void ObjectTableShapeCloseAll(ObjectTableShape& table, void (*close)(ObjectId));

template <typename Record, auto HandleField, bool HasEmptyRecord>
ObjectTableShape& ShapeOf(ObjectTable<Record, HandleField, HasEmptyRecord>& table)
{
    using Table = ObjectTable<Record, HandleField, HasEmptyRecord>;
    static_assert(offsetof(Table, limit) == offsetof(ObjectTableShape, limit) &&
                      offsetof(Table, records) == offsetof(ObjectTableShape, records) &&
                      offsetof(Table, dynamicList) == offsetof(ObjectTableShape, dynamicList) &&
                      sizeof(Table) == sizeof(ObjectTableShape),
                  "every table has the shape");
    using Handle = std::remove_reference_t<decltype(table.records->*HandleField)>;
    // The size of the handle itself is what matters: the shape reads it as a pointer.
    static_assert(sizeof(Handle) == sizeof(void*), "a handle is pointer-sized");  // NOLINT(bugprone-sizeof-expression)
    return reinterpret_cast<ObjectTableShape&>(table);
}

template <typename Record, auto HandleField, bool HasEmptyRecord>
void ObjectTableInit(ObjectTable<Record, HandleField, HasEmptyRecord>& table, int32_t initialLimit)
{
    table.limit = initialLimit;
    table.records = static_cast<Record*>(HeapAlloc(
        MainHeap, HEAP_ZERO_MEMORY, (initialLimit + TABLE_SPARE_RECORDS) * sizeof(Record)));
    table.dynamicList.head = nullptr;
}

// The record for a number (the table grows to hold it) or a new dynamic
// record for ID_AUTO. Null for ids outside the domain or when the heap
// cannot supply the room; the table is then unchanged.
template <typename Record, auto HandleField, bool HasEmptyRecord>
Record* ObjectTableObtain(ObjectTable<Record, HandleField, HasEmptyRecord>& table, ObjectId id)
{
    return static_cast<Record*>(ObjectTableShapeObtain(ShapeOf(table), sizeof(Record), id));
}

template <typename Record, auto HandleField, bool HasEmptyRecord>
Record* ObjectTableSlot(ObjectTable<Record, HandleField, HasEmptyRecord>& table, ObjectId id)
{
    return static_cast<Record*>(ObjectTableShapeSlot(ShapeOf(table), sizeof(Record), id));
}

template <typename Record, auto HandleField, bool HasEmptyRecord>
TableLookup<Record> ObjectTableLookup(ObjectTable<Record, HandleField, HasEmptyRecord>& table,
                                      ObjectId id)
{
    using Table = ObjectTable<Record, HandleField, HasEmptyRecord>;
    Record* slot = ObjectTableSlot(table, id);
    if (slot && slot->*HandleField) return {slot, slot};
    if (HasEmptyRecord || !slot) return {nullptr, &Table::emptyRecord};
    return {nullptr, slot};
}

// A numbered record only loses its handle; its other fields stay until the
// next object of that number overwrites them. A dynamic record goes back
// to the node heap.
template <typename Record, auto HandleField, bool HasEmptyRecord>
void ObjectTableFree(ObjectTable<Record, HandleField, HasEmptyRecord>& table, ObjectId id)
{
    ObjectTableShapeFree(ShapeOf(table), sizeof(Record), id);
}

// The first record that `match` takes, dynamic records from the newest,
// then the numbered ids from 0 up; null when none. Free records are never
// offered, so a stale field of a freed record cannot match.
template <typename Record, auto HandleField, bool HasEmptyRecord, typename Match>
Record* ObjectTableFind(ObjectTable<Record, HandleField, HasEmptyRecord>& table, Match match)
{
    for (ListNode* node = table.dynamicList.head; node; node = node->next) {
        auto* record = static_cast<Record*>(PayloadOfNode(node));
        if (record->*HandleField && match(*record)) return record;
    }
    for (ObjectId id = 0; id < table.limit && table.records; ++id) {
        Record* record = &table.records[id];
        if (record->*HandleField && match(*record)) return record;
    }
    return nullptr;
}

// The dynamic record of an id that the table handed out and still holds,
// or null. Unlike ObjectTableSlot it never takes a value that merely looks
// like a record address for one.
template <typename Record, auto HandleField, bool HasEmptyRecord>
Record* ObjectTableFindDynamic(ObjectTable<Record, HandleField, HasEmptyRecord>& table, ObjectId id)
{
    for (ListNode* node = table.dynamicList.head; node; node = node->next)
        if (reinterpret_cast<ObjectId>(PayloadOfNode(node)) == id) return static_cast<Record*>(PayloadOfNode(node));
    return nullptr;
}

// Closing every object: the dynamic records from the newest, each successor
// read before its record is closed (closing frees it), then the numbered
// ids from limit-1 down to 0. The close operation skips free records.
template <typename Record, auto HandleField, bool HasEmptyRecord, typename Close>
void ObjectTableCloseAll(ObjectTable<Record, HandleField, HasEmptyRecord>& table, Close close)
{
    for (ListNode* node = table.dynamicList.head; node;) {
        ListNode* next = node->next;
        close(reinterpret_cast<ObjectId>(PayloadOfNode(node)));
        node = next;
    }
    for (ObjectId id = table.limit - 1; id >= 0; --id) close(id);
}

// The same with a plain close operation, as the tables' own closing
// paths are: written once for every table.
template <typename Record, auto HandleField, bool HasEmptyRecord>
void ObjectTableCloseAll(ObjectTable<Record, HandleField, HasEmptyRecord>& table, void (*close)(ObjectId))
{
    ObjectTableShapeCloseAll(ShapeOf(table), close);
}

}  // namespace vantrel
