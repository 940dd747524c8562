#include "runtime/node_list.h"

#include <windows.h>

#include "runtime/heaps.h"

namespace vantrel {

void* NodeListAdd(NodeList* list, size_t payloadSize)
{
    // No node heap (before start-up, after shutdown, or refused): no node.
    if (!NodeHeap) return nullptr;
    auto* node = static_cast<ListNode*>(
        HeapAlloc(NodeHeap, HEAP_ZERO_MEMORY, sizeof(ListNode) + payloadSize));
    if (!node) return nullptr;
    if (list->head) {
        list->head->prev = node;
        node->next = list->head;
    }
    list->head = node;
    return PayloadOfNode(node);
}

void NodeListUnlink(NodeList* list, void* payload)
{
    ListNode* node = NodeOfPayload(payload);
    if (node == list->head) {
        // The new head keeps its stale prev; nothing reads a head's prev.
        list->head = node->next;
    } else {
        node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
    }
}

void NodeListRemove(NodeList* list, void* payload)
{
    // Unlinking comes first because it reads the links in the block that HeapFree releases.
    NodeListUnlink(list, payload);
    HeapFree(NodeHeap, 0, NodeOfPayload(payload));
}

}  // namespace vantrel
