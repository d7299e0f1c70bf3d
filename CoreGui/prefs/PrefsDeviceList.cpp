// The preferences' device list: its JSON, fresh identifiers and the merging of device files.
#include "Prefs.h"
#include "PrefsDeviceList.h"
#include "SaveFileWriter.h"

#include "DebugLog.h"
#include "DeviceProfile.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <memory>

namespace {

// Device type names of older versions and the names they go by now.
const QHash<QString, QString> &renamedDeviceTypes()
{
    // Built once, on first use. A name is looked up whole and case-sensitively, and the result is
    // not looked up again, so each entry must lead straight to the current name.
    static const QHash<QString, QString> names = {
        {QStringLiteral("Smoothie"), QStringLiteral("Smoothieware")},
        {QStringLiteral("Cohesion3D (Smoothie)"), QStringLiteral("Smoothieware")},
        {QStringLiteral("Cohesion3D (GRBL)"), QStringLiteral("GRBL-LPC")},
        {QStringLiteral("Gerbil (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("Gistroy (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("Due (GRBL)"), QStringLiteral("GRBL")},
        {QStringLiteral("LaserLine NX-01"), QStringLiteral("GRBL")},
        {QStringLiteral("Kent Lasers Solo-SE"), QStringLiteral("Trocen-AWC")},
        {QStringLiteral("Vantrel Laser - HP"), QStringLiteral("Trocen-AWC")},
        {QStringLiteral("LaserUp (Ruida)"), QStringLiteral("Ruida")},
        {QStringLiteral("Vantrel Laser"), QStringLiteral("Ruida")},
        {QStringLiteral("Kivlaser 2"), QStringLiteral("Kivlaser 2 / Core")},
    };
    return names;
}

} // namespace

// Takes ten characters from the base64 text of a random UUID, with all but letters and digits
// removed, and draws again while another device holds the result.
QString Prefs::newDeviceGuid() const
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^a-zA-Z0-9]+"));
    for (;;) {
        const QByteArray base64 = QUuid::createUuid().toString().toLatin1().toBase64();
        QString id = QString::fromLatin1(base64).remove(notAlphanumeric);
        const int n = id.size();
        if (n > 10) {
            // Scales a 32-bit random number to a start from 0 to n - 11, so ten characters always
            // remain. With n = 51 and g = 2^31, r is 41 / 2 rounded down, 20.
            const quint64 g = QRandomGenerator::global()->generate();
            const int r = int((quint64(n - 10) * g) >> 32);
            id = id.mid(r, 10);
        }
        bool used = false;
        for (const DeviceProfile *device : deviceList) {
            if (device && !device->GUID.isEmpty() && device->GUID == id) {
                used = true;
                break;
            }
        }
        // Devices of unknown kind are not in deviceList but are saved with it, so their
        // identifiers count as taken too.
        for (const QJsonObject &kept : unknownKindDevices)
            used = used || kept.value(QLatin1String("GUID")).toString() == id;
        if (!used)
            return id;
    }
}

// Builds new profiles without touching deviceList; the caller owns the returned pointers. Elements
// that are not objects, or that readJson refuses, are left out, so the result can be shorter than
// the array and positions may shift.
QVector<DeviceProfile *> Prefs::deviceListFromJson(const QJsonValue &value) const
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
        // Renaming comes before the homing rule below, so a stored "Kivlaser 2" becomes "Kivlaser
        // 2 / Core" first and then falls under it.
        const auto renamed = renamedDeviceTypes().constFind(device->Name);
        if (renamed != renamedDeviceTypes().constEnd())
            device->Name = renamed.value();
        // That controller cannot home when it starts, whatever an old file said.
        if (device->Name == QLatin1String("Kivlaser 2 / Core"))
            device->HomeOnStartup = false;
        // The new identifier is checked against deviceList, not against the other profiles of this
        // call. Both callers therefore check for duplicates again as they merge.
        if (device->GUID.isEmpty())
            device->GUID = newDeviceGuid();
        devices.append(device.release());
    }
    return devices;
}

QJsonArray Prefs::deviceListToJson(const QVector<DeviceProfile *> &devices)
{
    QJsonArray array;
    for (DeviceProfile *device : devices) {
        if (!device)
            continue;
        QJsonObject obj;
        device->writeJson(obj);
        array.append(obj);
    }
    return array;
}

// The list owns its profiles: pointers to them held elsewhere dangle after this call.
void Prefs::clearDeviceList()
{
    qDeleteAll(deviceList);
    deviceList.clear();
}

// Adds the devices of a "DeviceList" to the present ones, replacing none, and returns the last one
// added. Returns null, with nothing changed, when the key is absent or no element reads as a
// device.
DeviceProfile *Prefs::importDeviceList(const QJsonObject &json)
{
    const QJsonValue listValue = json.value(QLatin1String("DeviceList"));
    if (listValue.isUndefined())
        return nullptr;
    const QVector<DeviceProfile *> imported = deviceListFromJson(listValue);
    if (imported.isEmpty())
        return nullptr;

    // Both sets also take in each device as it is added, so two devices of the same file cannot
    // clash with each other either.
    QSet<QString> names;
    QSet<QString> guids;
    for (const DeviceProfile *device : qAsConst(deviceList)) {
        names.insert(device->DisplayName);
        guids.insert(device->GUID);
    }
    for (DeviceProfile *device : imported) {
        if (guids.contains(device->GUID))
            device->GUID = newDeviceGuid();
        guids.insert(device->GUID);
        if (names.contains(device->DisplayName)) {
            const QString arrived = device->DisplayName;
            QString name;
            // Takes the first free number: if "Laser" and "Laser (1)" exist, an arriving "Laser"
            // becomes "Laser (2)".
            for (int n = 1;; ++n) {
                name = QStringLiteral("%1 (%2)").arg(arrived).arg(n);
                if (!names.contains(name))
                    break;
            }
            device->DisplayName = name;
            device->nameBeforeImport = arrived;
        }
        names.insert(device->DisplayName);
        // deviceList takes over ownership here. Appending inside the loop also lets newDeviceGuid
        // see the devices already merged.
        deviceList.append(device);
    }
    return deviceList.last();
}

// A file that cannot be opened leaves the content empty, which importDeviceBytes answers with
// null.
DeviceProfile *Prefs::importDeviceFile(const QString &path)
{
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > MaxDeviceFileSize) {
            qWarning().noquote() << "Device profile file too large:" << path << file.size() << "bytes";
            return nullptr;
        }
        // The size reported above may not match what can be read, for instance when the file is
        // still growing. Asking for one byte more than the limit reveals an excess without reading
        // the rest.
        content = file.read(MaxDeviceFileSize + 1);
        if (content.size() > MaxDeviceFileSize) {
            qWarning().noquote() << "Device profile file too large:" << path;
            return nullptr;
        }
    }
    return importDeviceBytes(content);
}

DeviceProfile *Prefs::importDeviceBytes(const QByteArray &content)
{
    if (content.isEmpty())
        return nullptr;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        if (DebugLogging())
            qDebug().noquote() << "Device profile parse error:" << error.errorString() << error.offset;
        return nullptr;
    }
    // A root array counts as an object without a device list.
    return importDeviceList(doc.object());
}

// Writes the same layout that importDeviceList reads: an object whose "DeviceList" holds this one
// device. A null profile gives an empty list.
bool Prefs::exportDeviceProfile(DeviceProfile *profile, const QString &path)
{
    QJsonObject root;
    root.insert(QLatin1String("DeviceList"), deviceListToJson({profile}));
    return SaveFileWriter::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}
