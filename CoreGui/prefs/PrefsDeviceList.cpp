#include "PrefsDeviceList.h"

#include "DeviceProfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <memory>

namespace {

bool identifierInUse(const QVector<DeviceProfile *> &devices, const QString &id)
{
    for (const DeviceProfile *device : devices) {
        if (device->GUID == id)
            return true;
    }
    return false;
}

} // namespace

QVector<DeviceProfile *> mapLegacyDeviceType(const QJsonValue &value)
{
    QVector<DeviceProfile *> devices;
    if (!value.isArray())
        return devices;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        auto device = std::make_unique<DeviceProfile>();
        if (!device->readJson(element.toObject()))
            continue;
        if (device->GUID.isEmpty())
            device->GUID = sanitizeDeviceName(devices);
        devices.append(device.release());
    }
    return devices;
}

QString sanitizeDeviceName(const QVector<DeviceProfile *> &devices)
{
    for (;;) {
        const QByteArray base64 = QUuid::createUuid().toString().toUtf8().toBase64();
        QString id;
        for (char c : base64) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                id.append(QLatin1Char(c));
        }
        if (id.size() > 10) {
            const int start = QRandomGenerator::global()->bounded(id.size() - 10 + 1);
            id = id.mid(start, 10);
        }
        if (!id.isEmpty() && !identifierInUse(devices, id))
            return id;
    }
}
