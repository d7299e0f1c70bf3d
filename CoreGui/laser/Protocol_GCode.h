#pragma once

#include "Protocol_GCode_Base.h"

// The classic G-code protocol: fixed dialect commands, the settings read shared by its flavours
// and a streaming thread chosen by each flavour.
class Protocol_GCode : public Protocol_GCode_Base
{
    Q_OBJECT

public:
    Protocol_GCode();

    void LoadDeviceSettings() override;
    bool Start() override;
    // A new, not started streaming thread of the flavour.
    virtual Protocol_GCode_Thread *CreateThread() = 0;
};
