#pragma once

#include <cstdint>
#include <vector>

// A group of paths and its kind, 0 for a new group.
template <typename Path>
struct PathsConcept
{
    using PathType = Path;
    using Rect = typename Path::Rect;

    // The unite of the paths' extents, starting from the empty rectangle; paths of kind 16 and
    // 17 count as empty.
    Rect extent() const
    {
        Rect result;
        for (const Path &path : paths)
            result.unite(path.takesPartInExtents() ? path.extent() : Rect());
        return result;
    }

    std::vector<Path> paths;
    std::uint8_t kind = 0;
};
