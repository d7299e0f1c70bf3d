/*
 * Works out, before the user chooses anything, what each entry of a bundle would change, and
 * supplies the merging, naming and path tests this takes. CheckBundleAction picks a check by the
 * entry's action text; the check compares the zip member with what is installed, returns a status
 * word and leaves the target path or the prepared JSON in the entry's properties. Those properties
 * are the only link to the later import, which reads them back by the same key names. The checks
 * may create folders under the documents folder, but StoreUniqueDocumentFile alone writes a file.
 */
#include "BundleImport.h"

#include "AppFolders.h"
#include "ArtLibrary.h"
#include "BundleFormat.h"
#include "DeviceProfile.h"
#include "Prefs.h"
#include "SaveFileWriter.h"
#include "ZipAction.h"
#include "ZipActionModel.h"
#include "ZipReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

// With "Wood" and "Wood (1)" taken, the key "Wood" gives "Wood (2)". A caller must test for the
// empty result, since inserting under it would create a preset with an empty name.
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

// Works on a copy, so merged is written only for "merge" and stays untouched for "done" and
// "error". For example, existing {"Wood": A} and bundle {"Wood": B} give {"Wood": B, "Wood (1)":
// A}.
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
        // Once merged, each bundle key holds the bundle's value, so importing the same bundle
        // again ends here for every key and gives "done" instead of piling up numbered copies.
        if (out.value(it.key()) == it.value())
            continue;
        // The search runs on out and not on existing, so numbered names given out earlier in this
        // loop count as taken.
        const QString moved = UniqueJsonKey(out, it.key(), 999);
        if (moved.isEmpty())
            return QStringLiteral("error");
        // The user's value must be copied to its new name before the next line overwrites it.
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

// The result ends in a slash because callers append a file name to it directly. mkpath also
// succeeds when the folder is already there, so repeated calls are harmless.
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
    // Tested before anything is resolved: writing to a link could change the file it leads to,
    // wherever that is.
    if (target.isSymLink())
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The parent is resolved and not the target, which often does not exist yet and would then
    // resolve to an empty string. For folder "/d/Art", "/d/Art/a.x" passes and "/d/Art/sub/a.x"
    // does not.
    const QString realParent = QFileInfo(target.absolutePath()).canonicalFilePath();
    // Without the empty test, a folder and a parent that are both missing would compare as equal.
    return !realFolder.isEmpty() && realFolder == realParent && IsPlainBundleFileName(target.fileName());
}

// The stored name is the base name, 16 hex digits of the hash and the suffix, so "lens.cor"
// becomes "lens.<hash>.cor". The base stops at the first dot and the suffix starts after the last
// one: "lens.v2.cor" gives "lens" and "cor".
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
    // The base name is ignored here, so the same bytes stored earlier under another name are found
    // too. The shortened hash and the size only narrow the candidates; the full comparison of the
    // bytes decides.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isSymLink() || !info.fileName().toLower().endsWith(tail) || info.size() != bytes.size())
            continue;
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
            return info.filePath();
    }
    const QString base = QFileInfo(fileName).baseName().left(64);
    QString path = folder + base + QLatin1Char('.') + tail;
    // exists() follows links and is false for one that leads nowhere, so isSymLink() is asked as
    // well to keep such a name from being taken as free. A second clash-free try looks like
    // "lens_1.<hash>.cor".
    for (int n = 1; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = folder + base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + tail;
    if (!BundleTargetInFolder(folder, path))
        return QString();
    if (!SaveFileWriter::write(path, bytes))
        return QString();
    return path;
}

// present tells whether there was an icon text of acceptable size, not whether it decoded: a
// broken PNG gives present true with a null pixmap.
QPixmap BundleDeviceIcon(const QString &base64, bool *present)
{
    if (present)
        *present = false;
    // 10485760 Base64 characters decode to at most 7864320 bytes, which bounds the memory used
    // before the image header is looked at.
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
    // The width follows the height, so 128 x 64 becomes 64 x 32.
    return QPixmap::fromImage(image.scaledToHeight(32, Qt::SmoothTransformation));
}

// bundle is taken by value because it is edited into the result. With current {"a": 1, "b": 2}, a
// bundle {"a": 5} gives {"a": 5, "b": 2} and "merge". Unlike MergePresetObjects, merged is filled
// for "done" as well, and a key found only in the bundle does not change the status.
QString MergeBundleSettings(const QJsonObject &current, QJsonObject bundle, QJsonObject *merged)
{
    // A bundle's device list or library paths would replace the user's own; its server addresses
    // would redirect the update check and the help links.
    for (auto it = bundle.begin(); it != bundle.end();) {
        // erase returns the position after the removed key, so the iterator moves on by itself
        // only for a key that is kept.
        if (BundleStrippedPrefKeys().contains(it.key()) || it.key().endsWith(QLatin1String("Url")))
            it = bundle.erase(it);
        else
            ++it;
    }
    bool differs = false;
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // Keys removed above are missing from bundle now, so the user's values come back here
        // without counting as a difference.
        if (!bundle.contains(it.key()))
            bundle.insert(it.key(), it.value());
        else if (bundle.value(it.key()) != it.value())
            differs = true;
    }
    if (merged)
        *merged = bundle;
    return differs ? QStringLiteral("merge") : QStringLiteral("done");
}

namespace {

// A missing property reads as an empty string, which the callers treat as "not given".
QString Text(const ZipAction *entry, const char *key)
{
    return entry->properties.value(QLatin1String(key)).toString();
}

void SetTarget(ZipAction *entry, const QString &path)
{
    entry->properties.insert(QStringLiteral("path"), path);
    entry->properties.insert(QStringLiteral("desc"), path);
}

// ok must not be null. A valid but empty object still counts as ok, so callers have to judge by
// the flag and not by whether the returned object is empty.
QJsonObject ReadMemberObject(const ZipReader &reader, const QString &member, bool *ok)
{
    bool read = false;
    const QByteArray bytes = reader.readMember(member, BundleParsedLimit, &read);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    *ok = read && error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

} // namespace

QJsonValue DeviceFromDocument(const QJsonDocument &document)
{
    const QJsonValue list = document.object().value(QStringLiteral("DeviceList"));
    if (!list.isArray() || list.toArray().size() != 1 || !list.toArray().at(0).isObject())
        return QJsonValue(QJsonValue::Undefined);
    return list.toArray().at(0);
}

// Puts a single device back into the list form that DeviceFromDocument takes apart, for handing it
// to Prefs::importDeviceList.
QJsonObject DeviceListDocument(const QJsonObject &device)
{
    return QJsonObject{{QStringLiteral("DeviceList"), QJsonArray{device}}};
}

// Also called again at import time, so it must be repeatable: each call replaces "import-json"
// with a merge against the preferences as they are at that moment. Without prefs there is nothing
// to differ from, and a readable bundle gives "done".
QString CheckSettingsImport(const ZipReader &reader, ZipAction *entry, const Prefs *prefs)
{
    bool ok = false;
    const QJsonObject bundle = ReadMemberObject(reader, Text(entry, "filename"), &ok);
    if (!ok)
        return QStringLiteral("error");
    QJsonObject current;
    if (prefs)
        prefs->toJson(current);
    QJsonObject merged;
    const QString status = MergeBundleSettings(current, bundle, &merged);
    entry->properties.insert(QStringLiteral("import-json"), merged);
    return status;
}

// Hot keys are compared as a whole file. Despite its name, "merge" here leads to the file being
// replaced, not combined key by key.
QString CheckHotKeysImport(const ZipReader &reader, ZipAction *entry)
{
    const QString target = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
    SetTarget(entry, target);
    if (!reader.hasMember(Text(entry, "filename")))
        return QStringLiteral("error");
    return reader.sameContent(Text(entry, "filename"), target) ? QStringLiteral("done") : QStringLiteral("merge");
}

// "merge" comes in two forms that the import tells apart: with "merge-json" set, that object is
// written; without it there was no file of the user's, and the member is extracted as it stands.
QString CheckPresetMerge(const ZipReader &reader, ZipAction *entry, const QString &memberName, const QString &target)
{
    SetTarget(entry, target);
    if (!reader.hasMember(memberName))
        return QStringLiteral("error");
    if (!QFileInfo(target).isFile())
        return QStringLiteral("merge");
    QFile file(target);
    QJsonObject existing;
    if (file.open(QIODevice::ReadOnly))
        existing = QJsonDocument::fromJson(file.readAll()).object();
    bool ok = false;
    const QJsonObject bundle = ReadMemberObject(reader, memberName, &ok);
    if (!ok)
        return QStringLiteral("error");
    QJsonObject merged;
    const QString status = MergePresetObjects(existing, bundle, &merged);
    if (status == QLatin1String("merge"))
        entry->properties.insert(QStringLiteral("merge-json"), merged);
    return status;
}

// Compares against ASCII ranges because QChar's own letter test would also accept letters of other
// scripts. Dots and slashes are not in the set, so "{1A-2b}" passes and "../x" fails.
bool IsBundleDeviceGuid(const QString &guid)
{
    if (guid.isEmpty() || guid.size() > 64)
        return false;
    for (const QChar c : guid) {
        const ushort u = c.unicode();
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-'
            || u == '{' || u == '}';
        if (!plain)
            return false;
    }
    return true;
}

// Looser than BundleTargetInFolder: subfolders are allowed, and so is a link whose file lies
// inside. It judges a path that is merely kept, not one about to be written.
bool BundlePathInFolder(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty())
        return false;
    const QFileInfo target(path);
    // A file that exists is judged where its links lead; one that does not by its cleaned path.
    QString real = target.exists() ? target.canonicalFilePath() : QDir::cleanPath(target.absoluteFilePath());
    if (!target.exists()) {
        // For a missing file the parent can still be resolved, so a linked parent folder is
        // followed. If the parent is missing too, the cleaned path stands.
        const QString parent = QFileInfo(target.absolutePath()).canonicalFilePath();
        if (!parent.isEmpty())
            real = parent + QLatin1Char('/') + target.fileName();
    }
    // The closing slash keeps a sibling with a longer name out: "/d/CorFiles2/a" starts with
    // "/d/CorFiles" but not with "/d/CorFiles/".
    if (!realFolder.endsWith(QLatin1Char('/')))
        realFolder += QLatin1Char('/');
    return real.startsWith(realFolder) && real.size() > realFolder.size();
}

// Edits its own copy of the device. With an empty correctionFolder no path counts as inside, so a
// correction path without data is always emptied.
QJsonObject BundleImportedDevice(QJsonObject device, const QString &correctionFolder)
{
    // The GUID names the device's member on the next export: a "../.." in it would reach out of
    // the bundle. Empty, the import gives the device a new one.
    if (!IsBundleDeviceGuid(device.value(QStringLiteral("GUID")).toString()))
        device.insert(QStringLiteral("GUID"), QString());
    QJsonObject settings = device.value(QStringLiteral("Settings")).toObject();
    const QString correction = settings.value(QStringLiteral("CorrectionFile")).toString();
    // A path without its data would make the next export embed whatever file it names.
    if (settings.contains(QStringLiteral("CorrectionFile")) && settings.value(QStringLiteral("CorrectionData")).toString().isEmpty()
        && !correction.isEmpty() && !BundlePathInFolder(correctionFolder, correction)) {
        settings.insert(QStringLiteral("CorrectionFile"), QString());
        // settings is a copy of the nested object, so the change is lost unless it is inserted
        // back.
        device.insert(QStringLiteral("Settings"), settings);
    }
    return device;
}

// Gives "error" for a member without exactly one device or a text GUID, "merge" for a device the
// user lacks or has in another form, and "clone" for one that matches the user's own.
QString CheckDeviceImport(const ZipReader &reader, ZipAction *entry, const Prefs *prefs)
{
    bool read = false;
    const QByteArray bytes = reader.readMember(Text(entry, "filename"), BundleParsedLimit, &read);
    const QJsonValue found = DeviceFromDocument(QJsonDocument::fromJson(bytes));
    // Only the type of the GUID matters here; a text that is no proper GUID is not refused but
    // emptied by the next step.
    if (!read || !found.isObject() || !found.toObject().value(QStringLiteral("GUID")).isString())
        return QStringLiteral("error");
    QJsonObject device = BundleImportedDevice(found.toObject(), DocumentsSubfolder(QStringLiteral("CorFiles")));
    const QJsonObject settings = device.value(QStringLiteral("Settings")).toObject();
    // The correction file's name becomes a file in the documents folder.
    if (!settings.value(QStringLiteral("CorrectionData")).toString().isEmpty()
        && !IsPlainBundleFileName(settings.value(QStringLiteral("CorrectionFile")).toString()))
        return QStringLiteral("error");
    bool present = false;
    const QPixmap icon = BundleDeviceIcon(settings.value(QStringLiteral("DeviceIcon")).toString(), &present);
    if (present)
        entry->properties.insert(QStringLiteral("icon-pixmap"), icon);
    const QString guid = device.value(QStringLiteral("GUID")).toString();
    const DeviceProfile *same = nullptr;
    if (prefs) {
        for (const DeviceProfile *profile : prefs->deviceList) {
            if (profile && profile->GUID == guid) {
                same = profile;
                break;
            }
        }
    }
    // No profile has this GUID, so there is nothing to compare.
    if (!same) {
        entry->properties.insert(QStringLiteral("import-json"), device);
        return QStringLiteral("merge");
    }
    const QJsonArray own = Prefs::deviceListToJson({const_cast<DeviceProfile *>(same)});
    // The user's profile is put through the export form before comparing, as its raw JSON need not
    // match a bundle's. If no single device comes back, the empty object cannot equal device,
    // which holds at least a GUID, and the result is "merge".
    const QJsonObject exported = own.size() == 1 ? DeviceExportJson(own.at(0).toObject(), false, QString()) : QJsonObject();
    const QJsonValue library = exported.value(QStringLiteral("LastDevLibraryPath"));
    // The library path is made equal on both sides, so a device that differs in nothing else is
    // still a "clone". The import sets this path anew.
    if (library.isString())
        device.insert(QStringLiteral("LastDevLibraryPath"), library);
    entry->properties.insert(QStringLiteral("import-json"), device);
    return device == exported ? QStringLiteral("clone") : QStringLiteral("merge");
}

QString CheckLibraryFile(const ZipReader &reader, ZipActionModel &model, ZipAction *entry, const QString &folder)
{
    // "source" is preferred as the name on disk, while "filename" remains the name inside the zip;
    // the two must not be swapped in the calls below.
    QString source = Text(entry, "source");
    if (source.isEmpty())
        source = Text(entry, "filename");
    if (!IsPlainBundleFileName(source) || folder.isEmpty() || !reader.hasMember(Text(entry, "filename")))
        return QStringLiteral("error");
    const QString plain = folder + source;
    // Identical content is reused only if the file is a real one; a link goes on to get a target
    // path of its own.
    if (QFileInfo(plain).isFile() && !QFileInfo(plain).isSymLink() && reader.sameContent(Text(entry, "filename"), plain)) {
        SetTarget(entry, plain);
        return QStringLiteral("done");
    }
    SetTarget(entry, model.uniqueTargetPath(folder, source));
    return QStringLiteral("merge");
}

QString CheckArtLibraryImport(const ZipReader &reader, ZipActionModel &model, ZipAction *entry)
{
    const QString status = CheckLibraryFile(reader, model, entry, DocumentsSubfolder(QStringLiteral("ArtLibraries")));
    if (status != QLatin1String("done"))
        return status;
    if (ArtLibrary::indexOfPath(Text(entry, "path")) >= 0)
        return status;
    // The file is already in place but the library is not listed: "merge" keeps the entry
    // importable, and "skip-file" makes the import register it without extracting.
    entry->properties.insert(QStringLiteral("skip-file"), true);
    return QStringLiteral("merge");
}

QString CheckMaterialLibraryImport(const ZipReader &reader, ZipActionModel &model, ZipAction *entry,
                                   const Prefs *prefs)
{
    const QString status =
        CheckLibraryFile(reader, model, entry, DocumentsSubfolder(QStringLiteral("MaterialLibraries")));
    if (status != QLatin1String("done"))
        return status;
    // Both conditions are needed for "done": the file is present and its path is in the
    // preferences. Without prefs the entry becomes a "merge" that skips the file.
    if (prefs && prefs->materialLibraries.contains(Text(entry, "path")))
        return status;
    entry->properties.insert(QStringLiteral("skip-file"), true);
    return QStringLiteral("merge");
}

QString CheckBundleAction(const ZipReader &reader, ZipActionModel &model, ZipAction *entry, const Prefs *prefs)
{
    // The manifest check already refused a member name that is no plain file name.
    if (Text(entry, "status") == QLatin1String("error"))
        return QStringLiteral("error");
    const QString action = Text(entry, "action");
    // Preset targets have fixed names here; the bundle's member name is used for reading only.
    const QString presets = CachedPrefsDir() + QStringLiteral("/presets/");
    if (action == QLatin1String("import-settings"))
        return CheckSettingsImport(reader, entry, prefs);
    if (action == QLatin1String("import-hotkeys"))
        return CheckHotKeysImport(reader, entry);
    if (action == QLatin1String("import-imagepresets"))
        return CheckPresetMerge(reader, entry, Text(entry, "filename"), presets + QStringLiteral("image_presets.ztimg"));
    if (action == QLatin1String("import-materialtestpresets"))
        return CheckPresetMerge(reader, entry, Text(entry, "filename"),
                                presets + QStringLiteral("material_test_presets.ztmt"));
    if (action == QLatin1String("import-device"))
        return CheckDeviceImport(reader, entry, prefs);
    if (action == QLatin1String("import-artlib"))
        return CheckArtLibraryImport(reader, model, entry);
    if (action == QLatin1String("import-cutlib"))
        return CheckMaterialLibraryImport(reader, model, entry, prefs);
    // An action this code does not know becomes an error entry, which the dialog leaves unticked.
    return QStringLiteral("error");
}
