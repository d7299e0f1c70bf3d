#pragma once

#include <vector>

// An ordered list of path groups; every vector operation applies.
template <typename Paths>
struct MultiPathsConcept : std::vector<Paths>
{
    using PathsType = Paths;
    using Rect = typename Paths::Rect;
    using std::vector<Paths>::vector;

    // The unite of the groups' extents, starting from the empty rectangle.
    Rect extent() const
    {
        Rect result;
        for (const Paths &group : *this)
            result.unite(group.extent());
        return result;
    }
};
