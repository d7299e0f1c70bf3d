/*
 * Checks the graph that holds items back until others are done. addEdge makes its first key wait
 * for its second and creates nodes as needed; collectReady gathers the nodes that wait for
 * nothing, and release takes a finished node out and reports the nodes this sets free. Keys are
 * bare addresses, so shapes and passes can share one graph.
 */
#include "CutDependencyGraph.h"

#include <gtest/gtest.h>

namespace {

// Keys only need distinct addresses.
int keys[8];

TEST(CutDependencyGraph, NodesWithoutEdgesAreAllReady)
{
    CutDependencyGraph g;
    g.createNode(&keys[0], 0);
    g.createNode(&keys[1], 0);
    g.collectReady();
    EXPECT_EQ(g.ready.size(), 2u);
}

TEST(CutDependencyGraph, AddEdgeCreatesMissingNodesOnce)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 1);
    // Both nodes exist by now: the edge is not doubled, and the kind of keys[1] stays 1 although 0
    // is passed.
    g.addEdge(&keys[0], 0, &keys[1], 0);
    ASSERT_EQ(g.nodeOfKey.size(), 2u);
    EXPECT_EQ(g.findNode(&keys[1])->kind, 1);
    EXPECT_EQ(g.findNode(&keys[0])->prerequisites.size(), 1u);
    EXPECT_EQ(g.findNode(&keys[1])->dependents.size(), 1u);
}

TEST(CutDependencyGraph, ReleasingTheLastPrerequisiteMakesReady)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 0);
    g.addEdge(&keys[0], 0, &keys[2], 0);
    g.collectReady();
    CutDependencyGraph::NodeSet fresh;
    // keys[0] waits for two nodes, so the first release still leaves it one prerequisite.
    g.release(&keys[1], fresh);
    EXPECT_TRUE(fresh.empty());
    g.release(&keys[2], fresh);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ((*fresh.begin())->key, &keys[0]);
    EXPECT_EQ(g.ready.count(*fresh.begin()), 1u);
}

TEST(CutDependencyGraph, PassReleaseFreesTheWholeNextPass)
{
    CutDependencyGraph g;
    // The values are never read; the addresses serve as the keys of the two passes.
    int pass1, pass2;
    for (int i = 0; i < 3; ++i) {
        g.addEdge(&pass1, 1, &keys[i], 0);      // pass 1 after its shapes
        g.addEdge(&keys[4 + i], 0, &pass1, 1);  // pass 2 shapes after pass 1
        g.addEdge(&pass2, 1, &keys[4 + i], 0);
    }
    g.collectReady();
    CutDependencyGraph::NodeSet fresh;
    for (int i = 0; i < 3; ++i)
        g.release(&keys[i], fresh);
    ASSERT_EQ(fresh.size(), 1u);
    // Emptied so that the next count covers just what the release of pass 1 sets free, namely
    // keys[4] to keys[6].
    fresh.clear();
    g.release(&pass1, fresh);
    EXPECT_EQ(fresh.size(), 3u);
}

TEST(CutDependencyGraph, ReplaceKeyKeepsEdges)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 0);
    // The node moves to the new key with its edges, so releasing keys[2] frees keys[0], which was
    // made to wait under the old key.
    g.replaceKey(&keys[1], &keys[2]);
    EXPECT_EQ(g.findNode(&keys[1]), nullptr);
    CutDependencyGraph::NodeSet fresh;
    g.release(&keys[2], fresh);
    EXPECT_EQ(fresh.size(), 1u);
}

TEST(CutDependencyGraph, UnknownOrRepeatedReleaseChangesNothing)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 0);
    g.collectReady();
    CutDependencyGraph::NodeSet fresh;
    // keys[5] never had a node, and keys[1] loses its node at its first release, so the second one
    // finds nothing to free.
    g.release(&keys[5], fresh);
    g.release(&keys[1], fresh);
    fresh.clear();
    g.release(&keys[1], fresh);
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(g.nodeOfKey.size(), 1u);
}

// Releasing a node that still waits (as the ordering does after a cycle) must not leave its
// prerequisites pointing at the freed node.
TEST(CutDependencyGraph, ReleaseOfAWaitingNodeLeavesNoDanglingEdge)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 0);
    // This closes a cycle, so keys[0] is released while it still waits for keys[1].
    g.addEdge(&keys[1], 0, &keys[0], 0);
    CutDependencyGraph::NodeSet fresh;
    g.release(&keys[0], fresh);
    EXPECT_TRUE(g.findNode(&keys[1])->dependents.empty());
    g.release(&keys[1], fresh);
    EXPECT_TRUE(g.nodeOfKey.empty());
}

TEST(CutDependencyGraph, RecreatedKeyKeepsTheOldNodeOwned)
{
    CutDependencyGraph g;
    g.addEdge(&keys[0], 0, &keys[1], 0);
    // The key now leads to a fresh node without dependents, while keys[0] stays linked to the old
    // one.
    g.createNode(&keys[1], 0);
    CutDependencyGraph::NodeSet fresh;
    g.release(&keys[1], fresh);
    EXPECT_TRUE(fresh.empty());     // the waiting node still waits for the replaced one
    g.clear();                      // frees both under the sanitizer's eye
    EXPECT_TRUE(g.nodeOfKey.empty());
}

} // namespace
