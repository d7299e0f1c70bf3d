/*
 * Adapts the shared G-code protocol to one board family by overriding its command hooks: the base
 * class builds moves and jobs, and these methods supply the homing, tool and air text that goes
 * into them.
 */
#pragma once

#include "Protocol_GCode.h"

// FabKit machines on Smoothieware-style boards, found by their USB identity.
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
    // Appends the newline itself, so callers pass the bare command.
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;
    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray FocusCommand() override;
};
