#pragma once

#include <QByteArray>
#include <QDebug>

// Traffic and diagnostic lines of the transports, written only while debug logging is on.
// Error lines use qWarning and are written always.
namespace ConnectionLog {
bool enabled();
// "O:" / "  I:" style traffic line: lower-case hex, or the bytes as text for text-based ports.
void traffic(const char *label, const QByteArray &bytes, bool asText = false);
}

#define CONNECTION_DEBUG()                                                                                      \
    for (bool connectionDebugOnce = ConnectionLog::enabled(); connectionDebugOnce; connectionDebugOnce = false)  \
    qDebug()
