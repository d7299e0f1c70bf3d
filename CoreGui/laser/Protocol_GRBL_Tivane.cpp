/*
 * Adds to GRBL what Tivane machines offer beyond it: probing for focus, device information,
 * temperatures and camera calibration kept on the machine. Queries go through request, which
 * collects the reply text, and static parsers then turn that text into fields. The hardware
 * version read this way also selects the probing sequence, so it has to be known before a focus
 * command is built. Camera values pass between the device's flat list and the profile's JSON in a
 * fixed order that reading and writing share.
 */
#include "Protocol_GRBL_Tivane.h"

#include "DeviceProfile.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"

#include <QJsonArray>

#include <cmath>

Protocol_GRBL_Tivane::Protocol_GRBL_Tivane()
{
    targetBufferSize = 250;
}

QString Protocol_GRBL_Tivane::DeviceTypeName()
{
    return QStringLiteral("Tivane");
}

bool Protocol_GRBL_Tivane::SupportsAutoFocus()
{
    return true;
}

bool Protocol_GRBL_Tivane::HasZFocusOffset()
{
    return true;
}

bool Protocol_GRBL_Tivane::FocusZ(float value)
{
    if (IsBusy() || !IsConnected())
        return false;
    // The probe sits elsewhere on other hardware: its version picks the sequence.
    if (deviceInfo.hardwareVersion.isEmpty())
        ReadDeviceData();
    // The offset must be current before the base class starts the focusing, because FocusCommand
    // prints it into the sequence.
    LoadZFocusOffset();
    return Protocol_GRBL::FocusZ(value);
}

QByteArray Protocol_GRBL_Tivane::FocusCommand()
{
    // An unknown version is treated like "1.0". With another version and an offset of 6, the head
    // moves 40.5 mm in X, probes fast, backs off 1 mm and probes again slowly. The touch point is
    // then declared Z-6.00, so "G0Z0" rises 6 mm before X returns by the same distance.
    const QByteArray &version = deviceInfo.hardwareVersion;
    const bool first = version.isEmpty() || version == "1.0";
    const QByteArray side = first ? "48" : "40.5";
    // The first hardware has a fixed probe height; later ones take the configured offset.
    const QByteArray height = first ? QByteArray("-10.0") : QByteArray::number(-double(zFocusOffset), 'f', 2);
    return "G21G91G0X" + side + "\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z" + height
        + "\nG0Z0\nG91G0X-" + side + "\nG90\n";
}

// Falls back to the default and marks it stale; the profile is not read until the next focusing
// calls LoadZFocusOffset.
void Protocol_GRBL_Tivane::RefreshFocusOffset()
{
    zFocusOffset = DefaultZFocusOffset();
    zFocusOffsetStale = true;
}

void Protocol_GRBL_Tivane::LoadZFocusOffset()
{
    if (!HasZFocusOffset() || !zFocusOffsetStale)
        return;
    float offset = zFocusOffset;
    // A value that is no number must never reach the machine's G92.
    if (profile != nullptr && profile->GetFloat("ZFocusOffset", offset) && std::isfinite(offset))
        zFocusOffset = offset;
    zFocusOffsetStale = false;
}

bool Protocol_GRBL_Tivane::HasDeviceInformation()
{
    return true;
}

void Protocol_GRBL_Tivane::DeviceIdentity(QByteArray &name, QByteArray &hardwareVersion, QByteArray &softwareVersion)
{
    name = deviceInfo.name;
    hardwareVersion = deviceInfo.hardwareVersion;
    softwareVersion = deviceInfo.softwareVersion;
}

void Protocol_GRBL_Tivane::CoolingTemperatures(float &room, float &outlet, float &tank)
{
    room = roomTemperature;
    outlet = outletTemperature;
    tank = tankTemperature;
}

float Protocol_GRBL_Tivane::DefaultZFocusOffset()
{
    return 6.0f;
}

int Protocol_GRBL_Tivane::GetBaudRate()
{
    return 0;
}

void Protocol_GRBL_Tivane::SetBaudRate(int)
{
}

bool Protocol_GRBL_Tivane::HasBaudRateChoice()
{
    return false;
}

bool Protocol_GRBL_Tivane::SupportsClustering()
{
    return false;
}

bool Protocol_GRBL_Tivane::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol_GRBL_Tivane::SupportsJogCommand()
{
    return false;
}

QByteArray Protocol_GRBL_Tivane::request(const QByteArray &bytes)
{
    if (streamThread == nullptr)
        return {};
    // Collecting starts before the command goes out, otherwise the first reply lines could be
    // missed. An empty result can mean no thread, a failed send or no answer.
    streamThread->StartCollecting();
    if (!SendCommand(bytes, true))
        return {};
    return streamThread->CollectedReplies();
}

bool Protocol_GRBL_Tivane::ReadDeviceData()
{
    const QByteArray reply = request(QByteArray("\xB2\n"));
    // ParseDeviceInfo appends camera values, so a second read would double the list without this.
    // The name and versions are only overwritten, and they survive a read that brings no reply.
    deviceInfo.cameraValues.clear();
    sensorReadings.clear();
    if (reply.isEmpty())
        return false;
    deviceData = reply;
    ParseDeviceInfo(reply, deviceInfo);
    return true;
}

bool Protocol_GRBL_Tivane::ReadTemperatures()
{
    sensorReadings = ParseSensorReadings(request(QByteArray("\xB1\n")));
    // The reply order differs from that of the fields: entry 0 is the room, 3 the outlet and 2 the
    // tank. With fewer than four readings the earlier temperatures stay.
    if (sensorReadings.size() >= 4) {
        roomTemperature = SensorTemperature(sensorReadings.at(0));
        outletTemperature = SensorTemperature(sensorReadings.at(3));
        tankTemperature = SensorTemperature(sensorReadings.at(2));
    }
    return true;
}

// A reading of 0 gives exactly 100 ohms and so 0 degrees. A reading of 1000 gives 805 millivolts,
// about 111.67 ohms and about 29.9 degrees.
float Protocol_GRBL_Tivane::SensorTemperature(int32_t reading)
{
    // The sensor's own model, step by step as the machine's maker gives it: millivolts of a
    // 3.3 V 12-bit converter in whole numbers, a divider to ohms, then a platinum sensor of
    // 100 ohms at 0 degrees.
    // The product in 64 bits: a garbled reading must not overflow.
    const int64_t millivolts = (int64_t(reading) * 3300) / 4096;
    const double volts = double(millivolts) / 1000.0;
    const double ohms = (volts * 42 + 306) / (3060 - volts * 21) * 1000;
    return float((ohms - 100) / double(0.390802f));
}

bool Protocol_GRBL_Tivane::ParseDeviceInfo(const QByteArray &reply, TivaneDeviceData &info)
{
    // Status reports may arrive between the request and its answer: look for the line.
    for (const QByteArray &raw : reply.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("INFO:"))
            continue;
        // Parts may come in any order, and those that are absent leave their field alone. Each
        // "CM:" part adds one camera value, so their order in the line is the order
        // RestoreCameraValues relies on. Only the first "INFO:" line counts.
        for (const QByteArray &part : line.mid(5).split(',')) {
            if (part.startsWith("NM:"))
                info.name = part.mid(3);
            else if (part.startsWith("HV:"))
                info.hardwareVersion = part.mid(3);
            else if (part.startsWith("SV:"))
                info.softwareVersion = part.mid(3);
            else if (part.startsWith("CM:"))
                info.cameraValues.append(part.mid(3).toFloat());
        }
        return true;
    }
    return false;
}

QVector<int32_t> Protocol_GRBL_Tivane::ParseSensorReadings(const QByteArray &reply)
{
    QVector<int32_t> readings;
    for (const QByteArray &raw : reply.split('\n')) {
        // The readings are in the second field of the line: "x;ADC:100,200" gives 100 and 200.
        // Text that is no number is stored as 0, which keeps the later readings at their index.
        const QList<QByteArray> parts = raw.trimmed().split(';');
        if (parts.size() < 2 || !parts.at(1).startsWith("ADC:"))
            continue;
        for (const QByteArray &value : parts.at(1).mid(4).split(','))
            readings.append(value.toInt());
        break;
    }
    return readings;
}

bool Protocol_GRBL_Tivane::OffersFocusButton()
{
    return true;
}

// Spreads the flat list over the profile's camera settings: 0 to 3 matrix, 4 to 7 distortion, 8 to
// 15 perspective, 16 scale, and 17 and 18 the image size if present. With fewer than 17 values the
// settings are not touched.
bool Protocol_GRBL_Tivane::RestoreCameraValues(const QVector<float> &values, QJsonObject &settings)
{
    if (values.size() < 17)
        return false;
    auto at = [&values](int i) { return double(values.at(i)); };
    settings.insert(QStringLiteral("cameraMatrix"),
                    QJsonArray{at(0), 0.0, 0.0, 0.0, at(1), 0.0, at(2), at(3), 1.0});
    QJsonArray distortion;
    for (int i = 4; i < 8; ++i)
        distortion.append(at(i));
    settings.insert(QStringLiteral("distortionMatrix"), distortion);
    QJsonArray perspective;
    for (int i = 8; i < 16; ++i)
        perspective.append(at(i));
    settings.insert(QStringLiteral("inversePerspective"), perspective);
    settings.insert(QStringLiteral("mapScale"), at(16));
    settings.insert(QStringLiteral("cameraIsFisheye"), true);
    if (values.size() >= 19) {
        settings.insert(QStringLiteral("cameraSizeX"), at(17));
        settings.insert(QStringLiteral("cameraSizeY"), at(18));
    }
    return true;
}

QByteArray Protocol_GRBL_Tivane::CameraValueCommand(const QJsonObject &settings)
{
    double values[19] = {};
    auto list = [&settings](const char *key) { return settings.value(QLatin1String(key)).toArray(); };
    const QJsonArray matrix = list("cameraMatrix");
    if (matrix.size() == 9) {
        // These are the places in the flat nine-entry matrix where RestoreCameraValues puts values
        // 0 to 3; change both together. A list of unexpected length is passed over and its values
        // stay 0.
        const int from[4] = {0, 4, 6, 7};
        for (int i = 0; i < 4; ++i)
            values[i] = matrix.at(from[i]).toDouble();
    }
    const QJsonArray distortion = list("distortionMatrix");
    if (distortion.size() == 4) {
        for (int i = 0; i < 4; ++i)
            values[4 + i] = distortion.at(i).toDouble();
    }
    const QJsonArray perspective = list("inversePerspective");
    if (perspective.size() == 8) {
        for (int i = 0; i < 8; ++i)
            values[8 + i] = perspective.at(i).toDouble();
    }
    values[16] = settings.value(QStringLiteral("mapScale")).toDouble(1.0);
    values[17] = settings.value(QStringLiteral("cameraSizeX")).toDouble(0.0);
    values[18] = settings.value(QStringLiteral("cameraSizeY")).toDouble(0.0);
    // Whether the machine takes the image size after these is not known: it is not sent.
    QByteArray command = "SetCameraValue:";
    for (int i = 0; i < 17; ++i) {
        if (i > 0)
            command += ',';
        command += QByteArray::number(values[i], 'f', 10);
    }
    command += '\n';
    return command;
}

bool Protocol_GRBL_Tivane::ReadLensData()
{
    PostMessage(QStringLiteral("attempting restore from device"), ProtocolMsgCallback::MsgNormal);
    if (!IsConnected() || IsBusy() || profile == nullptr) {
        PostMessage(QStringLiteral("laser is busy"), ProtocolMsgCallback::MsgNormal);
        return false;
    }
    // The result can be ignored: a failed read leaves the camera list empty, and the restore below
    // then refuses it.
    ReadDeviceData();
    if (!RestoreCameraValues(deviceInfo.cameraValues, profile->Settings)) {
        PostMessage(QStringLiteral("-- no camera data read"), ProtocolMsgCallback::MsgNormal);
        // True here means that the device was asked; only the message tells that no calibration
        // came back.
        return true;
    }
    PostMessage(QStringLiteral("-- Success!"), ProtocolMsgCallback::MsgNormal);
    return true;
}

bool Protocol_GRBL_Tivane::WriteLensData()
{
    PostMessage(QStringLiteral("attempting write to device"), ProtocolMsgCallback::MsgNormal);
    if (!IsConnected() || IsBusy() || profile == nullptr) {
        PostMessage(QStringLiteral("laser is busy"), ProtocolMsgCallback::MsgNormal);
        return false;
    }
    if (!SendRawCommand(CameraValueCommand(profile->Settings), false))
        return false;
    PostMessage(QStringLiteral("-- Success!"), ProtocolMsgCallback::MsgNormal);
    return true;
}
