// Doubly linked lists of node-heap blocks, newest first. Users hold the
// address of a node's payload; the two links sit immediately in front of it.
#pragma once

#include <stddef.h>

namespace vantrel {

struct ListNode {
    ListNode* next;  // the node added before this one; null at the tail
    ListNode* prev;  // the node added after this one; stale on the head
};
static_assert(sizeof(ListNode) == 2 * sizeof(void*), "node header is two links");

// A list is its head: the newest node, or null when empty.
struct NodeList {
    ListNode* head;
};

// Returns the new zero-filled payload at the head, or null when the node
// heap cannot supply it or there is none (the list is then unchanged).
void* NodeListAdd(NodeList* list, size_t payloadSize);
// Takes the node out of the list without freeing it; its links are then stale.
void NodeListUnlink(NodeList* list, void* payload);
void NodeListRemove(NodeList* list, void* payload);

inline ListNode* NodeOfPayload(void* payload)
{
    return static_cast<ListNode*>(payload) - 1;
}

inline void* PayloadOfNode(ListNode* node)
{
    return node + 1;
}

}  // namespace vantrel
