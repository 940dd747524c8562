// Node lists: newest first, removal anywhere, payloads zero-filled.
#include <vector>

#include "runtime/heaps.h"
#include "runtime/node_list.h"
#include "tests/support/heap_census.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

class NodeListTest : public RuntimeFixture {};

// Collects the first int of each payload from the head onwards. It follows only the next links, so
// the tests check the prev links separately.
std::vector<int> Walk(const NodeList& list)
{
    std::vector<int> seen;
    for (ListNode* node = list.head; node; node = node->next)
        seen.push_back(*static_cast<int*>(PayloadOfNode(node)));
    return seen;
}

TEST_F(NodeListTest, AddsAtTheHeadWithZeroedPayload)
{
    NodeList list{};
    for (int value = 1; value <= 3; ++value) {
        // Three ints, of which the first and the last are checked, so zeroing only the start of
        // the payload would be noticed.
        auto* payload = static_cast<int*>(NodeListAdd(&list, 3 * sizeof(int)));
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload[0], 0);
        EXPECT_EQ(payload[2], 0);
        payload[0] = value;
    }
    EXPECT_EQ(Walk(list), (std::vector<int>{3, 2, 1}));
    // Removal relies on the back links, which Walk does not see.
    EXPECT_EQ(list.head->next->prev, list.head);
    EXPECT_EQ(list.head->next->next->prev, list.head->next);
}

TEST_F(NodeListTest, RemovingHeadMiddleOrTailLeavesTheOthersInOrder)
{
    struct Case {
        int removed;
        std::vector<int> left;
    };
    // The values are added from 1 to 4, so the list reads 4, 3, 2, 1: removing 4 takes the head, 3
    // and 2 the middle, and 1 the tail.
    const Case cases[] = {{4, {3, 2, 1}}, {3, {4, 2, 1}}, {2, {4, 3, 1}}, {1, {4, 3, 2}}};
    for (const Case& c : cases) {
        NodeList list{};
        // Index 0 stays unused so that the index equals the value stored.
        void* payloads[5] = {};
        for (int value = 1; value <= 4; ++value) {
            payloads[value] = NodeListAdd(&list, sizeof(int));
            *static_cast<int*>(payloads[value]) = value;
        }
        NodeListRemove(&list, payloads[c.removed]);
        EXPECT_EQ(Walk(list), c.left) << "removed " << c.removed;
        // The links behind the head stay consistent in both directions.
        for (ListNode* node = list.head; node && node->next; node = node->next)
            EXPECT_EQ(node->next->prev, node) << "removed " << c.removed;
        // Takes the remaining nodes oldest first, so each removal but the last one hits the tail.
        for (int value = 1; value <= 4; ++value)
            if (value != c.removed) NodeListRemove(&list, payloads[value]);
        EXPECT_EQ(list.head, nullptr);
    }
    // Checks the whole heap after all sixteen nodes were added and freed.
    EXPECT_TRUE(HeapValidate(NodeHeap, 0, nullptr));
}

TEST_F(NodeListTest, RemovingTheOnlyNodeEmptiesTheListAndFreesTheNode)
{
    const size_t before = BusyBlocks(NodeHeap).size();
    NodeList list{};
    void* payload = NodeListAdd(&list, 8);
    // Links and payload share a single block, so one removal must bring the count back to where it
    // was.
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), before + 1);
    NodeListRemove(&list, payload);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), before);
}

}  // namespace
