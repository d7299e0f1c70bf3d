#pragma once

#include "Protocol_GCode.h"

// FabKit machines on Smoothieware-style boards.
class Protocol_FabKit : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_FabKit();

    QString DeviceTypeName() override;
    bool FindsPortItself() override;
    bool SupportsAutoFocus() override;
    bool PausesNatively() override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;
};
