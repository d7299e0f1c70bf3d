/*
 * Turns the status reports of Smoothieware boards into the owner's position and answers two
 * questions about how such boards acknowledge lines. Each report is split into fields, and the
 * first machine or work position field found is decoded and ends the search.
 */
#include "Protocol_GCode_Thread_Smoothie.h"

#include "Protocol_GCode_Base.h"

#include <QStringList>

Protocol_GCode_Thread_Smoothie::Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}

bool Protocol_GCode_Thread_Smoothie::FireLinesUnacknowledged()
{
    return true;
}

bool Protocol_GCode_Thread_Smoothie::EmptyLinesAnswered()
{
    return true;
}

void Protocol_GCode_Thread_Smoothie::ParseStatusReport(QByteArray line)
{
    const QStringList fields = StatusFields(line);
    for (const QString &field : fields) {
        if (!field.startsWith(QLatin1String("mpos:"), Qt::CaseInsensitive)
            && !field.startsWith(QLatin1String("wpos:"), Qt::CaseInsensitive))
            continue;
        QStringList parts = field.mid(5).split(QLatin1Char(','));
        if (parts.size() < 2)
            return;
        // X and Y go through the owner's sign and swap. With swapXY set and a signFactor of -1,
        // "MPos:10,20,3" gives position[0] = -20 and position[1] = -10, while Z stays 3.
        const float sign = protocol->signFactor;
        const bool swap = protocol->swapXY;
        for (int i = 0; i < parts.size() && i < 4; ++i) {
            QString part = parts.at(i);
            if (part.endsWith(QLatin1Char('>')))
                part.chop(1);
            bool ok = false;
            const float value = part.toFloat(&ok);
            if (!ok)
                continue;
            switch (i) {
            case 0: protocol->position[swap ? 1 : 0] = value * sign; break;
            case 1: protocol->position[swap ? 0 : 1] = value * sign; break;
            case 2: protocol->position[2] = value; break;
            default: protocol->position[3] = value; break;
            }
        }
        ++protocol->positionReports;
        return;
    }
}
