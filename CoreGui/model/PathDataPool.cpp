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
}

void PathDataPool::clear()
{
    releaseAll();
    keyOfId.clear();
}

void PathDataPool::dropKey(const QByteArray &key)
{
    auto it = byKey.find(key);
    if (it == byKey.end())
        return;
    PathArrayBlock *block = it.value();
    byKey.erase(it);
    block->registeredIn = nullptr;
    block->key.clear();
}

void PathDataPool::forget(PathArrayBlock *block)
{
    auto it = byKey.find(block->key);
    if (it != byKey.end() && it.value() == block)
        byKey.erase(it);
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
