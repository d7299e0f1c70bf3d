/*
 * Builds the contents of a bundle, writes it as a zip archive and reads its manifest back. On
 * export, ZipAction nodes carry a property map plus a writer callback; WriteBundleArchive fixes
 * member names, resolves links, runs the callbacks and adds the manifest describing what went in.
 * On import, ReadBundleManifest checks the version and turns manifest objects into reader nodes.
 * Both directions share one rule for member names, and the "checked" property decides which nodes
 * take part in an export. Names must be settled before links, and links before the manifest,
 * because each step copies values the previous one stored.
 */
#include "BundleFormat.h"

#include "GalvoCorrectionFile.h"
#include "GlobalTables.h"
#include "ZipReader.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QUuid>

#include <cmath>

const QStringList &BundleStrippedPrefKeys()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid for
    // the life of the program.
    static const QStringList keys = {
        QStringLiteral("ArtLibraries"), QStringLiteral("DeviceList"), QStringLiteral("LastArtLibraryPath"),
        QStringLiteral("LastCSVPath"), QStringLiteral("LastExportPath"), QStringLiteral("LastImportPath"),
        QStringLiteral("LastLibraryPath"), QStringLiteral("LastMachineSettingsPath"),
        QStringLiteral("LastProjectPath"), QStringLiteral("LastUpdateCheck"), QStringLiteral("RecentFiles"),
        QStringLiteral("WindowPosX"), QStringLiteral("WindowPosY"), QStringLiteral("WindowSizeX"),
        QStringLiteral("WindowSizeY"), QStringLiteral("WindowState"),
    };
    return keys;
}

QJsonObject BundlePrefsJson(QJsonObject prefs)
{
    // Works on the by-value copy, so the caller's preferences keep these keys. Only top-level keys
    // are removed, and removing an absent key does nothing.
    for (const QString &key : BundleStrippedPrefKeys())
        prefs.remove(key);
    return prefs;
}

QJsonObject DeviceExportJson(QJsonObject device, bool vendorBundle, const QString &vendorDevicePng)
{
    // The file name alone is kept because the folder means nothing on another machine:
    // "C:/libs/wood.clb" becomes "wood.clb".
    const QJsonValue library = device.value(QStringLiteral("LastDevLibraryPath"));
    if (library.isString() && !QFileInfo(library.toString()).fileName().isEmpty())
        device.insert(QStringLiteral("LastDevLibraryPath"), QFileInfo(library.toString()).fileName());
    QJsonObject settings = device.value(QStringLiteral("Settings")).toObject();
    const QString correction = settings.value(QStringLiteral("CorrectionFile")).toString();
    QFile file(correction);
    // Only a lens correction file within the reader's limit is embedded: the path may name any
    // file (an imported device's, a mistyped one), whose bytes would leave with the bundle.
    GalvoCorrectionFile reading;
    reading.setFileName(correction);
    // The tests run from cheap to costly: an empty path, a folder or an oversized file is ruled
    // out before isValid() is asked, and the file is opened last.
    if (!correction.isEmpty() && QFileInfo(correction).isFile() && QFileInfo(correction).size() <= GalvoCorrectionFile::MaxFileBytes
        && reading.isValid() && file.open(QIODevice::ReadOnly)) {
        // The read has its own bound, so a file that grows after the size test cannot pull an
        // unlimited amount into memory.
        const QByteArray bytes = file.read(GalvoCorrectionFile::MaxFileBytes + 1);
        settings.insert(QStringLiteral("CorrectionFile"), QFileInfo(correction).fileName());
        settings.insert(QStringLiteral("CorrectionData"), QString::fromLatin1(bytes.toBase64()));
    }
    // A device with its own icon keeps it. When the vendor image is missing or does not decode as
    // PNG, the key is still written, with an empty string.
    if (vendorBundle && settings.value(QStringLiteral("DeviceIcon")).toString().isEmpty()) {
        QString icon;
        const QImage image = QImage::fromData(QByteArray::fromBase64(vendorDevicePng.toLatin1()), "PNG");
        if (!image.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The aspect ratio is kept, so the result need not be square: a 200 x 100 image
            // becomes 64 x 32.
            image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
            icon = QString::fromLatin1(png.toBase64());
        }
        settings.insert(QStringLiteral("DeviceIcon"), icon);
    }
    // A device that had no "Settings" and gained none is left without the key, rather than
    // receiving an empty object.
    if (device.contains(QStringLiteral("Settings")) || !settings.isEmpty())
        device.insert(QStringLiteral("Settings"), settings);
    return device;
}

bool IsPlainBundleFileName(const QString &name)
{
    // Two dots are refused anywhere, not just as a whole path part, so "a..b" fails too. A single
    // dot inside a name, as in "a.czt", is fine.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // The Other_Control category also covers the control characters from 0x80 to 0x9f, which
        // the two numeric tests leave out.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString BundlePlainMemberName(const QString &name)
{
    // The result always passes IsPlainBundleFileName, so the two character tests must be changed
    // together. Example: "../a/b.czt" first becomes ".._a_b.czt", then "__a_b.czt".
    QString plain;
    for (const QChar c : name) {
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control;
        plain.append(bad ? QLatin1Char('_') : c);
    }
    while (plain.contains(QLatin1String("..")))
        plain.replace(QLatin1String(".."), QLatin1String("_"));
    // An empty name and a lone "." contain no bad character, yet neither is a plain name, so both
    // become "_".
    return plain.isEmpty() || plain == QLatin1String(".") ? QStringLiteral("_") : plain;
}

ZipAction *makeDataAction(const QString &name, const QString &memberName, const QString &description,
                          const QByteArray &bytes)
{
    // The caller takes ownership of the node. It has no "path" property, so MakeUniqueMemberNames
    // passes over it and the member name set here stands.
    auto *node = new ZipAction;
    node->properties = {{QStringLiteral("id"), QStringLiteral("data:") + name},
                        {QStringLiteral("class"), QStringLiteral("writer")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("source"), BundlePlainMemberName(memberName)},
                        {QStringLiteral("filename"), BundlePlainMemberName(memberName)},
                        {QStringLiteral("size"), int(bytes.size())},
                        {QStringLiteral("desc"), description},
                        {QStringLiteral("checkable"), true},
                        {QStringLiteral("checked"), true}};
    // The callback holds its own QByteArray, which shares the data until someone changes it, so
    // the caller's buffer may go away before the export runs.
    node->writer = [bytes](ZipWriter &writer, const QMap<QString, QVariant> &p) {
        return writer.addData(p.value(QStringLiteral("filename")).toString(), bytes);
    };
    return node;
}

ZipAction *makeFileAction(const QString &path, const QString &description)
{
    const QFileInfo info(path);
    auto *node = new ZipAction;
    // Size and modification time are taken now, while the contents are read when the writer runs.
    // The display name stops at the first dot, so "a.b.czt" shows as "a".
    node->properties = {{QStringLiteral("id"), QStringLiteral("file:") + path},
                        {QStringLiteral("class"), QStringLiteral("writer")},
                        {QStringLiteral("name"), info.baseName()},
                        {QStringLiteral("source"), BundlePlainMemberName(info.fileName())},
                        {QStringLiteral("filename"), BundlePlainMemberName(info.fileName())},
                        {QStringLiteral("size"), qint64(info.size())},
                        {QStringLiteral("modified"), info.lastModified()},
                        {QStringLiteral("path"), path},
                        {QStringLiteral("desc"), description},
                        {QStringLiteral("checkable"), true},
                        {QStringLiteral("checked"), true}};
    // The member name is looked up at write time instead of being captured, because
    // MakeUniqueMemberNames may have renamed the entry by then.
    node->writer = [path](ZipWriter &writer, const QMap<QString, QVariant> &p) {
        return writer.addFile(p.value(QStringLiteral("filename")).toString(), path);
    };
    return node;
}

QString BundleNumberedName(const QString &name, int n)
{
    // Without a dot the number goes at the end: "notes" and 2 give "notes_2". With a leading dot
    // the base is empty: ".czt" and 1 give "_1.czt".
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    QString out = base + QLatin1Char('_') + QString::number(n);
    if (!suffix.isEmpty())
        out += QLatin1Char('.') + suffix;
    return out;
}

namespace {

bool BundleEntryChecked(const ZipAction *node)
{
    return node->properties.value(QStringLiteral("checked")).toBool();
}

} // namespace

QMap<QString, ZipAction *> MakeUniqueMemberNames(ZipAction &root)
{
    // Maps a taken name to the next number to try for it; 0, the default for an absent key, means
    // free. The two reserved names start as taken, so a copied file called "vendor.json" is stored
    // as "vendor_1.json".
    QMap<QString, int> used;
    used.insert(QString::fromLatin1(BundleManifestName), 1);
    used.insert(QString::fromLatin1(BundleVendorName), 1);
    QMap<QString, ZipAction *> byPath;
    root.forEach([&](ZipAction *node) {
        const QString path = node->properties.value(QStringLiteral("path")).toString();
        if (!BundleEntryChecked(node) || path.isEmpty())
            return;
        // The name is derived from the source path again on each run, so numbers from an earlier
        // export do not pile up.
        const QString name = BundlePlainMemberName(QFileInfo(path).fileName());
        int n = used.value(name);
        if (n != 0) {
            QString candidate = BundleNumberedName(name, n);
            // Skips numbered names that are already taken. If "a_1.czt" came first and two files
            // named "a.czt" follow, the first keeps its name and the second tries "a_1.czt", then
            // gets "a_2.czt".
            while (used.value(candidate) != 0)
                candidate = BundleNumberedName(name, ++n);
            node->properties.insert(QStringLiteral("filename"), candidate);
            used.insert(candidate, 1);
        } else {
            node->properties.insert(QStringLiteral("filename"), name);
        }
        // Remembers where to continue, so a third file of the same name does not start again from
        // 1.
        used.insert(name, n + 1);
        // If two checked entries share a source path, the later one replaces the earlier here, and
        // links resolve to it.
        byPath.insert(path, node);
    });
    return byPath;
}

void ResolveBundleLinks(ZipAction &root, const QMap<QString, ZipAction *> &byPath)
{
    root.forEach([&](ZipAction *node) {
        auto &p = node->properties;
        if (!BundleEntryChecked(node) || !p.contains(QStringLiteral("link-path")))
            return;
        // An empty link path finds nothing, since entries without a path are not put into the map.
        const ZipAction *linked = byPath.value(p.value(QStringLiteral("link-path")).toString());
        if (linked) {
            p.insert(QStringLiteral("link-name"), linked->properties.value(QStringLiteral("name")));
            p.insert(QStringLiteral("link-filename"), linked->properties.value(QStringLiteral("filename")));
        } else {
            // Values from an earlier export may still be here and would name a library this bundle
            // lacks. "link-path" stays, so a later export that includes the library can restore
            // the link.
            p.remove(QStringLiteral("link-name"));
            p.remove(QStringLiteral("link-filename"));
        }
    });
}

QByteArray BundleManifestDocument(const ZipAction &root, const QString &appVersion, const QString &token)
{
    // Left out of the manifest: local paths, which would reveal folders of this machine, and
    // properties that concern just the export list. The reader sets "class" itself.
    static const QStringList never = {
        QStringLiteral("id"), QStringLiteral("class"), QStringLiteral("path"), QStringLiteral("link-path"),
        QStringLiteral("checked"), QStringLiteral("checkable"), QStringLiteral("desc"),
    };
    QJsonArray manifest;
    root.forEach([&](ZipAction *node) {
        const auto &p = node->properties;
        if (!BundleEntryChecked(node) || p.value(QStringLiteral("class")).toString() != QLatin1String("writer"))
            return;
        QJsonObject entry;
        for (auto it = p.cbegin(); it != p.cend(); ++it) {
            if (never.contains(it.key()))
                continue;
            const QVariant &v = it.value();
            switch (v.userType()) {
            case QMetaType::QString: entry.insert(it.key(), v.toString()); break;
            case QMetaType::Bool: entry.insert(it.key(), v.toBool()); break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            // JSON has a single number type, so integers go through double, which is exact up to 2
            // to the power of 53.
            case QMetaType::Double: entry.insert(it.key(), v.toDouble()); break;
            default: break; // date-times and pixmaps have no JSON form
            }
        }
        manifest.append(entry);
    });
    QJsonObject version;
    version.insert(QStringLiteral("Bundle"), QStringLiteral("1.0"));
    version.insert(QStringLiteral("Zentrel"), appVersion);
    QJsonObject body;
    body.insert(QStringLiteral("version"), version);
    body.insert(QStringLiteral("manifest"), manifest);
    body.insert(QStringLiteral("guid"), token);
    QJsonObject top;
    top.insert(QStringLiteral("ZentrelSoftware"), body);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

QString BundleToken()
{
    // The UUID text with braces has 38 characters, which give 52 in Base64, the last one being
    // padding. The filter below drops that and anything else that is not a letter or digit.
    const QByteArray encoded = QUuid::createUuid().toString().toLatin1().toBase64();
    QString plain;
    for (const char c : encoded) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            plain += QLatin1Char(c);
    }
    // Besides covering short input, this keeps the bound passed to the random generator above
    // zero.
    if (plain.size() <= 10)
        return plain;
    const int start = int(QRandomGenerator::global()->bounded(quint32(plain.size() - 10)));
    return plain.mid(start, 10);
}

bool WriteBundleArchive(ZipAction &root, const QString &path, const QString &vendorJsonPath, const QString &appVersion,
                        const std::function<void(int)> &progress, QString *problem)
{
    // The argument is evaluated first, so the member names are final when the links copy them.
    ResolveBundleLinks(root, MakeUniqueMemberNames(root));
    quint64 total = 0;
    root.forEach([&](ZipAction *node) {
        if (BundleEntryChecked(node))
            total += node->properties.value(QStringLiteral("size")).toULongLong();
    });
    // The importer refuses a member whose name is not plain; such a bundle is not written.
    QStringList unnamed;
    // Runs before the ZipWriter is created, so a refused name leaves the target path untouched.
    root.forEach([&](ZipAction *node) {
        const QString member = node->properties.value(QStringLiteral("filename")).toString();
        if (BundleEntryChecked(node) && node->writer && !IsPlainBundleFileName(member))
            unnamed.append(member);
    });
    if (!unnamed.isEmpty()) {
        if (problem)
            *problem = unnamed.join(QStringLiteral(", "));
        return false;
    }
    ZipWriter writer(path);
    quint64 done = 0;
    root.forEach([&](ZipAction *node) {
        if (!BundleEntryChecked(node))
            return;
        if (node->writer && node->properties.value(QStringLiteral("class")).toString() == QLatin1String("writer"))
            node->writer(writer, node->properties);
        // Entries without a writer count as well, as they do in the total, so the bar still ends
        // at 1000. Sizes of 250 and 750 report 250, then 1000.
        done += node->properties.value(QStringLiteral("size")).toULongLong();
        if (progress && total > 0)
            progress(int(qBound(0.0, double(done) / double(total), 1.0) * 1000));
    });
    if (!vendorJsonPath.isEmpty() && QFileInfo(vendorJsonPath).isFile())
        writer.addFile(QString::fromLatin1(BundleVendorName), vendorJsonPath);
    // Added after the entries and the vendor file. The properties it lists are the ones the
    // callbacks have just used for their member names.
    writer.addData(QString::fromLatin1(BundleManifestName), BundleManifestDocument(root, appVersion, BundleToken()));
    QString trouble;
    // The callbacks' return values are not looked at above; failures are collected here from the
    // writer. An archive that is not open is reported by its own error, not by a list of members.
    if (!writer.isOpen())
        trouble = writer.errorText();
    else if (!writer.failedMembers().isEmpty())
        trouble = writer.failedMembers().join(QStringLiteral(", "));
    if (!trouble.isEmpty()) {
        writer.discard();
    } else if (!writer.close()) {
        trouble = writer.errorText();
    }
    // Also set on success, to an empty string, so text from an earlier call does not linger.
    if (problem)
        *problem = trouble;
    return trouble.isEmpty();
}

BundleVersionCheck CheckBundleVersionValue(const QJsonValue &version, const QString &appVersion)
{
    if (!version.isObject())
        return BundleVersionCheck::Refused;
    const QJsonObject v = version.toObject();
    // Compares type as well as value: the number 1.0 is refused, the string "1.0" is accepted.
    if (v.value(QStringLiteral("Bundle")) != QJsonValue(QStringLiteral("1.0")))
        return BundleVersionCheck::Refused;
    const QJsonValue written = v.value(QStringLiteral("Zentrel"));
    if (!written.isString())
        return BundleVersionCheck::Refused;
    const QStringList parts = written.toString().split(QLatin1Char('.'));
    // The third part must be present but is neither parsed nor compared, so patch releases can
    // read each other's bundles.
    if (parts.size() != 3)
        return BundleVersionCheck::Refused;
    bool majorOk = false, minorOk = false;
    const int major = parts.at(0).toInt(&majorOk, 10);
    const int minor = parts.at(1).toInt(&minorOk, 10);
    if (!majorOk || !minorOk || (major == 0 && minor == 0))
        return BundleVersionCheck::Refused;
    const QStringList own = appVersion.split(QLatin1Char('.'));
    const int ownMajor = own.value(0).toInt();
    const int ownMinor = own.value(1).toInt();
    // With an own version of 1.4.2, "1.5.0" and "2.0.0" are Newer, while "1.4.9" and "0.9.0" are
    // Accepted.
    if (major > ownMajor || (major == ownMajor && minor > ownMinor))
        return BundleVersionCheck::Newer;
    return BundleVersionCheck::Accepted;
}

ZipAction *ZipActionFromManifestEntry(const QJsonObject &entry)
{
    auto *node = new ZipAction;
    // Just the listed keys are copied, and only with the expected JSON type, so unknown keys in a
    // manifest do not reach the properties.
    for (const QString &key : ActionTextKeys) {
        const QJsonValue v = entry.value(key);
        if (v.isString())
            node->properties.insert(key, v.toString());
    }
    for (const QString &key : ActionNumberKeys) {
        const QJsonValue number = entry.value(key);
        if (number.isDouble()) {
            const double d = number.toDouble();
            // Converting a double outside the range of int is undefined in C++, so the range is
            // tested first. 2.5 and 3000000000 both become 0.
            const bool whole = std::isfinite(d) && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0;
            node->properties.insert(key, whole ? int(d) : 0);
        }
    }
    node->properties.insert(QStringLiteral("class"), QStringLiteral("reader"));
    return node;
}

bool ReadBundleManifest(const ZipReader &reader, const QString &appVersion, QVector<ZipAction *> &entries,
                        BundleVersionCheck *check)
{
    // This drops the pointers without deleting the nodes, so the caller must have freed any
    // earlier entries. Setting the check to Refused now makes each early return below report it.
    entries.clear();
    if (check)
        *check = BundleVersionCheck::Refused;
    const QJsonDocument doc =
        QJsonDocument::fromJson(reader.readMember(QString::fromLatin1(BundleManifestName), BundleParsedLimit));
    // Text that fails to parse gives an empty document, whose missing value is not an object, so
    // malformed input ends here too.
    const QJsonValue body = doc.object().value(QStringLiteral("ZentrelSoftware"));
    if (!body.isObject())
        return false;
    const BundleVersionCheck version = CheckBundleVersionValue(body.toObject().value(QStringLiteral("version")), appVersion);
    const QJsonValue manifest = body.toObject().value(QStringLiteral("manifest"));
    // A Newer version passes and still yields entries; the caller learns of it through the check
    // and decides what to do.
    if (version == BundleVersionCheck::Refused || !manifest.isArray()
        || manifest.toArray().size() > BundleManifestEntryLimit)
        return false;
    if (check)
        *check = version;
    for (const QJsonValue &element : manifest.toArray()) {
        if (!element.isObject())
            continue;
        ZipAction *entry = ZipActionFromManifestEntry(element.toObject());
        auto &p = entry->properties;
        for (const char *key : {"filename", "source"}) {
            const QString name = p.value(QLatin1String(key)).toString();
            // An absent "source" is allowed, an absent "filename" is not. The entry stays in the
            // list with its status, so it can still be shown.
            if ((!name.isEmpty() || QLatin1String(key) == QLatin1String("filename")) && !IsPlainBundleFileName(name))
                p.insert(QStringLiteral("status"), QStringLiteral("error"));
        }
        entries.append(entry);
    }
    return true;
}

void SetupProgressDialog(QProgressDialog &progress, const QString &label)
{
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    progress.setRange(0, 1000);
    progress.setMinimumWidth(300);
    progress.setMinimumDuration(300);
    // With a modal dialog, setValue() processes pending events, so slots and timers can run in the
    // middle of the caller's work.
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.setLabelText(label);
    progress.setCancelButton(nullptr);
}

void SetProgressFraction(QProgressDialog &progress, quint64 done, quint64 total)
{
    if (total == 0)
        return;
    // The value is clamped because more bytes may be done than the total announced. At 1000
    // QProgressDialog resets and hides itself unless the caller has turned that off.
    progress.setValue(int(qBound(0.0, double(done) / double(total), 1.0) * 1000));
}
