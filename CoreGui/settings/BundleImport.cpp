#include "BundleImport.h"

#include "BundleFormat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

QString UniqueJsonKey(const QJsonObject &obj, const QString &key, int limit)
{
    if (!obj.contains(key))
        return key;
    for (int n = 1; n <= limit; ++n) {
        const QString candidate = key + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!obj.contains(candidate))
            return candidate;
    }
    return QString();
}

QString MergePresetObjects(const QJsonObject &existing, const QJsonObject &bundle, QJsonObject *merged)
{
    QJsonObject out = existing;
    bool changed = false;
    for (auto it = bundle.constBegin(); it != bundle.constEnd(); ++it) {
        if (!out.contains(it.key())) {
            out.insert(it.key(), it.value());
            changed = true;
            continue;
        }
        if (out.value(it.key()) == it.value())
            continue;
        const QString moved = UniqueJsonKey(out, it.key(), 999);
        if (moved.isEmpty())
            return QStringLiteral("error");
        out.insert(moved, out.value(it.key()));
        out.insert(it.key(), it.value());
        changed = true;
    }
    if (!changed)
        return QStringLiteral("done");
    if (merged)
        *merged = out;
    return QStringLiteral("merge");
}

QString DocumentsSubfolder(const QString &name)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return QString();
    const QString relative = name.isEmpty() ? QStringLiteral("Zentrel") : QStringLiteral("Zentrel/") + name;
    if (!QDir(documents).mkpath(relative))
        return QString();
    return documents + QLatin1Char('/') + relative + QLatin1Char('/');
}

bool BundleTargetInFolder(const QString &folder, const QString &path)
{
    const QFileInfo target(path);
    if (target.isSymLink())
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realParent = QFileInfo(target.absolutePath()).canonicalFilePath();
    return !realFolder.isEmpty() && realFolder == realParent && IsPlainBundleFileName(target.fileName());
}

QString StoreUniqueDocumentFile(const QString &subfolder, const QString &fileName, const QByteArray &bytes)
{
    if (!IsPlainBundleFileName(fileName))
        return QString();
    const QString folder = DocumentsSubfolder(subfolder);
    if (folder.isEmpty())
        return QString();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
    const QString tail = (hash + QLatin1Char('.') + QFileInfo(fileName).suffix()).toLower();
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isSymLink() || !info.fileName().toLower().endsWith(tail) || info.size() != bytes.size())
            continue;
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
            return info.filePath();
    }
    const QString base = QFileInfo(fileName).baseName().left(64);
    QString path = folder + base + QLatin1Char('.') + tail;
    for (int n = 1; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = folder + base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + tail;
    if (!BundleTargetInFolder(folder, path))
        return QString();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QString();
    return path;
}

QPixmap BundleDeviceIcon(const QString &base64, bool *present)
{
    if (present)
        *present = false;
    if (base64.isEmpty() || base64.size() > 10485760)
        return QPixmap();
    if (present)
        *present = true;
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    // Decoded only when the header's size is known and small: a forged one could ask for gigabytes.
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return QPixmap();
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(image.scaledToHeight(32, Qt::SmoothTransformation));
}

QString MergeBundleSettings(const QJsonObject &current, QJsonObject bundle, QJsonObject *merged)
{
    // A bundle's device list or library paths would replace the user's own; its server addresses
    // would redirect the update check and the help links.
    for (auto it = bundle.begin(); it != bundle.end();) {
        if (BundleStrippedPrefKeys().contains(it.key()) || it.key().endsWith(QLatin1String("Url")))
            it = bundle.erase(it);
        else
            ++it;
    }
    bool differs = false;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        if (!bundle.contains(it.key()))
            bundle.insert(it.key(), it.value());
        else if (bundle.value(it.key()) != it.value())
            differs = true;
    }
    if (merged)
        *merged = bundle;
    return differs ? QStringLiteral("merge") : QStringLiteral("done");
}
