#pragma once

// One primitive of a path: a line or a cubic between two vertex indices.
struct PathPrim
{
    enum Kind { Line = 0, Cubic = 1 };

    bool operator==(const PathPrim &o) const
    {
        return kind == o.kind && start == o.start && end == o.end;
    }
    bool operator!=(const PathPrim &o) const { return !(*this == o); }

    int kind = Line;
    int start = 0;
    int end = 0;
};
