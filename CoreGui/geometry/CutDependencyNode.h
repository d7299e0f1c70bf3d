#pragma once

#include <unordered_set>

// One shape or pass of a plan section in the dependency graph.
struct CutDependencyNode
{
    enum Kind { Kind_Shape = 0, Kind_Pass = 1 };

    const void *key = nullptr;  // a Shape* or, for a pass, its CutSetting*
    int kind = Kind_Shape;
    std::unordered_set<CutDependencyNode *> prerequisites;
    std::unordered_set<CutDependencyNode *> dependents;
};
