/*
 * Adapts the shared G-code protocol to Marlin by overriding its virtual methods, so code holding
 * the base class gets Marlin's answers and commands. Capability queries return plain bools, short
 * commands come back as byte arrays, and the job writers put their moves into a buffer the caller
 * owns. The three public marlin fields hold per-device options.
 */
#pragma once

#include "Protocol_GCode.h"

// Splits a reply line at blanks; every word that starts with a letter is stored under it
// (without the letter), a later word replacing an earlier one.
void MarlinSplitWords(const QByteArray &line, QMap<char, QByteArray> &words);

// Marlin firmware driving a laser.
class Protocol_Marlin : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Marlin();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    bool HasSettingsTable() override;
    void SettingsTable(QVector<MachineSetting> &rows) override;
    bool ReadSettings(QMap<int, QVariant> &values) override;
    // Takes the same integer-keyed map that ReadSettings fills, so keys must mean the same setting
    // in both directions.
    bool WriteSettings(const QMap<int, QVariant> &values) override;
    // The values of an "M503 S0" report.
    static void ParseSettingsReport(const QByteArray &report, QMap<int, QVariant> &values);
    bool SupportsG0Overscan() override;
    bool SupportsMarlinToolIndex() override;
    bool SupportsMarlinM3() override;
    bool SupportsMarlinInlinePower() override;
    bool CanFire() override;
    bool SupportsAirAssist() override;
    Protocol_GCode_Thread *CreateThread() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    float PowerScale() override;
    // The scale is the S value that stands for full power, whereas FireCommand takes percent: with
    // a scale of 255, 20 percent corresponds to S51.
    void SetPowerScale(float sValueFor100Pct) override;
    bool UsesSValue() override;
    QByteArray HomeCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray PositionQueryCommand() override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    QByteArray JobEndCommand(int originMode) override;
    bool EmitsProgramEnd() override;
    void WriteJobStart(const QVector<Shape *> &shapes, int originMode, QByteArray &out) override;
    // The array parameter is really a pointer, so the compiler does not check that two floats are
    // passed.
    void WriteVectorMove(int kind, const float target[2], QByteArray &out, bool withZ, float z,
                         bool force) override;
    void WriteLaserOffForZ(QByteArray &out) override;
    bool AtZ(double z) const override;
    void WriteRasterMove(int kind, const float target[2], QByteArray &out,
                         bool rapidForBlank) override;
    void WritePowerChange(int kind, QByteArray &out, bool force) override;

protected:
    // " P<tool>" when a tool index is set.
    QByteArray ToolWord() const;
    void WriteRapidFeed(QByteArray &out);

public:

    bool marlinUseM3 = false;
    // In Marlin's inline mode the laser power is planned together with the moves, keeping power
    // changes in step with motion.
    bool marlinUseInlinePower = false;
    int marlinToolIndex = 0;
};
