#include "ConnectionLog.h"

Q_LOGGING_CATEGORY(lcConnection, "zentrel.connection", QtWarningMsg)

namespace ConnectionLog {

bool enabled()
{
    return lcConnection().isDebugEnabled();
}

void traffic(const char *label, const QByteArray &bytes, bool asText)
{
    if (!enabled())
        return;
    if (asText)
        qCDebug(lcConnection).noquote() << label << QString::fromLatin1(bytes);
    else
        qCDebug(lcConnection).noquote() << label << QString::fromLatin1(bytes.toHex(' '));
}

}
