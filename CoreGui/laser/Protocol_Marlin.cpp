#include "Protocol_Marlin.h"

#include "Connection_Serial.h"
#include "DeviceProfile.h"
#include "Protocol_GCode_Thread_Marlin.h"

Protocol_Marlin::Protocol_Marlin()
{
    baudRate = 250000;
    sScale = 255.0f;
    targetBufferSize = 127;
    skipWhiteSpeed = 100.0f;
    homeOnStartup = false;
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
    homeOnStartup = false;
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
