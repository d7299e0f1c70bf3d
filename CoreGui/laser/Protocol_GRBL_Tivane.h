#pragma once

#include "Protocol_GRBL.h"
#include "TivaneDeviceData.h"

#include <QJsonObject>
#include <QVector>

#include <cstdint>

// Tivane machines: GRBL with a Z focus offset, device data kept on the machine and three
// temperature sensors of the cooling.
class Protocol_GRBL_Tivane : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_GRBL_Tivane();

    QString DeviceTypeName() override;
    bool SupportsAutoFocus() override;
    bool HasZFocusOffset() override;
    float DefaultZFocusOffset() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    bool SupportsJogCommand() override;

    // The Z probe: the device data the sequence depends on are read before the first focus,
    // the focus offset from the profile when it is stale.
    bool FocusZ(float value) override;
    QByteArray FocusCommand() override;
    void RefreshFocusOffset() override;
    // Reads the profile's ZFocusOffset (mm) when the offset is stale; kept when missing.
    void LoadZFocusOffset();

    bool HasDeviceInformation() override;
    bool OffersFocusButton() override;
    // Asks the machine for its device data (byte 0xB2): keeps the reply lines and reads the
    // "INFO:" line into deviceInfo.
    bool ReadDeviceData() override;
    // The camera calibration as the machine keeps it: 17 numbers (19 with the image size).
    bool ReadLensData() override;
    bool WriteLensData() override;
    // The camera values into the profile's settings; false with fewer than 17.
    static bool RestoreCameraValues(const QVector<float> &values, QJsonObject &settings);
    // The "SetCameraValue:" line of the profile's settings.
    static QByteArray CameraValueCommand(const QJsonObject &settings);
    // Asks for the sensor readings (byte 0xB1); with at least four, the temperatures follow
    // from readings 0, 3 and 2. A reply without them leaves the temperatures as they were.
    bool ReadTemperatures() override;
    void DeviceIdentity(QByteArray &name, QByteArray &hardwareVersion, QByteArray &softwareVersion) override;
    void CoolingTemperatures(float &room, float &outlet, float &tank) override;

    // Degrees Celsius of one 12-bit sensor reading.
    static float SensorTemperature(int32_t reading);
    // The "INFO:" line of a reply into the device data; false when there is none.
    static bool ParseDeviceInfo(const QByteArray &reply, TivaneDeviceData &info);
    // The readings of the reply's "ADC:" part, empty when it has none.
    static QVector<int32_t> ParseSensorReadings(const QByteArray &reply);

    QByteArray deviceData;
    float zFocusOffset = 6.0f; // mm between the probe's touch and the focus height
    bool zFocusOffsetStale = true;
    TivaneDeviceData deviceInfo;
    QVector<int32_t> sensorReadings;
    float roomTemperature = 0;
    float outletTemperature = 0;
    float tankTemperature = 0;

private:
    // Sends a request and returns the reply lines up to the machine's "ok"; empty when the
    // protocol is not started or refused to send.
    QByteArray request(const QByteArray &bytes);
};
