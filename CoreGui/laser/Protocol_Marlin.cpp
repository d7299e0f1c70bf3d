#include "Protocol_Marlin.h"

#include "Connection_Serial.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "Protocol_SnapMaker.h"
#include "Protocol_GCode_Thread_Marlin.h"

Protocol_Marlin::Protocol_Marlin()
{
    baudRate = 250000;
    sScale = 255.0f;
    targetBufferSize = 127;
    skipWhiteSpeed = 100.0f;
    homeOnConnect = false;
}

QString Protocol_Marlin::DeviceTypeName()
{
    return QStringLiteral("Marlin");
}

void Protocol_Marlin::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    if (profile != nullptr) {
        profile->GetInt("BaudRate", baudRate);
        profile->GetBool("EnableDTR", enableDTR);
    }
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->BaudRate = baudRate;
        serial->EnableDTR = enableDTR;
        serial->SetTextBased(true);
    }
    connection->OpenPort();
}

void Protocol_Marlin::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    marlinToolIndex = 0;
    marlinUseM3 = false;
    marlinUseInlinePower = false;
    if (profile != nullptr) {
        profile->GetInt("MarlinToolIndex", marlinToolIndex);
        profile->GetBool("MarlinUseM3", marlinUseM3);
        profile->GetBool("MarlinUseInlinePower", marlinUseInlinePower);
    }
    // Marlin machines are never homed on connecting, whatever the profile says.
    homeOnConnect = false;
}

bool Protocol_Marlin::HasSettingsTable()
{
    return true;
}

bool Protocol_Marlin::SupportsG0Overscan()
{
    return false;
}

bool Protocol_Marlin::SupportsMarlinToolIndex()
{
    return true;
}

bool Protocol_Marlin::SupportsMarlinM3()
{
    return true;
}

bool Protocol_Marlin::SupportsMarlinInlinePower()
{
    return true;
}

bool Protocol_Marlin::CanFire()
{
    return true;
}

bool Protocol_Marlin::SupportsAirAssist()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Marlin::CreateThread()
{
    return new Protocol_GCode_Thread_Marlin(this);
}

int Protocol_Marlin::GetBaudRate()
{
    return ProfileBaudRate();
}

void Protocol_Marlin::SetBaudRate(int baud)
{
    StoreProfileBaudRate(baud);
}

bool Protocol_Marlin::HasBaudRateChoice()
{
    return true;
}

float Protocol_Marlin::PowerScale()
{
    return ProfilePowerScale();
}

void Protocol_Marlin::SetPowerScale(float sValueFor100Pct)
{
    StoreProfilePowerScale(sValueFor100Pct);
}

bool Protocol_Marlin::UsesSValue()
{
    return true;
}

QByteArray Protocol_Marlin::HomeCommand()
{
    return "G28\n";
}

QByteArray Protocol_Marlin::ToolWord() const
{
    if (marlinToolIndex == 0)
        return {};
    return " P" + QByteArray::number(marlinToolIndex % 10);
}

QByteArray Protocol_Marlin::ToolCommand(bool on, bool)
{
    if (on)
        return {};
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput)
        return "M05\n";
    QByteArray out = (marlinUseM3 || marlinUseInlinePower) ? "M05" : "M106 S0";
    out += ToolWord();
    out += '\n';
    return out;
}

QByteArray Protocol_Marlin::AirAssistCommand(bool on, const CutSetting *)
{
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput)
        return on ? "M106 P0 S255\n" : "M107\n";
    if (!on)
        return "M9\n";
    return ProfileBoolSetting("AirAssistM7") ? "M7\n" : "M8\n";
}

QByteArray Protocol_Marlin::PositionQueryCommand()
{
    return "M114\n";
}

QByteArray Protocol_Marlin::FireCommand(float powerPct)
{
    QByteArray out;
    auto *snap = qobject_cast<const Protocol_SnapMaker *>(this);
    if (snap != nullptr && snap->snapMakerOutput) {
        out = "M03 P" + QByteArray::number(double(powerPct), 'f', 1) + ' ';
    } else {
        out = (marlinUseM3 || marlinUseInlinePower) ? "M03 " : "M106 ";
        if (marlinToolIndex != 0)
            out += "P" + QByteArray::number(marlinToolIndex % 10) + ' ';
    }
    out += "S" + QByteArray::number(double(powerPct * PowerScale() / 100.0f), 'f', 1) + '\n';
    return out;
}

QByteArray Protocol_Marlin::FireOffCommand()
{
    return ToolCommand(false, true);
}

bool Protocol_Marlin::EmitsProgramEnd()
{
    return false;
}

void Protocol_Marlin::WriteRapidFeed(QByteArray &out)
{
    out += " F";
    FormatNumber(skipWhiteSpeed * 60.0f * DistanceScale, coordinateDecimals - 1, out);
    lastFeed = skipWhiteSpeed;
}

QByteArray Protocol_Marlin::JobEndCommand(int originMode)
{
    QByteArray out = ToolCommand(false, true);
    if (originMode == 0) {
        out += "; return to starting pos\nG0 X";
        FormatNumber(float(-currentX) * DistanceScale, coordinateDecimals, out);
        out += " Y";
        FormatNumber(float(-currentY) * DistanceScale, coordinateDecimals, out);
        WriteRapidFeed(out);
        out += '\n';
    } else if (originMode == 1 || originMode == 2) {
        out += "G90\n";
        if (enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            FormatNumber(userFinishX * DistanceScale, coordinateDecimals, out);
            out += " Y";
            FormatNumber(userFinishY * DistanceScale, coordinateDecimals, out);
            WriteRapidFeed(out);
            out += '\n';
        }
    }
    return out;
}

void Protocol_Marlin::WriteJobStart(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    if (DisplayUnitsIndex > 1) {
        out += "G20\n";
        coordinateDecimals = 4;
    } else {
        out += "G21\n";
        coordinateDecimals = 3;
    }
    relativeMode = false;
    if (originMode == 0) {
        out += "G91\n";
        relativeMode = true;
    } else if (originMode == 1) {
        out += "G90\nG0 X";
        FormatNumber(userOriginX * DistanceScale, coordinateDecimals, out);
        out += " Y";
        FormatNumber(userOriginY * DistanceScale, coordinateDecimals, out);
        WriteRapidFeed(out);
        out += "\nG91\n";
        relativeMode = true;
    } else if (originMode == 2) {
        out += "G90\n";
    }
}
