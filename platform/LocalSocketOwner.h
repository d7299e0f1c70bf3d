#pragma once

#include <QString>
#include <QtGlobal>

// Who owns a UDP socket of this machine, found by its local port in the kernel's socket tables
// (/proc/net/udp and /proc/net/udp6): the local command port answers only the user's own
// programs, and a second start talks only to a port the user's own instance holds.
class LocalSocketOwner
{
public:
    enum Owner {
        OwnUser,   // every socket at the port belongs to this process's user
        OtherUser, // a socket at the port belongs to another user
        NoSocket,  // no socket is bound to the port (its sender has gone)
        Unchecked, // the tables cannot be read on this system
    };

    static Owner ofUdpPort(quint16 port);
    // The same over the text of the tables, for a given user; a missing table is an empty text.
    static Owner fromTables(const QByteArray &udp4, const QByteArray &udp6, quint16 port, uint uid);
};
