#pragma once

#include "LocalCommandPort.h"

#include <QByteArray>
#include <QString>

// One datagram of the local command port, parsed: the whole datagram is the command, keywords
// are exact ASCII and a path is the rest after its prefix, as UTF-8. No Qt objects, no state.
struct LocalCommand
{
    enum Kind { Empty, Unknown, LoadFile, ForceLoad, Close, ForceClose, Import, Start, Status, Ping };

    // Longer datagrams are not commands of this port.
    static constexpr int MaxDatagramBytes = LocalCommandMaxBytes;

    static LocalCommand parse(const QByteArray &datagram);
    // The reply to a command the port cannot take.
    static const char *unknownReply() { return "?"; }

    Kind kind = Empty;
    QString path;
};
