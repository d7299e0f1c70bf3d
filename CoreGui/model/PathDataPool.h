#pragma once

#include "PathArrayBlock.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>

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

    // Numbers the pooled arrays 0, 1, ... in ascending order of their keys, for a save.
    void assignIds();
    // The id assigned to the array pooled under the block's key; -1 when it has none.
    int idOf(const PathArrayBlock *block) const { return ids.value(block, -1); }

    // Empties the entries, the ids and the file ids; writtenIds is the save's to empty.
    void clear();
    // Removes the entry of key, if any, and tells its block it is no longer registered.
    void dropKey(const QByteArray &key);
    // Called by a block that dies or is written to.
    void forget(PathArrayBlock *block);

    PathArrayBlock *find(const QByteArray &key) const { return byKey.value(key, nullptr); }
    int size() const { return byKey.size(); }

    QMap<QByteArray, PathArrayBlock *> byKey;
    QSet<int> writtenIds;                       // ids already written in the save under way
    QHash<const PathArrayBlock *, int> ids;     // assigned before a save
    QMap<int, QByteArray> keyOfId;              // met while reading a file

private:
    template<typename Array>
    void intern(Array &array, const QByteArray &key, int id);
    void releaseAll();
};
