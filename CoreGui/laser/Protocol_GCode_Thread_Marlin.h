#pragma once

#include "Protocol_GCode_Thread.h"

// The streaming thread of Marlin controllers: their "X:" position reports.
class Protocol_GCode_Thread_Marlin : public Protocol_GCode_Thread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Marlin(Protocol_GCode_Base *owner);

    void ParseStatusReport(QByteArray line) override;
};
