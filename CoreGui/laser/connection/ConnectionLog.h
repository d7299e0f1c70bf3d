#pragma once

#include <QByteArray>
#include <QLoggingCategory>

// Traffic and diagnostic lines of the transports; off unless debug logging switches the
// category on ("zentrel.connection.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcConnection)

namespace ConnectionLog {
bool enabled();
// "O:" / "  I:" style traffic line: lower-case hex, or the bytes as text for text-based ports.
void traffic(const char *label, const QByteArray &bytes, bool asText = false);
}
