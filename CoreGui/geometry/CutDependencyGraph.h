#pragma once

#include "CutDependencyNode.h"

#include <map>
#include <unordered_set>

// Which shapes and passes of one plan section wait for which.
class CutDependencyGraph
{
public:
    using NodeSet = std::unordered_set<CutDependencyNode *>;

    CutDependencyGraph() = default;
    CutDependencyGraph(const CutDependencyGraph &) = delete;
    CutDependencyGraph &operator=(const CutDependencyGraph &) = delete;
    ~CutDependencyGraph();

    CutDependencyNode *createNode(const void *key, int kind);
    // waiting must come after first; missing nodes are created with the given kinds.
    void addEdge(const void *waiting, int waitingKind, const void *first, int firstKind);
    void collectReady();
    // Removes the key's node; nodes left without prerequisites go to ready and newlyReady.
    void release(const void *key, NodeSet &newlyReady);
    void replaceKey(const void *oldKey, const void *newKey);
    // Drops the key's node and every edge it has.
    void removeKey(const void *key);
    // Every edge of from's node moves to into's node, then from's node goes.
    void mergeKeyInto(const void *from, const void *into);
    CutDependencyNode *findNode(const void *key) const;
    void clear();

    NodeSet ready;
    std::map<const void *, CutDependencyNode *> nodeOfKey;

private:
    CutDependencyNode *nodeFor(const void *key, int kind);
    // Nodes dropped from the map by a repeated createNode or replaceKey, still owned here.
    std::unordered_set<CutDependencyNode *> unmapped;
};
