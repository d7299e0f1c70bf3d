#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPixmap>
#include <QString>

// Helpers of the bundle import that build target files from names a bundle supplies.

// key, or key + " (n)" for the first n up to limit that obj lacks; empty when all are taken.
QString UniqueJsonKey(const QJsonObject &obj, const QString &key, int limit);
// Merges the bundle's presets into the existing ones: a clashing user preset moves to a
// numbered name and the bundle's takes the name. Gives "done", "merge" or "error".
QString MergePresetObjects(const QJsonObject &existing, const QJsonObject &bundle, QJsonObject *merged);
// "<documents>/Zentrel/<name>/", made with its parents; empty when it cannot be made.
QString DocumentsSubfolder(const QString &name);
// True when path names no symbolic link and lies directly in folder once both are resolved.
bool BundleTargetInFolder(const QString &folder, const QString &path);
// Stores bytes under a name made from fileName and their hash, reusing an identical stored file.
// Empty when fileName is not a plain name or the file cannot be written.
QString StoreUniqueDocumentFile(const QString &subfolder, const QString &fileName, const QByteArray &bytes);
// A device icon from a bundle (Base64 PNG) at 32 pixels high. Null for an empty or oversized
// text; an empty pixmap for one that does not decode or claims more than 1024 x 1024 pixels.
QPixmap BundleDeviceIcon(const QString &base64, bool *present = nullptr);
// The preferences an import would install: the bundle's values over the current ones, except the
// keys an export strips and the server addresses (every key ending in "Url"), which stay the
// user's own. Gives "done" when no shared key differs, else "merge".
QString MergeBundleSettings(const QJsonObject &current, QJsonObject bundle, QJsonObject *merged);

// The import checks: each gives an entry its status ("done", "merge", "clone" or "error") and
// the keys its import needs, before the user chooses anything.
struct ZipAction;
class ZipActionModel;
class ZipReader;
class Prefs;
class QJsonDocument;

// The one device object of a {"DeviceList": [device]} document, else undefined.
QJsonValue DeviceFromDocument(const QJsonDocument &document);
QJsonObject DeviceListDocument(const QJsonObject &device);

// A device GUID as this program makes them: 1 to 64 letters, digits, '-', '{' or '}'.
bool IsBundleDeviceGuid(const QString &guid);
// True when path lies inside folder (at any depth) once links are resolved.
bool BundlePathInFolder(const QString &folder, const QString &path);
// The device object of a bundle as it may be imported: a GUID that is none is emptied (the import
// gives a new one), and a correction path without its data is kept only inside correctionFolder.
QJsonObject BundleImportedDevice(QJsonObject device, const QString &correctionFolder);

QString CheckSettingsImport(const ZipReader &reader, ZipAction *entry, const Prefs *prefs);
QString CheckHotKeysImport(const ZipReader &reader, ZipAction *entry);
QString CheckPresetMerge(const ZipReader &reader, ZipAction *entry, const QString &memberName, const QString &target);
QString CheckDeviceImport(const ZipReader &reader, ZipAction *entry, const Prefs *prefs);
QString CheckLibraryFile(const ZipReader &reader, ZipActionModel &model, ZipAction *entry, const QString &folder);
QString CheckArtLibraryImport(const ZipReader &reader, ZipActionModel &model, ZipAction *entry);
QString CheckMaterialLibraryImport(const ZipReader &reader, ZipActionModel &model, ZipAction *entry,
                                   const Prefs *prefs);
QString CheckBundleAction(const ZipReader &reader, ZipActionModel &model, ZipAction *entry, const Prefs *prefs);
