/*
 * Decodes the text replies of xTool machines: status reports become the owner's position, and the
 * answer to M100 yields a model. The parsing sits in static functions that touch only their
 * arguments, so it works without a connection.
 */
#include "Protocol_GCode_Thread_XTool.h"

#include "Protocol_GCode_Base.h"

#include <QList>

#include <cmath>

Protocol_GCode_Thread_XTool::Protocol_GCode_Thread_XTool(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread_Grbl(owner)
{
}

bool Protocol_GCode_Thread_XTool::ParseReply(const QByteArray &reply, float position[4])
{
    QByteArray line = reply;
    if (line.startsWith('<'))
        line.remove(0, 1);
    if (line.endsWith('>'))
        line.chop(1);
    QList<QByteArray> fields;
    if (line.contains('|')) {
        fields = line.split('|');
    } else {
        // Without a '|' there are no fields to split, so the text from the position tag onward
        // becomes the only one. The lower-case copy serves the search alone; its offsets also fit
        // the original line.
        const QByteArray lower = line.toLower();
        int at = lower.indexOf("mpos:");
        if (at < 0)
            at = lower.indexOf("wpos:");
        if (at < 0)
            return false;
        fields.append(line.mid(at));
    }
    for (const QByteArray &field : std::as_const(fields)) {
        const QByteArray head = field.left(5).toLower();
        if (head != "mpos:" && head != "wpos:")
            continue;
        QList<QByteArray> parts = field.mid(5).split(',');
        if (parts.size() < 2)
            return false;
        for (int i = 0; i < parts.size() && i < 4; ++i) {
            QByteArray part = parts.at(i);
            if (part.startsWith(','))
                part.remove(0, 1);
            if (part.endsWith('>'))
                part.chop(1);
            bool ok = false;
            // From "<Idle|MPos:1.5,nan,2>" the caller gets position[0] = 1.5 and position[2] = 2,
            // and position[1] keeps its old value.
            const float value = part.toFloat(&ok);
            // A machine position that is no finite number never becomes an origin.
            if (ok && std::isfinite(value))
                position[i] = value;
        }
        return true;
    }
    return false;
}

bool Protocol_GCode_Thread_XTool::ParseModelLine(const QByteArray &line, QByteArray &model)
{
    if (!line.startsWith("M100 "))
        return false;
    model = line.mid(5);
    if (model.startsWith('"'))
        model.remove(0, 1);
    if (model.endsWith('"'))
        model.chop(1);
    return true;
}

void Protocol_GCode_Thread_XTool::ParseStatusReport(QByteArray line)
{
    if (ParseReply(line, protocol->position))
        ++protocol->positionReports;
}
