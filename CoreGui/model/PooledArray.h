#pragma once

#include "PathArrayBlock.h"

#include <QExplicitlySharedDataPointer>
#include <QVector>

class PathDataPool;

// A copy-on-write array of path data with the pool it was interned into (none for copies).
template<typename T, PathArrayBlock::Kind K>
class PooledArray
{
public:
    struct Block : PathArrayBlock
    {
        Block() : PathArrayBlock(K) {}
        Block(const Block &o) : PathArrayBlock(o), items(o.items) {}
        QVector<T> items;
    };

    PooledArray() : d(new Block) {}
    // Copies share the data but not the pool link.
    PooledArray(const PooledArray &o) : d(o.d) {}
    PooledArray &operator=(const PooledArray &o)
    {
        assign(o);
        return *this;
    }
    PooledArray &operator=(const QVector<T> &items)
    {
        PooledArray fresh;
        fresh.d->items = items;
        assign(fresh);
        return *this;
    }

    // Takes over the other's data; the pool link is cleared. Nothing when both already share.
    void assign(const PooledArray &o)
    {
        if (o.d == d)
            return;
        d = o.d;
        pool = nullptr;
    }

    const QVector<T> &items() const { return d->items; }
    int size() const { return d->items.size(); }
    bool isEmpty() const { return d->items.isEmpty(); }
    const T &at(int i) const { return d->items.at(i); }
    const T &operator[](int i) const { return d->items.at(i); }
    typename QVector<T>::const_iterator begin() const { return d->items.cbegin(); }
    typename QVector<T>::const_iterator end() const { return d->items.cend(); }

    // The array for writing in place: a shared block is copied first (the copy is in no
    // pool), an unshared one leaves the pool whose key no longer matches it.
    QVector<T> &edit()
    {
        if (d->holders() > 1)
            d = QExplicitlySharedDataPointer<Block>(new Block(*d));
        else
            d->unregister();
        return d->items;
    }

    // Gives back spare capacity; the content and with it the key stay the same.
    void squeeze()
    {
        if (d->holders() == 1)
            d->items.squeeze();
    }

    // Lets go of the data for good; only the owner's destructor calls it.
    void release()
    {
        d.reset();
        pool = nullptr;
    }

    bool sharesWith(const PooledArray &o) const { return d == o.d; }
    int holders() const { return d->holders(); }
    Block *block() const { return d.data(); }
    void adopt(Block *shared)
    {
        d = QExplicitlySharedDataPointer<Block>(shared);
    }

    PathDataPool *pool = nullptr;

private:
    QExplicitlySharedDataPointer<Block> d;
};
