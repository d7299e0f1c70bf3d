/*
 * Builds a profile from each registered protocol descriptor and writes them together as one JSON
 * file keyed by device name. What a descriptor does not supply stays at DeviceProfile's own
 * default.
 */
#include "DeviceDefaults.h"

#include "DeviceProfile.h"
#include "ProtocolDescriptor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

DeviceProfile DeviceProfile::FromDescriptor(const ProtocolDescriptor &descriptor)
{
    DeviceProfile profile;
    // The first kind listed becomes the default; an empty list leaves the profile's own.
    if (!descriptor.connectionKinds.isEmpty())
        profile.connectionKind = descriptor.connectionKinds.first();
    profile.Name = descriptor.name;
    profile.DisplayName = descriptor.name;
    profile.Width = descriptor.defaultWidth;
    profile.Height = descriptor.defaultHeight;
    profile.MirrorX = descriptor.defaultMirrorX;
    profile.MirrorY = descriptor.defaultMirrorY;
    profile.HomeOnStartup = descriptor.defaultHomeOnStartup;
    profile.SetBool("EnableZ", descriptor.defaultEnableZ);
    return profile;
}

bool writeDefaultDeviceConfigs(const QString &path)
{
    QJsonObject root;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d; d = d->Next()) {
        DeviceProfile profile = DeviceProfile::FromDescriptor(*d);
        QJsonObject entry;
        entry.insert(QLatin1String("config"), profile.toJson(true));
        // Inserting under an existing key replaces it, so of two descriptors with one name the
        // later is written.
        root.insert(d->name, entry);
    }
    // QFile creates no folders, so the path is made first; if that fails, the open below reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Couldn't open devices for writing");
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return true;
}
