#pragma once

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "LaserPanel.h"
#include "MainWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QString>

#include <functional>

// A 600 x 400 mm device of a registered test protocol type (its profile first handed to
// configure), added to the window's device list, chosen there and connected; the window's
// protocol, or null when none was made.
inline Protocol *connectWindowDevice(MainWindow *window, const QString &typeName, const QString &displayName,
                                     int connectionKind = 3,
                                     const std::function<void(DeviceProfile *)> &configure = {})
{
    auto *profile = new DeviceProfile;
    profile->Name = typeName;
    profile->DisplayName = displayName;
    profile->connectionKind = connectionKind;
    profile->Info = QStringLiteral("127.0.0.1");
    profile->Width = 600.0f;
    profile->Height = 400.0f;
    profile->HomeOnStartup = false;
    if (configure)
        configure(profile);
    GlobalPrefs->deviceList.append(profile);
    GlobalPrefs->defaultDevice = GlobalPrefs->deviceList.size() - 1;
    // The program's start registers the connection kinds; a test program starts no program.
    registerConnectionKinds();
    window->laserPanel()->selectStartupDevice();
    return CurrentProtocol;
}
