#include "runtime/object_table.h"

namespace vantrel {

static char* NumberedRecord(ObjectTableShape& table, SIZE_T recordSize, ObjectId id)
{
    return static_cast<char*>(table.records) + static_cast<SIZE_T>(id) * recordSize;
}

void* ObjectTableShapeObtain(ObjectTableShape& table, SIZE_T recordSize, ObjectId id)
{
    if (id == ID_AUTO) {
        void* record = NodeListAdd(&table.dynamicList, recordSize);
        // A node heap in the lowest megabyte would give addresses that read
        // as numbers; such a record is not handed out.
        if (record && !IsDynamicRecordAddress(reinterpret_cast<ObjectId>(record))) {
            NodeListRemove(&table.dynamicList, record);
            return nullptr;
        }
        return record;
    }
    if (id < 0 || id > MAX_NUMBERED_ID || !table.records) return nullptr;
    if (id >= table.limit) {
        const ObjectId newLimit = id + TABLE_GROWTH_STEP;
        void* grown = HeapReAlloc(MainHeap, HEAP_ZERO_MEMORY, table.records,
                                  static_cast<SIZE_T>(newLimit + TABLE_SPARE_RECORDS) * recordSize);
        if (!grown) return nullptr;
        table.records = grown;
        table.limit = static_cast<int32_t>(newLimit);
    }
    return NumberedRecord(table, recordSize, id);
}

void* ObjectTableShapeSlot(ObjectTableShape& table, SIZE_T recordSize, ObjectId id)
{
    if (id >= 0 && id <= table.limit) return table.records ? NumberedRecord(table, recordSize, id) : nullptr;
    if (IsDynamicRecordAddress(id)) return reinterpret_cast<void*>(id);
    return nullptr;
}

void ObjectTableShapeFree(ObjectTableShape& table, SIZE_T recordSize, ObjectId id)
{
    if (id >= 0 && id <= table.limit) {
        // The handle is the record's first field.
        if (table.records) *reinterpret_cast<void**>(NumberedRecord(table, recordSize, id)) = nullptr;
    } else if (IsDynamicRecordAddress(id)) {
        NodeListRemove(&table.dynamicList, reinterpret_cast<void*>(id));
    }
}

void ObjectTableShapeCloseAll(ObjectTableShape& table, void (*close)(ObjectId))
{
    for (ListNode* node = table.dynamicList.head; node;) {
        ListNode* next = node->next;
        close(reinterpret_cast<ObjectId>(PayloadOfNode(node)));
        node = next;
    }
    for (ObjectId id = table.limit - 1; id >= 0; --id) close(id);
}

}  // namespace vantrel
