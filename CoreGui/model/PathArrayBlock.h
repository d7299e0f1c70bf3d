#pragma once

#include <QByteArray>
#include <QSharedData>

class PathDataPool;

// The shared block under a pooled path array. A block that a pool has registered knows that
// pool and its key and takes the key out again when it is freed or written to, so no pool ever
// points at freed or changed data, whichever holder lets go last.
class PathArrayBlock : public QSharedData
{
public:
    enum Kind { Prims = 0, Verts = 1 };

    explicit PathArrayBlock(Kind kind) : kind(kind) {}
    PathArrayBlock(const PathArrayBlock &other) : QSharedData(other), kind(other.kind) {}
    PathArrayBlock &operator=(const PathArrayBlock &) = delete;
    ~PathArrayBlock();

    // Takes the block's key out of the pool that registered it.
    void unregister();
    int holders() const { return ref.loadRelaxed(); }

    const Kind kind;
    PathDataPool *registeredIn = nullptr;
    QByteArray key;
};
