/*
 * Unregisters a block from its pool, which finds it by key, before clearing that key.
 */
#include "PathArrayBlock.h"

#include "PathDataPool.h"

PathArrayBlock::~PathArrayBlock()
{
    unregister();
}

void PathArrayBlock::unregister()
{
    if (registeredIn)
        registeredIn->forget(this);
    registeredIn = nullptr;
    key.clear();
}
