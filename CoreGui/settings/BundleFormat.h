#pragma once

#include "ZipAction.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// What the writer and the reader of a bundle agree on.

inline constexpr char BundleManifestName[] = "ZentrelSoftware.json";
inline constexpr char BundleVendorName[] = "vendor.json";
inline constexpr qint64 BundleParsedLimit = 1048576;
inline constexpr qint64 BundleFileLimit = 104857600;
// The art library reader stops at this size, so a larger member could not be loaded.
inline constexpr qint64 BundleArtLibraryLimit = 2147483647;
inline constexpr int BundleManifestEntryLimit = 10000;

// Preference keys a bundle never carries: they name this machine's own files and windows.
const QStringList &BundleStrippedPrefKeys();
// The preferences JSON as a bundle carries it.
QJsonObject BundlePrefsJson(QJsonObject prefs);

// One device profile object as a bundle carries it: the library path cut to its file name, the
// correction file embedded in Base64 when it reads as one within its size limit, and in a vendor bundle a missing icon taken from the
// vendor's device image (Base64 PNG) fitted into 64 x 64.
QJsonObject DeviceExportJson(QJsonObject device, bool vendorBundle, const QString &vendorDevicePng);

// True for a name that may become a member or a file in a target folder: not empty, no folder
// part, no "..", no NUL or other control character.
bool IsPlainBundleFileName(const QString &name);

// name as a plain member name: folder separators and control characters become '_', and so
// does every "..".
QString BundlePlainMemberName(const QString &name);

// Export entries: one whose member is the given bytes, one whose member is a copy of a file.
ZipAction *makeDataAction(const QString &name, const QString &memberName, const QString &description,
                          const QByteArray &bytes);
ZipAction *makeFileAction(const QString &path, const QString &description);

// base_n.suffix, split at the first dot: a.b.czt and 1 give a_1.b.czt.
QString BundleNumberedName(const QString &name, int n);
// Gives every checked copied entry a member name of its own; returns the entries by source path.
QMap<QString, ZipAction *> MakeUniqueMemberNames(ZipAction &root);
// Points each device entry at its linked library's member, or drops the link when that library
// is not exported.
void ResolveBundleLinks(ZipAction &root, const QMap<QString, ZipAction *> &byPath);
// The manifest document of the checked writer entries.
QByteArray BundleManifestDocument(const ZipAction &root, const QString &appVersion, const QString &token);
// A random token of up to 10 letters and digits.
QString BundleToken();

// Writes the checked writer entries, then vendorJsonPath when it is a file, then the manifest,
// reporting progress from 0 to 1000. Writes nothing and returns false, with the members that
// failed or the archive's error in *problem, when a member cannot be added or the archive
// cannot be created or closed: a bundle must never list a member it lacks.
bool WriteBundleArchive(ZipAction &root, const QString &path, const QString &vendorJsonPath, const QString &appVersion,
                        const std::function<void(int)> &progress, QString *problem);

enum class BundleVersionCheck { Refused, Accepted, Newer };
BundleVersionCheck CheckBundleVersionValue(const QJsonValue &version, const QString &appVersion);

// A reader entry from one manifest object.
ZipAction *ZipActionFromManifestEntry(const QJsonObject &entry);

// The progress dialogs of bundle reading, export and import: 0 to 1000, no cancel button, shown
// after 300 ms, at least 300 pixels wide.
class QProgressDialog;
void SetupProgressDialog(QProgressDialog &progress, const QString &label);
// done / total of the range; a total of 0 leaves the bar where it is.
void SetProgressFraction(QProgressDialog &progress, quint64 done, quint64 total);

class ZipReader;
// Reads and checks the manifest of an opened bundle into new reader entries (owned by the
// caller). False, with no entries, for a missing, oversized, malformed or refused manifest or
// one of more than BundleManifestEntryLimit entries. An entry whose "filename" or "source" is
// not a plain file name is marked "error" here, before any check can build a path from it.
bool ReadBundleManifest(const ZipReader &reader, const QString &appVersion, QVector<ZipAction *> &entries,
                        BundleVersionCheck *check = nullptr);
