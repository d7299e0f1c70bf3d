#include "Protocol_GCode.h"

#include "DeviceProfile.h"
#include "Protocol_GCode_Thread.h"

#include <QJsonValue>

Protocol_GCode::Protocol_GCode()
{
    powerMode = 1;
    sScale = 1.0f;
    homeOnStartup = true;
    enableUserFinish = true;
    baudRate = 115200;
    targetBufferSize = 128;
}

void Protocol_GCode::LoadDeviceSettings()
{
    LoadClassicSettings();

    // Axis options follow the device selected in the main window, and only a G-code one.
    bool swap = false;
    bool negative = false;
    if (currentDevice != nullptr && currentDevice->isGCode) {
        const QJsonValue s = currentDevice->Settings.value(QStringLiteral("SwapXYOutput"));
        const QJsonValue n = currentDevice->Settings.value(QStringLiteral("NegativeWorkspace"));
        swap = s.isBool() && s.toBool();
        negative = n.isBool() && n.toBool();
    }
    SetAxisOptions(swap, negative);
}

bool Protocol_GCode::Start()
{
    LoadDeviceSettings();
    if (connection == nullptr)
        return false;
    if (thread == nullptr)
        thread = CreateThread();
    if (!thread->isRunning())
        thread->start(QThread::HighPriority);
    return true;
}
