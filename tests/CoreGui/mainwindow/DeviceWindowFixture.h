#pragma once

#include "LayerWindowFixture.h"

#include "ConnectionKinds.h"
#include "DeviceInWindow.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "WorkArea.h"

#include <QComboBox>
#include <QDir>

// The real window without stored preferences or a device; a case adds devices to the window's
// preferences and chooses them in the device box, as the user does. The bed is the program's:
// it is put back after each case.
class DeviceWindowTest : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        savedArea = WorkArea::instance();
        LayerWindowTest::SetUp();
        registerConnectionKinds();
    }
    void TearDown() override
    {
        KeyboardModifiers::release();
        LayerWindowTest::TearDown();
        CurrentDevice = nullptr;
        WorkArea::instance() = savedArea;
    }
    // A device of the type (a 600 x 400 mm bed, not homed at start) in the window's preferences.
    DeviceProfile *addDevice(const QString &type, const QString &displayName, int connectionKind = 3,
                             const QString &info = QStringLiteral("127.0.0.1"))
    {
        return addTestDevice(type, displayName, connectionKind, info);
    }
    // Chosen in the device box; false when the box does not list it.
    bool chooseDevice(const QString &displayName) { return chooseDeviceInList(*window, displayName); }

    WorkArea savedArea;
};
