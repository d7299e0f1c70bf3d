// Feeds arbitrary bytes to the device file import, then writes the merged list and reads it back.
#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "Prefs.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial"), QString(), 0, nullptr});
    addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Prefs prefs;
    // Twice, so the second import meets every name and GUID of the first.
    prefs.importDeviceBytes(bytes);
    prefs.importDeviceBytes(bytes);
    QJsonObject root;
    root.insert(QStringLiteral("DeviceList"), Prefs::deviceListToJson(prefs.deviceList));
    Prefs again;
    again.importDeviceList(root);
    return 0;
}
