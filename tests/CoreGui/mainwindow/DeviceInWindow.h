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

#include <gtest/gtest.h>

#include <functional>

// A profile of a test protocol type (registered under type) on a 600 x 400 mm bed at the loopback
// address, not homed at start; not yet in any list.
inline DeviceProfile *testDeviceProfile(const QString &type, const QString &displayName, int connectionKind = 3,
                                        const QString &info = QStringLiteral("127.0.0.1"))
{
    auto *profile = new DeviceProfile;
    profile->Name = type;
    profile->DisplayName = displayName;
    profile->connectionKind = connectionKind;
    profile->Info = info;
    profile->Width = 600.0f;
    profile->Height = 400.0f;
    profile->HomeOnStartup = false;
    return profile;
}

// That profile added to the preferences' device list.
inline DeviceProfile *addTestDevice(const QString &type, const QString &displayName, int connectionKind = 3,
                                    const QString &info = QStringLiteral("127.0.0.1"))
{
    auto *profile = testDeviceProfile(type, displayName, connectionKind, info);
    GlobalPrefs->deviceList.append(profile);
    return profile;
}

// The device list refilled as after a profile was added, then the entry chosen in the window's
// device box as a user does; false when the box does not list it.
inline bool chooseDeviceInList(MainWindow &window, const QString &displayName)
{
    SendLaserEvent(LE_DeviceListChanged);
    auto *list = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
    const int index = list ? list->findText(displayName) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A device added to the window's device list and chosen as at start-up, connected; the
// protocol the window made, or null (a failure) when it made none of type P. configure may change
// the profile first.
template <class P>
P *chooseDeviceInWindow(MainWindow &window, const QString &type, const QString &displayName, int connectionKind = 3,
                        const std::function<void(DeviceProfile *)> &configure = {})
{
    auto *profile = testDeviceProfile(type, displayName, connectionKind);
    if (configure)
        configure(profile);
    GlobalPrefs->deviceList.append(profile);
    GlobalPrefs->defaultDevice = GlobalPrefs->deviceList.size() - 1;
    // The program's start registers the connection kinds; a test program starts no program.
    registerConnectionKinds();
    window.laserPanel()->selectStartupDevice();
    auto *machine = dynamic_cast<P *>(CurrentProtocol);
    EXPECT_NE(machine, nullptr) << "the device was not made";
    return machine;
}
