#pragma once

#include "Protocol_GCode.h"

#include <QByteArray>

// The Kivlaser Pro: the Kivlaser 2 answers plus files stored on the machine.
class Protocol_Kivlaser3 : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Kivlaser3();

    QString DeviceTypeName() override;
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    bool GetTCPPort(quint16 &port) override;
    bool CanReadMachineDynamics() override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsAutoFocus() override;
    bool SupportsSupportHeight() override;
    bool SupportsAirAssistPower() override;
    bool CanFire() override;
    bool SupportsRotary() override;
    bool SupportsRotaryAxis(int axis) override;
    bool HasFileStorage() override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;

    // The focus offset and firmware files on the machine's storage are not reached yet: these
    // fail and change nothing.
    bool ReadFocusOffset(float &offset) override;
    bool WriteFocusOffset(float offset) override;
    using Protocol::UpdateFirmware;
    bool UpdateFirmware(const QByteArray &image, const QByteArray &path) override;
    bool StoresFocusOffset() override;
    bool NegatesQueriedZ() override;
    MakerHead MakerHeadCommands() override;
    bool OffersMakerHelpLinks() override;
    bool HidesOriginWhenSimple() override;
    bool FocusesBelowBedZero() override;
    bool QueuesJobFiles() override;
    bool HasHighPowerMode() override;
};
