#pragma once

#include "GCodeProfileConfig.h"
#include "GCodeValue.h"
#include "Protocol_GCode_Base.h"

#include <QChar>

class GCodeBlocks;
class GCodeProfiles;

// The "Custom GCode" device: every command comes from the user-editable templates of a built-in
// flavour, overlaid by the device's own blocks.
class Protocol_GCode_Generic : public Protocol_GCode_Base
{
    Q_OBJECT

public:
    Protocol_GCode_Generic();
    ~Protocol_GCode_Generic() override;

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    void LoadDeviceSettings() override;
    bool Start() override;
    bool AllowsComms() override;
    bool HasConsole() override;
    bool IsGrbl() override;
    bool HasGenericGCodeConfig() override;
    bool HasBaudRateChoice() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool SupportsAutoFocus() override;
    bool SupportsConstantPowerOption() override;
    bool SupportsCutThrough() override;
    bool UsesSValue() override;
    float PowerScale() override;
    void SetPowerScale(float sValueFor100Pct) override;
    bool CanFire() override;
    bool SupportsContinuousFrame() override;
    bool CanJogContinuousXY() override;
    bool CanJogContinuousZ() override;
    bool CanJogContinuousA() override;
    void SetEstimatedJobTime(float seconds) override;
    bool IsQuietError(const QString &line) override;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;

    // The template-related settings of the device profile.
    void LoadGenericSettings();
    // Stores the user's block texts; texts equal to a block's default are not kept.
    void SetBlocks(const QVariantMap &userBlocks);
    QString FlavorName(int index) const;
    QString FlavorTitle(int index) const;
    Protocol_GCode_Thread *CreateThread();

    GCodeBlocks *blocks = nullptr; // owned
    GCodeValues jobValues;
    GCodeValues immediateValues;
    QChar commentOpen = QLatin1Char(';');
    QChar commentClose;
    bool suppressComments = false;
    GCodeProfileConfig profileConfig;
    bool supportsContinuousJogXY = false;
    bool supportsContinuousJogZ = false;
    bool supportsContinuousJogA = false;
    bool dwellIsMilliseconds = false;
    bool toolStateIsAutomatic = false;
    GCodeProfiles *profiles = nullptr; // owned
    bool variableLaserPower = true;

private:
    void SelectFlavor();
};
