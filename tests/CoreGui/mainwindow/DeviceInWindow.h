#pragma once

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "LaserPanel.h"
#include "MainWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"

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

// That device added to the window's device list and chosen as at start-up, connected; the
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
