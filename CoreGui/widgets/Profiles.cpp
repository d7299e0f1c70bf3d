/*
 * Keeps the profile list as a JSON object of key to name and icon, and manages the preferences
 * folder behind each key. ReadProfiles puts the default entry into the map and WriteProfiles takes
 * it out again, so callers see it but the file does not store it. DuplicateProfile and
 * DeleteProfile change folders and the caller's map, and leave writing the file to the caller.
 * Launching builds the arguments in LaunchArguments and hands them to one replaceable launcher
 * function.
 */
#include "Profiles.h"

#include "DebugLog.h"
#include "AppFolders.h"
#include "GlobalTables.h"
#include "JsonVariantFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace {

// These are free functions without QObject::tr, so their texts are looked up under the "Profiles"
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("Profiles", text);
}

QVariantMap defaultEntry()
{
    QVariantMap entry;
    entry.insert(QStringLiteral("name"), ProfileDefaultName);
    entry.insert(QStringLiteral("icon"), ProfileDefaultIcon);
    return entry;
}

// A list file that exists but is not a readable profile list is kept aside before a write
// replaces it, so its profiles can still be recovered by hand.
bool keepMalformedListAside(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return true;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    f.close();
    // Valid JSON is not enough: a file holding [] parses without error but is no object, so it is
    // kept aside as well.
    if (pe.error == QJsonParseError::NoError && doc.isObject())
        return true;
    const QString aside = path + QStringLiteral(".malformed");
    // QFile::copy refuses to overwrite, so an older copy has to go first; one malformed list is
    // kept at a time.
    QFile::remove(aside);
    if (!QFile::copy(path, aside))
        return false;
    if (DebugLogging())
        qDebug().noquote() << QStringLiteral("Malformed profile list kept as %1").arg(aside);
    return true;
}

// Pins down one plain signature, since QProcess::startDetached has further parameters and cannot
// be stored in an InstanceLauncher as it is.
bool startDetached(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

// Returned by reference so that SetInstanceLauncher can replace it; as a local static it exists
// from the first use on, whatever the order of static initialisation.
InstanceLauncher &instanceLauncher()
{
    static InstanceLauncher launcher = startDetached;
    return launcher;
}

} // namespace

bool IsValidProfileKey(const QString &key)
{
    if (key.size() != 8)
        return false;
    for (QChar c : key) {
        // Compared with ASCII ranges, because QChar::isLetterOrNumber would let other scripts
        // through. "../abcde" has eight characters too, and fails at its first dot, so a key
        // cannot lead out of its folder.
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

// Fills list from the file; false means the file is there but could not be used. After a load
// failure the list stays empty, while a root that is not an object still yields the two entries
// added at the end.
bool ReadProfiles(QVariantMap &list, QString &error)
{
    list.clear();
    const QString path = ProfilesFile();
    JsonVariantFile file;
    if (!file.load(path)) {
        if (!file.opened()) {
            // Missing is normal; present but unreadable must not look like "no profiles".
            if (!QFileInfo::exists(path))
                return true;
            error = file.errorText();
            return false;
        }
        error = file.errorText();
        return false;
    }
    bool ok = true;
    if (file.root().type() == QVariant::Map) {
        list = file.root().toMap();
    } else {
        error = tr("Profile config is malformed");
        ok = false;
    }
    // Replaces whatever the file holds under this key, so the default profile's name and icon
    // cannot be changed through the file.
    list.insert(ProfileDefaultKey, defaultEntry());
    if (!list.contains(ProfileShowAtStartKey))
        list.insert(ProfileShowAtStartKey, false);
    return ok;
}

// Takes the list by value, so removing the default entry leaves the caller's map intact.
bool WriteProfiles(QVariantMap list, QString &error)
{
    list.remove(ProfileDefaultKey);
    const QString path = ProfilesFile();
    if (!keepMalformedListAside(path)) {
        error = tr("Unable to keep the malformed profile list: %1").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The braces matter: with parentheses this line would declare a function instead of a
    // variable.
    JsonVariantFile file{QVariant(list)};
    if (!file.save(path)) {
        error = file.errorText();
        return false;
    }
    return true;
}

bool CurrentProfile(QString &key, QString &name, QString &icon, bool &isDefault)
{
    return CurrentProfile(CachedPrefsDir(), key, name, icon, isDefault);
}

bool CurrentProfile(const QString &prefsDir, QString &key, QString &name, QString &icon, bool &isDefault)
{
    // The results describe the default profile from the start, so they are usable even when the
    // function returns false.
    key = ProfileDefaultKey;
    name = ProfileDefaultName;
    icon = ProfileDefaultIcon;
    isDefault = true;
    QVariantMap list;
    QString error;
    if (!ReadProfiles(list, error)) {
        if (DebugLogging())
            qDebug() << "Error loading profiles:" << error;
        return false;
    }
    if (prefsDir == ProfileDir(QString())) {
        if (DebugLogging())
            qDebug() << "Using the core prefs dir";
        return true;
    }
    // cleanPath strips a trailing slash, without which fileName would be empty: "/x/Ab3dE9xZ/"
    // gives "Ab3dE9xZ".
    const QString last = QFileInfo(QDir::cleanPath(prefsDir)).fileName();
    if (IsValidProfileKey(last) && list.contains(last)) {
        const QVariantMap entry = list.value(last).toMap();
        key = last;
        name = entry.value(QStringLiteral("name")).toString();
        icon = entry.value(QStringLiteral("icon")).toString();
        isDefault = false;
        return true;
    }
    if (DebugLogging())
        qDebug() << "Not using a managed prefs dir:" << prefsDir;
    return false;
}

// Draws eight letters and digits from the Base64 form of a random UUID, and tries again if the
// result is not a valid key.
QString NewProfileFolderName()
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^a-zA-Z0-9]+"));
    for (;;) {
        QString text = QString::fromLatin1(QUuid::createUuid().toString().toUtf8().toBase64());
        text.remove(notAlphanumeric);
        if (text.size() > 8) {
            // bounded excludes its upper limit. The 38 characters of a UUID in braces give 52 in
            // Base64, 51 without the padding, so the offset is 0 to 42 and mid finds a full eight
            // characters.
            const int offset = static_cast<int>(QRandomGenerator::global()->bounded(text.size() - 8));
            text = text.mid(offset, 8);
        }
        if (IsValidProfileKey(text))
            return text;
    }
}

// Creates the folder if needed, with its parents. An empty key stands for the default folder; any
// other key must be valid before a path is built from it.
bool EnsureProfileDir(const QString &key)
{
    if (!key.isEmpty() && !IsValidProfileKey(key))
        return false;
    const QString dir = ProfileDir(key);
    return QDir(dir).exists() || QDir().mkpath(dir);
}

// Makes a new folder with a copy of the source's prefs.ini and adds an entry to list, which the
// caller still has to save. The entry comes last, so a failure leaves list unchanged, though
// newKey is already set.
bool DuplicateProfile(const QString &sourceKey, QVariantMap &list, QString &newKey, QString &error)
{
    newKey = NewProfileFolderName();
    if (!EnsureProfileDir(sourceKey)) {
        error = tr("Source profile directory does not exist!");
        return false;
    }
    if (!EnsureProfileDir(newKey)) {
        error = tr("Unable to create new profile directory!");
        return false;
    }
    const QString source = QDir(ProfileDir(sourceKey)).filePath(QStringLiteral("prefs.ini"));
    // A source without a prefs.ini is no error; the new profile then simply starts without one.
    if (QFile::exists(source)
        && !QFile::copy(source, QDir(ProfileDir(newKey)).filePath(QStringLiteral("prefs.ini")))) {
        error = tr("Error while copying the preferences!");
        return false;
    }
    const QVariantMap src = list.value(sourceKey).toMap();
    QVariantMap entry;
    entry.insert(QStringLiteral("name"), src.value(QStringLiteral("name")).toString());
    entry.insert(QStringLiteral("icon"), src.value(QStringLiteral("icon")).toString());
    list.insert(newKey, entry);
    return true;
}

bool DeleteProfile(const QString &key, QVariantMap &list, QString &error)
{
    // The two reserved entries and the empty key, which stands for the default folder, are refused
    // before anything is touched.
    if (key == ProfileDefaultKey || key == ProfileShowAtStartKey || key.isEmpty()) {
        error = tr("Error while removing profile directory!");
        return false;
    }
    // A key the program did not make names no folder of ours: only its entry goes.
    if (IsValidProfileKey(key)) {
        QDir dir(ProfileDir(key));
        // The folder goes before the entry: if it cannot be removed, the profile stays listed and
        // can be deleted again later.
        if (dir.exists() && !dir.removeRecursively()) {
            error = tr("Error while removing profile directory!");
            return false;
        }
    }
    list.remove(key);
    return true;
}

void LaunchProfile(const QString &key, bool keepArguments)
{
    // An empty key launches the default folder; a malformed one is dropped here before it becomes
    // a path argument.
    if (!key.isEmpty() && !IsValidProfileKey(key)) {
        if (DebugLogging())
            qDebug() << "Not launching a profile with an invalid key:" << key;
        return;
    }
    LaunchInstance(ProfileDir(key), keepArguments, QString());
}

QStringList LaunchArguments(const QStringList &current, const QString &prefsFolder, bool keepArguments,
                            const QString &file)
{
    QStringList args;
    if (keepArguments) {
        // Starts at 1 to skip the program. The two options set below are filtered out so they do
        // not appear twice: "app --prefsdir old x" with the folder "new" becomes "x --forcenew
        // --prefsdir new".
        for (int k = 1; k < current.size(); ++k) {
            const QString &a = current.at(k);
            if (a == QLatin1String("--forcenew"))
                continue;
            if (a == QLatin1String("--prefsdir")) {
                // Skips the option's value as well; if the option is the last argument, the loop
                // just ends.
                ++k;
                continue;
            }
            args.append(a);
        }
    }
    args.append(QStringLiteral("--forcenew"));
    if (!prefsFolder.isEmpty())
        args << QStringLiteral("--prefsdir") << prefsFolder;
    // The file is passed on only when the old arguments are not kept; with keepArguments it is
    // ignored.
    if (!keepArguments && !file.isEmpty())
        args.append(file);
    return args;
}

void SetInstanceLauncher(InstanceLauncher launcher)
{
    // An empty launcher restores the real one, since calling an empty std::function throws.
    instanceLauncher() = launcher ? std::move(launcher) : InstanceLauncher(startDetached);
}

void LaunchInstance(const QString &prefsFolder, bool keepArguments, const QString &file)
{
    // The program comes from applicationFilePath, not from the first argument, which
    // LaunchArguments leaves out.
    instanceLauncher()(QCoreApplication::applicationFilePath(),
                       LaunchArguments(QCoreApplication::arguments(), prefsFolder, keepArguments, file));
}
