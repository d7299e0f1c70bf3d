/*
 * Reads Marlin position reports straight into the protocol's position, word by word, and counts a
 * report once if at least one axis was readable.
 */
#include "Protocol_GCode_Thread_Marlin.h"

#include "Protocol_GCode_Base.h"

Protocol_GCode_Thread_Marlin::Protocol_GCode_Thread_Marlin(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}

void Protocol_GCode_Thread_Marlin::ParseStatusReport(QByteArray line)
{
    if (!line.startsWith("X:"))
        return;
    const QList<QByteArray> words = line.split(' ');
    bool read = false;
    for (const QByteArray &word : words) {
        if (word.isEmpty())
            continue;
        // The X, Y and Z after "Count" are stepper counts and would overwrite the coordinates.
        if (word.size() == 5 && word.toUpper() == "COUNT")
            break;
        const char letter = word.at(0);
        if (letter == 'E')
            break;
        if (letter != 'A' && letter != 'X' && letter != 'Y' && letter != 'Z')
            continue;
        bool ok = false;
        // Skips the letter and its colon: "X:10.00" gives 10.
        const float value = word.mid(2).toFloat(&ok);
        if (!ok)
            continue;
        const float sign = protocol->signFactor;
        const bool swap = protocol->swapXY;
        if (letter == 'A')
            protocol->position[3] = value;
        else if (letter == 'X')
            protocol->position[swap ? 1 : 0] = value * sign;
        else if (letter == 'Y')
            protocol->position[swap ? 0 : 1] = value * sign;
        else
            protocol->position[2] = value;
        read = true;
    }
    if (read)
        ++protocol->positionReports;
}
