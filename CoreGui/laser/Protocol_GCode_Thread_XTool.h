#pragma once

#include "Protocol_GCode_Thread_Grbl.h"

// The streaming thread of xTool machines: GRBL error texts, and status reports read the xTool
// way (the first machine or work position field, as reported, without any axis mapping).
class Protocol_GCode_Thread_XTool : public Protocol_GCode_Thread_Grbl
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_XTool(Protocol_GCode_Base *owner);

    void ParseStatusReport(QByteArray line) override;

    // Reads the position of one status report into position (x, y, z, a); parts that are not
    // numbers leave their value as it was. False when the report holds no position field.
    static bool ParseReply(const QByteArray &line, float position[4]);
    // The model of the machine's answer to M100: the rest of a line that begins "M100 ",
    // without surrounding double quotes. False for any other line.
    static bool ParseModelLine(const QByteArray &line, QByteArray &model);
};
