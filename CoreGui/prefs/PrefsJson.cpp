// The JSON form of Prefs and the reading and writing of one preferences file.
#include "Prefs.h"

#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "LayerCutSettings.h"
#include "PrefsFields.h"
#include "PrefsMessages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kOpenAttempts = 10;
constexpr int kOpenRetryMs = 500;

std::atomic<PrefsSaveSeam> saveSeam{nullptr};

// Asks the installed function whether saveFile may go on; with none installed it always may. A
// false answer ends the save at that step with the files left as they are and no message set.
bool passStep(PrefsSaveStep step)
{
    const PrefsSaveSeam seam = saveSeam.load();
    return !seam || seam(step);
}

// Replaces `to` by `from` in one step (QFile::rename refuses an existing target).
bool renameOver(const QString &from, const QString &to)
{
    // Both names must be on the same file system, which holds here because the scratch files lie
    // beside their targets.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// JSON numbers are doubles; values outside the member's range saturate instead of being undefined.
int toIntMember(double d)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2. A stored 3000000000 never
    // gets here, having saturated to 2147483647 above.
    return int(d);
}

// A double such as 1e39 is beyond the float range and becomes FLT_MAX.
float toFloatMember(double d)
{
    if (d > double(FLT_MAX))
        return FLT_MAX;
    if (d < -double(FLT_MAX))
        return -FLT_MAX;
    return float(d);
}

// The readValue overloads change the member only when the JSON type fits. A missing key or a wrong
// type keeps the present value, so a file naming few keys, read over a filled record, changes just
// those of the plain fields.
void readValue(const QJsonValue &v, bool &out)
{
    if (v.isBool())
        out = v.toBool();
}

void readValue(const QJsonValue &v, int &out)
{
    if (v.isDouble())
        out = toIntMember(v.toDouble());
}

void readValue(const QJsonValue &v, float &out)
{
    if (v.isDouble())
        out = toFloatMember(v.toDouble());
}

void readValue(const QJsonValue &v, QString &out)
{
    if (v.isString())
        out = v.toString();
}

QJsonValue toValue(bool b) { return QJsonValue(b); }
QJsonValue toValue(int i) { return QJsonValue(i); }
// Float to double is exact, so toFloatMember gives back the same float on reading.
QJsonValue toValue(float f) { return QJsonValue(double(f)); }
QJsonValue toValue(const QString &s) { return QJsonValue(s); }

// The member pointer picks the field and its type picks the toValue overload. One table of keys
// serves writing and reading, so the two cannot drift apart.
template <typename T>
void writeFields(QJsonObject &out, const Prefs &p, const std::vector<PrefsField<T>> &fields)
{
    for (const PrefsField<T> &f : fields)
        out.insert(QLatin1String(f.key), toValue(p.*f.member));
}

template <typename T>
void readFields(const QJsonObject &in, Prefs &p, const std::vector<PrefsField<T>> &fields)
{
    for (const PrefsField<T> &f : fields)
        readValue(in.value(QLatin1String(f.key)), p.*f.member);
}

QJsonArray toJsonArray(const QStringList &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// The limit counts what the list already holds: with a limit of 5 and three entries present, two
// more are taken. Elements that are not strings are skipped and use up no place.
void appendStrings(const QJsonValue &v, QStringList &list, int limit)
{
    if (!v.isArray())
        return;
    for (const QJsonValue &e : v.toArray()) {
        if (list.size() >= limit)
            break;
        if (e.isString())
            list.append(e.toString());
    }
}

QJsonArray fontsToJson(const QVector<PrefsFontEntry> &fonts)
{
    QJsonArray out;
    for (const PrefsFontEntry &font : fonts) {
        QJsonObject obj;
        obj.insert(QLatin1String("flags"), font.kind);
        obj.insert(QLatin1String("name"), font.name);
        out.append(obj);
    }
    return out;
}

// Adds to the list without clearing it. An object lacking "flags" or "name" still gives an entry,
// with kind 0 or an empty name.
void appendFonts(const QJsonValue &v, QVector<PrefsFontEntry> &fonts)
{
    if (!v.isArray())
        return;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isObject())
            continue;
        const QJsonObject obj = e.toObject();
        PrefsFontEntry font;
        readValue(obj.value(QLatin1String("flags")), font.kind);
        readValue(obj.value(QLatin1String("name")), font.name);
        fonts.append(font);
    }
}

// The input method exists only in a GUI application. Without one, as in a console program, the
// system locale decides.
bool inputLocaleIsRightToLeft()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::inputMethod()->locale().textDirection() == Qt::RightToLeft;
    return QLocale::system().textDirection() == Qt::RightToLeft;
}

} // namespace

// Fills the caller's object and returns that same object, so the call can be passed straight on.
// The counterpart is fromJson: a key changed here must change there too.
QJsonObject &Prefs::toJson(QJsonObject &out) const
{
    writeFields(out, *this, PrefsFields::bools());
    writeFields(out, *this, PrefsFields::ints());
    writeFields(out, *this, PrefsFields::floats());
    writeFields(out, *this, PrefsFields::strings());
    if (saveDragHandleStates)
        writeFields(out, *this, PrefsFields::dragHandles());
    out.insert(QLatin1String("units"), unitsValue);
    out.insert(QLatin1String("LoadDefaultCutLayers"), loadDefaultCutLayers);
    out.insert(QLatin1String("EnableRTL"), enableRTL);

    out.insert(QLatin1String("RecentFiles"), toJsonArray(recentFiles));
    // The three library and port lists are left out when empty. fromJson clears each before
    // reading, so an absent key comes back as an empty list.
    if (!materialLibraries.isEmpty())
        out.insert(QLatin1String("MaterialLibraries"), toJsonArray(materialLibraries));
    if (!artLibraries.isEmpty())
        out.insert(QLatin1String("ArtLibraries"), toJsonArray(artLibraries));
    if (!serialPortExcludes.isEmpty())
        out.insert(QLatin1String("SerialPortExcludes"), toJsonArray(serialPortExcludes));
    // JSON strings hold text, so the raw bytes go out as hex digits: the bytes 01 FF become
    // "01ff".
    out.insert(QLatin1String("WindowState"), QString::fromLatin1(windowState.toHex()));
    QJsonArray devices = deviceListToJson(deviceList);
    // Unknown devices go after the known ones, so the index of a device in deviceList is also its
    // place in the stored array, which readDeviceList relies on for the default device.
    for (const QJsonObject &kept : unknownKindDevices)
        devices.append(kept);
    out.insert(QLatin1String("DeviceList"), devices);
    WriteLayerSettingsJson(out);
    out.insert(QLatin1String("FontFavorites"), fontsToJson(fontFavorites));
    out.insert(QLatin1String("FontRecents"), fontsToJson(fontRecents));
    out.insert(QLatin1String("FontsHidden"), fontsToJson(fontsHidden));
    return out;
}

// Reads over the present values rather than starting from defaults, and always returns true. The
// order matters: scalar fields first, then the devices and libraries that depend on them.
bool Prefs::fromJson(const QJsonObject &in)
{
    const QJsonValue units = in.value(QLatin1String("units"));
    // Unlike the plain fields, a missing or non-numeric "units" does not keep the old value but
    // gives 0. The value is also handed to SetDisplayUnits, outside this record.
    unitsValue = units.isDouble() ? toIntMember(units.toDouble()) : 0;
    SetDisplayUnits(unitsValue);

    readFields(in, *this, PrefsFields::bools());
    readFields(in, *this, PrefsFields::ints());
    readFields(in, *this, PrefsFields::floats());
    readFields(in, *this, PrefsFields::strings());
    // Tested after the plain switches are read, so that the value this file holds for the switch
    // can decide.
    if (saveDragHandleStates)
        readFields(in, *this, PrefsFields::dragHandles());

    // Files of older versions name the switch "LoadDefaultLayers"; its presence turns it off.
    const QJsonValue oldLayers = in.value(QLatin1String("LoadDefaultLayers"));
    // The old key's value does not matter: even true turns the switch off. A null counts as
    // absent, and then the new key is read.
    if (!oldLayers.isUndefined() && !oldLayers.isNull())
        loadDefaultCutLayers = false;
    else
        readValue(in.value(QLatin1String("LoadDefaultCutLayers")), loadDefaultCutLayers);

    // Without a stored choice the direction is worked out afresh from the input locale, whatever
    // the record held before.
    const QJsonValue rtl = in.value(QLatin1String("EnableRTL"));
    if (rtl.isBool())
        enableRTL = rtl.toBool();
    else
        enableRTL = inputLocaleIsRightToLeft();

    appendStrings(in.value(QLatin1String("RecentFiles")), recentFiles, Prefs::MaxRecentFiles);
    materialLibraries.clear();
    appendStrings(in.value(QLatin1String("MaterialLibraries")), materialLibraries, INT_MAX);
    artLibraries.clear();
    appendStrings(in.value(QLatin1String("ArtLibraries")), artLibraries, INT_MAX);
    serialPortExcludes.clear();
    appendStrings(in.value(QLatin1String("SerialPortExcludes")), serialPortExcludes, INT_MAX);

    // Must follow readFields, as it corrects the defaultDevice read there. foldLibraryPath in turn
    // needs the finished device list, the library list and lastLibraryPath.
    readDeviceList(in.value(QLatin1String("DeviceList")));
    foldLibraryPath();

    ReadLayerSettingsJson(in);

    const QJsonValue state = in.value(QLatin1String("WindowState"));
    // A missing or non-string state clears the old one instead of keeping it.
    windowState = state.isString() ? QByteArray::fromHex(state.toString().toLatin1()) : QByteArray();

    appendFonts(in.value(QLatin1String("FontFavorites")), fontFavorites);
    appendFonts(in.value(QLatin1String("FontRecents")), fontRecents);
    appendFonts(in.value(QLatin1String("FontsHidden")), fontsHidden);
    return true;
}

// Replaces the device list, deleting the old profiles. Objects that do not read as devices are
// kept apart as raw JSON, and toJson writes them back, so a load and save does not lose them.
void Prefs::readDeviceList(const QJsonValue &value)
{
    clearDeviceList();
    unknownKindDevices.clear();
    // "DefaultDevice" counts the stored entries; it follows its device into the list.
    const QJsonArray stored = value.toArray();
    // Judged against the stored array, before any element is left out. An index outside it is not
    // translated and stays as read.
    const bool defaultIsStored = defaultDevice >= 0 && defaultDevice < stored.size();
    int listDefault = -1;
    for (int i = 0; i < stored.size(); ++i) {
        const QJsonValue element = stored.at(i);
        // Each element is read in an array of its own, so an empty result tells exactly which
        // stored entry failed. Reading the whole array at once would lose the positions.
        const QVector<DeviceProfile *> read = deviceListFromJson(QJsonArray{element});
        if (read.isEmpty()) {
            if (element.isObject()) {
                qWarning().noquote() << "Device" << element.toObject().value(QLatin1String("DisplayName")).toString()
                                     << "kept but not offered: unknown connection type"
                                     << element.toObject().value(QLatin1String("Type")).toString();
                unknownKindDevices.append(element.toObject());
            }
            continue;
        }
        // The size before appending is the device's new index. With stored entries A, unknown, C
        // and a default of 2, C lands at index 1 and the default becomes 1.
        if (i == defaultDevice)
            listDefault = deviceList.size();
        deviceList.append(read.first());
    }
    // If the default was itself left out, listDefault is still -1 and no device of the list is the
    // default.
    if (defaultIsStored)
        defaultDevice = listDefault;
    // The first holder of an identifier keeps it and later ones get a new one. This runs once the
    // list is complete, so newDeviceGuid compares with every loaded device.
    QSet<QString> seen;
    for (DeviceProfile *device : qAsConst(deviceList)) {
        if (device->GUID.isEmpty() || seen.contains(device->GUID))
            device->GUID = newDeviceGuid();
        seen.insert(device->GUID);
    }
}

// The single library path of old files, and each device's library, join the library list.
void Prefs::foldLibraryPath()
{
    if (!lastLibraryPath.isEmpty() && !materialLibraries.contains(lastLibraryPath))
        materialLibraries.append(lastLibraryPath);
    // A device without a library takes the old single path, already listed above; a device with
    // its own adds that path unless it is listed.
    for (DeviceProfile *device : qAsConst(deviceList)) {
        if (device->LastDevLibraryPath.isEmpty())
            device->LastDevLibraryPath = lastLibraryPath;
        else if (!materialLibraries.contains(device->LastDevLibraryPath))
            materialLibraries.append(device->LastDevLibraryPath);
    }
    // Cleared only after the loop, which still hands the path to devices. Once empty, it adds
    // nothing on a later pass.
    lastLibraryPath.clear();
}

bool Prefs::loadFile(const QString &path)
{
    return readFile(path) == PrefsReadStatus::Ok;
}

// A failed read changes nothing in the record, since only readBytes with a valid object reaches
// fromJson. The status matters to LoadPrefsFrom: Missing and Corrupt may lead to the ".old" copy,
// while Unreadable leaves the files alone.
PrefsReadStatus Prefs::readFile(const QString &path, QString *message)
{
    if (!QFileInfo::exists(path)) {
        qWarning("No preferences file found");
        setMessage(message, tr("No preferences file found"));
        return PrefsReadStatus::Missing;
    }
    QFile file(path);
    // Another program (a backup tool, a second instance) may hold the file for a moment.
    for (int attempt = 1; !file.open(QIODevice::ReadOnly); ++attempt) {
        if (attempt >= kOpenAttempts) {
            qWarning("Couldn't open preferences file for reading");
            setMessage(message, tr("Couldn't open preferences file for reading: %1").arg(file.errorString()));
            return PrefsReadStatus::Unreadable;
        }
        QThread::msleep(kOpenRetryMs);
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return readBytes(bytes, message);
}

// An empty file is a parse error and so counts as Corrupt, not as a file without settings.
PrefsReadStatus Prefs::readBytes(const QByteArray &bytes, QString *message)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug("Preferences file: %s at offset %d", qPrintable(error.errorString()), error.offset);
        setMessage(message, tr("The preferences file is damaged (%1 at offset %2).")
                                .arg(error.errorString())
                                .arg(error.offset));
        return PrefsReadStatus::Corrupt;
    }
    // Anything but an object would read as "no preferences" and empty the device list.
    if (!doc.isObject()) {
        qDebug("Preferences file: the document is not an object");
        setMessage(message, tr("The preferences file is damaged (it holds no settings object)."));
        return PrefsReadStatus::Corrupt;
    }
    fromJson(doc.object());
    return PrefsReadStatus::Ok;
}

// Writes "<path>.new", copies the present file to "<path>.old", then renames the new file into
// place. At each point a whole file stands under the real name or, on a first save, none yet.
bool Prefs::saveFile(const QString &path, QString *message) const
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("Couldn't open preferences file for writing");
        setMessage(message, tr("Couldn't create the preferences folder %1").arg(folder));
        return false;
    }
    QJsonObject obj;
    // The whole text is built in memory before any file is opened.
    const QByteArray text = QJsonDocument(toJson(obj)).toJson();

    const QString newPath = path + QStringLiteral(".new");
    const QString oldPath = path + QStringLiteral(".old");
    QFile out(newPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Couldn't open preferences file for writing");
        setMessage(message, tr("Couldn't open preferences file for writing: %1").arg(out.errorString()));
        return false;
    }
    // A short write (full disk) must not replace a good file with a cut one.
    // On disk before the rename, or a power cut could leave an empty file under the real name.
    const bool written = out.write(text) == text.size() && out.flush() && ::fsync(out.handle()) == 0;
    // Taken before close, which can reset the error text.
    const QString writeError = out.errorString();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(newPath);
        qWarning("Couldn't write preferences file");
        setMessage(message, tr("Couldn't write preferences file: %1").arg(writeError));
        return false;
    }

    // Stopping here leaves the ".new" file behind; the next save opens it with Truncate and
    // overwrites it.
    if (!passStep(PrefsSaveStep::NewFileWritten))
        return false;

    // The copy is made under a scratch name and renamed, so ".old" too is always whole.
    if (QFileInfo::exists(path)) {
        // For "prefs.ini" this is "prefs.ini.old.new". A leftover is removed first because
        // QFile::copy refuses an existing target.
        const QString copyPath = oldPath + QStringLiteral(".new");
        QFile::remove(copyPath);
        // Copied, not moved, so the real name never goes missing. If either step fails, the
        // scratch files are removed and the save ends with the present file untouched.
        if (!QFile::copy(path, copyPath) || !renameOver(copyPath, oldPath)) {
            QFile::remove(copyPath);
            QFile::remove(newPath);
            qWarning("Couldn't keep the previous preferences file");
            setMessage(message, tr("Couldn't keep a copy of the preferences file %1").arg(path));
            return false;
        }
    }
    if (!passStep(PrefsSaveStep::PreviousCopyKept))
        return false;
    // Up to this rename, readers of the path still get the previous preferences; after it, the
    // complete new ones.
    if (!renameOver(newPath, path)) {
        QFile::remove(newPath);
        qWarning("Couldn't replace preferences file");
        setMessage(message, tr("Couldn't replace the preferences file %1").arg(path));
        return false;
    }
    // The new file is already in place here, so a false answer changes the result but not the
    // file.
    return passStep(PrefsSaveStep::FileReplaced);
}

// Applies to every later save in the process, whichever record is saved; null removes the
// function.
void SetPrefsSaveSeam(PrefsSaveSeam seam)
{
    saveSeam = seam;
}
