#pragma once

#include "PathArrayBlock.h"

#include <QByteArray>
#include <QMap>

class PathShape;

// A document's pool of shared path arrays of one kind, keyed by the MD5 of their content. The
// pool holds no reference: an entry lives as long as some path holds its block.
class PathDataPool
{
public:
    PathDataPool() = default;
    PathDataPool(const PathDataPool &) = delete;
    PathDataPool &operator=(const PathDataPool &) = delete;
    ~PathDataPool();

    // Makes the path hold the pool's array for its content, registering its own when the pool
    // has none; id >= 0 records the file id of the key.
    void internPrims(PathShape *path, int id);
    void internVerts(PathShape *path, int id);

    void clear();
    // Removes the entry of key, if any, and tells its block it is no longer registered.
    void dropKey(const QByteArray &key);
    // Called by a block that dies or is written to.
    void forget(PathArrayBlock *block);

    PathArrayBlock *find(const QByteArray &key) const { return byKey.value(key, nullptr); }
    int size() const { return byKey.size(); }

    QMap<QByteArray, PathArrayBlock *> byKey;
    QMap<int, QByteArray> keyOfId;

private:
    template<typename Array>
    void intern(Array &array, const QByteArray &key, int id);
    void releaseAll();
};
