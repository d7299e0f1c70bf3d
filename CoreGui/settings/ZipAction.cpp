/*
 * Searches, walks and frees a tree of nodes by plain recursion over their child lists.
 */
#include "ZipAction.h"

ZipAction::~ZipAction()
{
    clearChildren();
}

ZipAction *ZipAction::find(const QString &key, const QVariant &value) const
{
    for (ZipAction *child : children) {
        // A node without the key reads as an invalid value, so a search for an invalid value would
        // match it.
        if (child->properties.value(key) == value)
            return child;
        if (ZipAction *found = child->find(key, value))
            return found;
    }
    return nullptr;
}

void ZipAction::collect(const QString &key, const QVariant &value, QVector<ZipAction *> &list) const
{
    forEach([&](ZipAction *node) {
        if (node->properties.value(key) == value)
            list.append(node);
    });
}

void ZipAction::forEach(const std::function<void(ZipAction *)> &operation) const
{
    for (ZipAction *child : children) {
        // The operation must not delete the child, which is walked next.
        operation(child);
        child->forEach(operation);
    }
}

int ZipAction::row() const
{
    if (!parent)
        return 0;
    return parent->children.indexOf(const_cast<ZipAction *>(this));
}

void ZipAction::clearChildren()
{
    // The list is emptied first, so it never names a node being deleted; each child's destructor
    // then clears its own level.
    const QVector<ZipAction *> old = children;
    children.clear();
    qDeleteAll(old);
}
