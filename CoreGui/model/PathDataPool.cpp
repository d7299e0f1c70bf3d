#include "PathDataPool.h"

#include "PathShape.h"

PathDataPool::~PathDataPool()
{
    releaseAll();
}

void PathDataPool::releaseAll()
{
    for (PathArrayBlock *block : qAsConst(byKey)) {
        block->registeredIn = nullptr;
        block->key.clear();
    }
    byKey.clear();
    ids.clear();
}

void PathDataPool::clear()
{
    releaseAll();
    ids.clear();
    keyOfId.clear();
}

void PathDataPool::assignIds()
{
    // QByteArray orders bytes as unsigned and a prefix before its extensions, so the map's
    // order is the key order; the empty key comes first.
    ids.clear();
    int n = 0;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        ids.insert(it.value(), n++);
}

void PathDataPool::dropKey(const QByteArray &key)
{
    auto it = byKey.find(key);
    if (it == byKey.end())
        return;
    PathArrayBlock *block = it.value();
    byKey.erase(it);
    ids.remove(block);
    block->registeredIn = nullptr;
    block->key.clear();
}

void PathDataPool::forget(PathArrayBlock *block)
{
    auto it = byKey.find(block->key);
    if (it != byKey.end() && it.value() == block)
        byKey.erase(it);
    // A later block at the same address must not inherit the id.
    ids.remove(block);
}

template<typename Array>
void PathDataPool::intern(Array &array, const QByteArray &key, int id)
{
    // A block registered in another pool gets a private copy, so each block has one pool.
    if (array.block()->registeredIn && array.block()->registeredIn != this)
        array.edit();
    array.pool = this;

    using Block = typename Array::Block;
    PathArrayBlock *pooled = find(key);
    if (!pooled) {
        Block *own = array.block();
        byKey.insert(key, own);
        own->registeredIn = this;
        own->key = key;
    } else if (pooled != array.block() && pooled->kind == array.block()->kind) {
        array.adopt(static_cast<Block *>(pooled));
    }
    if (id >= 0)
        keyOfId.insert(id, key);
}

void PathDataPool::internPrims(PathShape *path, int id)
{
    intern(path->prims, PathShape::hashPrims(path->prims.items()), id);
}

void PathDataPool::internVerts(PathShape *path, int id)
{
    intern(path->verts, PathShape::hashVerts(path->verts.items()), id);
}
