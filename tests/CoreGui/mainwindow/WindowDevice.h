#pragma once

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "LaserPanel.h"
#include "MainWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QString>

#include <functional>

// A device of a registered test type (its ProtocolDescriptor name) on the loopback address,
// 600 x 400 mm, chosen in the window's own device list and connected as a user's choice does it.
// `configure` adjusts the profile before it is chosen. The machine the window made, or null when
// the type made another.
template <class Machine>
Machine *connectWindowDevice(MainWindow &window, const QString &typeName, int connectionKind = 3,
                             const std::function<void(DeviceProfile *)> &configure = {})
{
    auto *profile = new DeviceProfile;
    profile->Name = typeName;
    profile->DisplayName = typeName;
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
    window.laserPanel()->selectStartupDevice();
    return dynamic_cast<Machine *>(CurrentProtocol);
}
