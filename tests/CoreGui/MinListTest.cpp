/*
 * Exercises a doubly linked list whose nodes carry their own next and prev pointers, through
 * insertion, removal and destruction of the list. walk follows next from head, and
 * expectConsistent checks that result against tail, count and the prev pointers, so a mistake in
 * either direction shows. TracedNode writes to a log from its destructor, which is how the
 * ownership tests see which nodes a dying list deletes and in what order.
 */
#include "MinList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A node that records the order in which nodes die and what its list looked like then.
struct TracedNode : MinNode
{
    TracedNode(int id, std::vector<int> *log, MinList *list = nullptr) : id(id), log(log), list(list) {}
    ~TracedNode() override
    {
        // A node still linked when it dies logs its id negated, so node 2 deleted too early gives
        // -2; ids must be non-zero for the sign to show.
        if (log)
            log->push_back(list && list->contains(this) ? -id : id);
    }
    int id;
    std::vector<int> *log;
    MinList *list;
};

std::vector<MinNode *> walk(const MinList &list)
{
    std::vector<MinNode *> nodes;
    for (MinNode *n = list.head; n; n = n->next)
        nodes.push_back(n);
    return nodes;
}

void expectConsistent(const MinList &list)
{
    EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
    EXPECT_EQ(list.head == nullptr, list.count == 0);
    if (list.head)
        EXPECT_EQ(list.head->prev, nullptr);
    if (list.tail)
        EXPECT_EQ(list.tail->next, nullptr);
    const auto nodes = walk(list);
    EXPECT_EQ(int(nodes.size()), list.count);
    if (!nodes.empty())
        EXPECT_EQ(nodes.back(), list.tail);
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->prev, nodes[i - 1]);
}

} // namespace

TEST(MinList, InsertAfterPlacesNodesAndKeepsInvariants)
{
    MinList list;
    MinNode a, b, c, d;
    list.insertAfter(nullptr, &a);
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(list.tail, &a);
    EXPECT_EQ(list.count, 1);

    list.insertAfter(nullptr, &b); // front, tail untouched
    EXPECT_EQ(list.head, &b);
    EXPECT_EQ(list.tail, &a);

    list.insertAfter(list.tail, &c); // append moves the tail
    EXPECT_EQ(list.tail, &c);

    list.insertAfter(&b, &d); // inner insert leaves both ends
    EXPECT_EQ(list.head, &b);
    EXPECT_EQ(list.tail, &c);
    EXPECT_EQ(walk(list), (std::vector<MinNode *>{&b, &d, &a, &c}));
    expectConsistent(list);

    // A null node must be ignored, so the count stays at 4.
    list.insertAfter(&a, nullptr);
    EXPECT_EQ(list.count, 4);
    // The nodes are declared after the list and die before it, so it is emptied here while they
    // still exist.
    while (list.head)
        list.remove(list.head);
}

TEST(MinList, RemoveUnlinksFromEveryPosition)
{
    MinList list;
    MinNode a, b, c;
    list.append(&a);
    list.append(&b);
    list.append(&c);

    EXPECT_EQ(list.remove(&b), &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(walk(list), (std::vector<MinNode *>{&a, &c}));

    list.remove(&a);
    EXPECT_EQ(list.head, &c);
    list.remove(&c);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.remove(nullptr), nullptr);
    expectConsistent(list);
    EXPECT_FALSE(list.contains(&a));
}

TEST(MinList, OwningListDeletesFrontToBackAfterUnlinking)
{
    std::vector<int> log;
    {
        MinList list(true);
        for (int id = 1; id <= 3; ++id)
            list.append(new TracedNode(id, &log, &list));
    }
    // Positive ids: each node was no longer in the list when it was deleted.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(MinList, NonOwningListLeavesNodesAlone)
{
    // Declared before the nodes because their destructors still write to it, b's first, after the
    // checks.
    std::vector<int> log;
    TracedNode a(1, &log), b(2, &log);
    {
        MinList list(false);
        list.append(&a);
        list.append(&b);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.prev, &a);
    // The list left these links set when it died, so they are cleared by hand.
    a.next = b.prev = nullptr;
}
