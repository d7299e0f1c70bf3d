/*
 * Orders node references descending, using std::greater because plain > on unrelated pointers has
 * no guaranteed order.
 */
#include "NodeRef.h"

#include <functional>

bool NodeRefGreater(const NodeRef &a, const NodeRef &b)
{
    if (a.shape != b.shape)
        return std::greater<const Shape *>()(a.shape, b.shape);
    return a.vertexIndex > b.vertexIndex;
}
