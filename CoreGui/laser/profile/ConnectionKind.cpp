/*
 * Keeps one process-wide list of connection kinds in a function-local static, so it is built on
 * first use. Registration refuses a second entry with the same id or name; lookups scan in order
 * and return pointers into the list, which a later append or clear can leave dangling.
 */
#include "ConnectionKind.h"

#include <QDebug>

namespace {
QVector<ConnectionKind> &table()
{
    static QVector<ConnectionKind> kinds;
    return kinds;
}
}

const QVector<ConnectionKind> &connectionKinds()
{
    return table();
}

bool addConnectionKind(const ConnectionKind &kind)
{
    for (const ConnectionKind &k : table()) {
        if (k.id == kind.id || k.internalName == kind.internalName) {
            qWarning() << "Connection kind registered twice:" << kind.id << kind.internalName;
            return false;
        }
    }
    table().append(kind);
    return true;
}

void clearConnectionKinds()
{
    table().clear();
}

const ConnectionKind *connectionKindEntry(int id)
{
    for (const ConnectionKind &k : table())
        if (k.id == id)
            return &k;
    return nullptr;
}

const ConnectionKind *connectionKindByName(const QString &internalName)
{
    for (const ConnectionKind &k : table())
        if (k.internalName == internalName)
            return &k;
    return nullptr;
}

bool IsNetworkConnection(int kind)
{
    // These ids are fixed here and not read from the table, so registering another network kind
    // also means extending this test.
    return kind == 2 || kind == 3 || kind == 4 || kind == 7;
}
