#pragma once

#include "Protocol_GCode_Thread.h"

// The streaming thread of Smoothieware boards: their status reports; "fire" lines go
// unacknowledged.
class Protocol_GCode_Thread_Smoothie : public Protocol_GCode_Thread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *owner);

    void ParseStatusReport(QByteArray line) override;
    bool FireLinesUnacknowledged() override;
    bool EmptyLinesAnswered() override;
};
