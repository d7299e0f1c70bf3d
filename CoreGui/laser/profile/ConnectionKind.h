#pragma once

#include <QString>
#include <QVector>

class Connection;

// One entry of the process-wide table of connection kinds: the id kept in memory, the name kept
// in device files, what the user sees, and how the transport is made.
struct ConnectionKind
{
    using Factory = Connection *(*)(bool serialAsync);

    QString internalName;
    QString title;
    QString icon;
    int id = -1;
    Factory factory = nullptr;
};

// The table, in registration order. Filled once at start-up by registerConnectionKinds().
const QVector<ConnectionKind> &connectionKinds();

// Appends an entry; an id or internal name already present is reported and not replaced.
bool addConnectionKind(const ConnectionKind &kind);

// Empties the table (tests and shut-down only).
void clearConnectionKinds();

// The first entry with that id, or null.
const ConnectionKind *connectionKindEntry(int id);

// The first entry whose internal name equals the text exactly, or null.
const ConnectionKind *connectionKindByName(const QString &internalName);

// True for the kinds that reach the machine over a network (UDP, TCP, bridge, HTTP).
bool IsNetworkConnection(int kind);
