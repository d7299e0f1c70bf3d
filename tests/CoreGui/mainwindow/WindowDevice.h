#pragma once

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "MainWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <QComboBox>
#include <QString>

// A device profile of a registered test type (its ProtocolDescriptor name) on the loopback
// address, 600 x 400 mm, added to the preferences' device list.
inline DeviceProfile *addWindowDevice(const QString &typeName, const QString &displayName, int connectionKind = 3)
{
    auto *profile = new DeviceProfile;
    profile->Name = typeName;
    profile->DisplayName = displayName;
    profile->connectionKind = connectionKind;
    profile->Info = QStringLiteral("127.0.0.1");
    profile->Width = 600.0f;
    profile->Height = 400.0f;
    profile->HomeOnStartup = false;
    GlobalPrefs->deviceList.append(profile);
    return profile;
}

// The device list refilled as after a profile was added, then the entry chosen as a user does;
// false when the list has no such entry.
inline bool chooseWindowDevice(MainWindow &window, const QString &displayName)
{
    SendLaserEvent(LE_DeviceListChanged);
    auto *list = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
    const int index = list ? list->findText(displayName) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A device of the test type made the default and connected as the window's start does.
// The machine the window made, or null when the type made another.
template <class Machine>
Machine *connectWindowDevice(MainWindow &window, const QString &typeName, int connectionKind = 3)
{
    addWindowDevice(typeName, typeName, connectionKind);
    GlobalPrefs->defaultDevice = GlobalPrefs->deviceList.size() - 1;
    // The program's start registers the connection kinds; a test program starts no program.
    registerConnectionKinds();
    window.laserPanel()->selectStartupDevice();
    return dynamic_cast<Machine *>(CurrentProtocol);
}
