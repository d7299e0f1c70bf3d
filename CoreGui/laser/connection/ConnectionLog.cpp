/*
 * Writes traffic lines through qDebug; the switch is tested before formatting, so no hex text is
 * built while logging is off.
 */
#include "ConnectionLog.h"

#include "DebugLog.h"

namespace ConnectionLog {

bool enabled()
{
    return DebugLogging();
}

void traffic(const char *label, const QByteArray &bytes, bool asText)
{
    if (!enabled())
        return;
    if (asText)
        qDebug().noquote() << label << QString::fromLatin1(bytes);
    else
        qDebug().noquote() << label << QString::fromLatin1(bytes.toHex(' '));
}

}
