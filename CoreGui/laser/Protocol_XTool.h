#pragma once

#include "Protocol_GCode.h"

// xTool machines: GRBL-style replies, identified by their own query.
class Protocol_XTool : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_XTool();

    QString DeviceTypeName() override;
    bool IsXTool() override;
    bool SupportsContinuousFrame() override;
    bool CanFire() override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;
};
