#pragma once

#include "Protocol_GCode.h"

// Cubiio 2 machines, reached over HTTP.
class Protocol_Cubiio : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Cubiio();

    QString DeviceTypeName() override;
    bool GetTCPPort(quint16 &port) override;
    bool SupportsStartFrom() override;
    bool SupportsUserOrigin() override;
    bool DefaultRelativeZOnly() override;
    bool SupportsRotary() override;
    bool HasFileStorage() override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;
};
