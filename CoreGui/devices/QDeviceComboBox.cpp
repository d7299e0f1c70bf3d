/*
 * Fills the box with the device profiles that can be driven and picks the current one. The loop
 * skips profiles, so an item's row can differ from its index in the device list; that index
 * therefore travels as item data, and the candidate rows are noted while filling and compared
 * afterwards.
 */
#include "QDeviceComboBox.h"

#include "DeviceProfile.h"
#include "Prefs.h"
#include "ProtocolDescriptor.h"

#include <QIcon>

QDeviceComboBox::QDeviceComboBox(QWidget *parent) : QComboBox(parent)
{
    reload(nullptr, nullptr);
}

void QDeviceComboBox::reload(const Prefs *prefs, const DeviceProfile *current, const DeviceProfile *imported)
{
    clear();
    const int side = fontMetrics().lineSpacing();
    setIconSize(QSize(side, side));
    int importedItem = -1;
    int currentItem = -1;
    int defaultItem = -1;
    if (prefs) {
        const QVector<DeviceProfile *> &devices = prefs->deviceList;
        for (int index = 0; index < devices.size(); ++index) {
            const DeviceProfile *profile = devices[index];
            // A profile whose device type is not registered cannot be driven.
            if (!profile || !ProtocolDescriptor::Find(profile->Name))
                continue;
            addItem(profile->Icon(), profile->DisplayName, index);
            if (imported && profile == imported)
                importedItem = count() - 1;
            if (profile == current)
                currentItem = count() - 1;
            if (index == prefs->defaultDevice)
                defaultItem = count() - 1;
        }
    }
    if (count() == 0) {
        setCurrentIndex(-1);
        setToolTip(tr("No active devices - click the Devices button to configure"));
        return;
    }
    // The last candidate found wins: with the default in row 0, the current in row 2 and no
    // imported one, the item goes from the last row to 0 and then to 2.
    int item = count() - 1;
    for (int candidate : {defaultItem, currentItem, importedItem}) {
        if (candidate >= 0)
            item = candidate;
    }
    setCurrentIndex(item);
    setToolTip(QString());
}
