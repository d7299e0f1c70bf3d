#pragma once

#include <QComboBox>

class DeviceProfile;
class Prefs;

// The main window's device chooser: one item per configured device profile whose device type is
// registered, showing its icon and display name, with the profile's index in the preferences'
// device list as item data.
class QDeviceComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QDeviceComboBox(QWidget *parent = nullptr);

    // Refills the list from the preferences' device list and chooses the current item: the
    // imported profile's (one just imported from a device file that the caller is about to
    // activate; may be null), else the current device profile's, else the default device's,
    // else the last. Null preferences leave it empty.
    void reload(const Prefs *prefs, const DeviceProfile *current, const DeviceProfile *imported = nullptr);
};
