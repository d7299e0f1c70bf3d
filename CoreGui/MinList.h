#pragma once

// Intrusive doubly linked list: the links live in the elements. An owning list deletes its
// nodes when it is destroyed; a non-owning one only links them.
class MinNode
{
public:
    virtual ~MinNode() = default;

    MinNode *next = nullptr;
    MinNode *prev = nullptr;
};

class MinList
{
public:
    explicit MinList(bool owning = false) : owning(owning) {}
    virtual ~MinList();

    MinList(const MinList &) = delete;
    MinList &operator=(const MinList &) = delete;

    // Links node behind after, or at the front when after is null.
    void insertAfter(MinNode *after, MinNode *node);
    void append(MinNode *node) { insertAfter(tail, node); }
    // Unlinks node without deleting it.
    MinNode *remove(MinNode *node);
    bool contains(const MinNode *node) const;
    bool isEmpty() const { return count == 0; }

    const bool owning;
    int count = 0;
    MinNode *head = nullptr;
    MinNode *tail = nullptr;
};
