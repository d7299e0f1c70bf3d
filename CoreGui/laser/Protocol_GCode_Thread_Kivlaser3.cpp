/*
 * Adapts the streaming thread to a controller whose status reports carry more than the position.
 * ParseStatusReport hands each report to ParseReply, which walks its '|' fields and stores each
 * value as it is met; the numbers go into atomics, the two texts behind fieldsMutex.
 */
#include "Protocol_GCode_Thread_Kivlaser3.h"

#include "Protocol_GCode_Base.h"

#include <QList>
#include <QMutexLocker>

Protocol_GCode_Thread_Kivlaser3::Protocol_GCode_Thread_Kivlaser3(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}

bool Protocol_GCode_Thread_Kivlaser3::FireLinesUnacknowledged()
{
    return true;
}

bool Protocol_GCode_Thread_Kivlaser3::EmptyLinesAnswered()
{
    return true;
}

void Protocol_GCode_Thread_Kivlaser3::ParseStatusReport(QByteArray line)
{
    ParseReply(line);
}

QByteArray Protocol_GCode_Thread_Kivlaser3::MachineType() const
{
    QMutexLocker locker(&fieldsMutex);
    return machineType;
}

QByteArray Protocol_GCode_Thread_Kivlaser3::MachineStateText() const
{
    QMutexLocker locker(&fieldsMutex);
    return machineState;
}

void Protocol_GCode_Thread_Kivlaser3::ParseReply(const QByteArray &line)
{
    QByteArray text = line;
    if (text.startsWith('<'))
        text.remove(0, 1);
    if (text.endsWith('>'))
        text.chop(1);
    // Position names match in either case, the other field names only in capitals.
    for (const QByteArray &field : text.split('|')) {
        const QByteArray head = field.left(5).toUpper();
        if (head == "MPOS:" || head == "WPOS:") {
            const QList<QByteArray> values = field.mid(5).split(',');
            // Fields stored before this point stay; positionReports is not raised for this field.
            if (values.size() < 2)
                return; // a broken report: the rest of it is not trusted
            for (int i = 0; i < values.size() && i < 3; ++i) {
                bool ok = false;
                const float v = values.at(i).toFloat(&ok);
                // An unreadable value leaves its axis as it was, though the report still counts.
                // MPOS and WPOS share this target, so the later one in a report wins.
                if (ok && protocol != nullptr)
                    protocol->position[i] = v;
            }
            if (protocol != nullptr)
                ++protocol->positionReports;
        } else if (field.startsWith("LTMP:")) {
            bool ok = false;
            const float v = field.mid(5).toFloat(&ok);
            if (ok)
                laserTemperature = v;
        } else if (field.startsWith("MSTA:")) {
            // The getters copy under the same mutex, so a reader on another thread cannot meet a
            // half-replaced text.
            QMutexLocker locker(&fieldsMutex);
            machineState = field.mid(5);
        } else if (field.startsWith("MTYP:")) {
            QMutexLocker locker(&fieldsMutex);
            machineType = field.mid(5);
        } else if (field.startsWith("SSDF:")) {
            bool ok = false;
            const int v = field.mid(5).toInt(&ok);
            if (ok)
                ssdfValue = v;
        }
        // "MLID:" and anything else: not used.
    }
}
