/*
 * Keeps a graph of what must be cut before what, with each edge stored at both of its nodes. Edges
 * are added first, collectReady then finds the nodes that wait for nothing, and each release takes
 * one node out and reports those it freed. The graph owns its nodes, including those whose key has
 * passed to another node.
 */
#include "CutDependencyGraph.h"

CutDependencyGraph::~CutDependencyGraph()
{
    clear();
}

// The new node starts without edges; those of a former node with this key stay with the former
// one.
CutDependencyNode *CutDependencyGraph::createNode(const void *key, int kind)
{
    auto *node = new CutDependencyNode;
    node->key = key;
    node->kind = kind;
    auto it = nodeOfKey.find(key);
    if (it != nodeOfKey.end()) {
        // The former node stays owned so that clear() frees it and no edge points at freed
        // memory.
        unmapped.insert(it->second);
        it->second = node;
    } else {
        nodeOfKey.emplace(key, node);
    }
    return node;
}

// The kind matters only on creation; an existing node keeps its own.
CutDependencyNode *CutDependencyGraph::nodeFor(const void *key, int kind)
{
    auto it = nodeOfKey.find(key);
    return it != nodeOfKey.end() ? it->second : createNode(key, kind);
}

CutDependencyNode *CutDependencyGraph::findNode(const void *key) const
{
    auto it = nodeOfKey.find(key);
    return it != nodeOfKey.end() ? it->second : nullptr;
}

void CutDependencyGraph::addEdge(const void *waiting, int waitingKind, const void *first,
                                 int firstKind)
{
    CutDependencyNode *w = nodeFor(waiting, waitingKind);
    CutDependencyNode *f = nodeFor(first, firstKind);
    w->prerequisites.insert(f);
    f->dependents.insert(w);
}

// Call it after the edges are in, since addEdge does not update ready.
void CutDependencyGraph::collectReady()
{
    ready.clear();
    for (const auto &entry : nodeOfKey)
        if (entry.second->prerequisites.empty())
            ready.insert(entry.second);
}

void CutDependencyGraph::release(const void *key, NodeSet &newlyReady)
{
    auto it = nodeOfKey.find(key);
    if (it == nodeOfKey.end())
        return;
    CutDependencyNode *node = it->second;
    nodeOfKey.erase(it);
    // If B waits for A and C, releasing A only shortens B's list; releasing C then empties it and
    // makes B ready.
    for (CutDependencyNode *d : node->dependents) {
        d->prerequisites.erase(node);
        if (d->prerequisites.empty()) {
            ready.insert(d);
            newlyReady.insert(d);
        }
    }
    // Nodes it waited for must not keep a pointer to it.
    for (CutDependencyNode *p : node->prerequisites)
        p->dependents.erase(node);
    // Also covers a node that waited for itself, which the loop over dependents may just have put
    // into both sets.
    ready.erase(node);
    newlyReady.erase(node);
    delete node;
}

void CutDependencyGraph::removeKey(const void *key)
{
    NodeSet newlyReady;
    release(key, newlyReady);
}

void CutDependencyGraph::mergeKeyInto(const void *from, const void *into)
{
    CutDependencyNode *f = findNode(from);
    CutDependencyNode *t = findNode(into);
    if (!f || !t || f == t)
        return;
    for (CutDependencyNode *p : f->prerequisites) {
        p->dependents.erase(f);
        // An edge between the two merged nodes is dropped, as it would make the remaining node
        // wait for itself.
        if (p != t) {
            p->dependents.insert(t);
            t->prerequisites.insert(p);
        }
    }
    for (CutDependencyNode *d : f->dependents) {
        d->prerequisites.erase(f);
        if (d != t) {
            d->prerequisites.insert(t);
            t->dependents.insert(d);
        }
    }
    // With its edges gone, removing the old node frees no dependents. Ready is not recomputed for
    // the moved edges, so collectReady has to follow a merge.
    f->prerequisites.clear();
    f->dependents.clear();
    removeKey(from);
}

// Edges point at nodes, not keys, so they survive the change of key.
void CutDependencyGraph::replaceKey(const void *oldKey, const void *newKey)
{
    auto it = nodeOfKey.find(oldKey);
    if (it == nodeOfKey.end() || oldKey == newKey)
        return;
    CutDependencyNode *node = it->second;
    nodeOfKey.erase(it);
    node->key = newKey;
    auto existing = nodeOfKey.find(newKey);
    if (existing != nodeOfKey.end()) {
        unmapped.insert(existing->second);
        existing->second = node;
    } else {
        nodeOfKey.emplace(newKey, node);
    }
}

// A node is either in the map or in unmapped, so the two loops delete each one once.
void CutDependencyGraph::clear()
{
    for (const auto &entry : nodeOfKey)
        delete entry.second;
    for (CutDependencyNode *n : unmapped)
        delete n;
    nodeOfKey.clear();
    unmapped.clear();
    ready.clear();
}
