#include "PrefsFile.h"

#include "AppFolders.h"
#include "DeviceProfile.h"
#include "PrefsMessages.h"
#include "ProgramPointers.h"
#include "Prefs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int kMaxPrefsBackups = 250;

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

void appendMessage(QString *message, const QString &text)
{
    if (!message || text.isEmpty())
        return;
    if (!message->isEmpty())
        message->append(QLatin1Char('\n'));
    message->append(text);
}

// Keeps a damaged file where no later save replaces it.
QString keepDamagedFile(const QString &path)
{
    QString aside = DamagedPrefsFileName(path);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = DamagedPrefsFileName(path) + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside))
        return aside;
    return QFile::copy(path, aside) ? aside : QString();
}

// Reads "<path>.old" and puts it back in place, so the folder is whole even if the program stops
// now.
PrefsReadStatus usePreviousCopy(const QString &path, Prefs &temp, QString *message)
{
    const QString oldPath = path + QStringLiteral(".old");
    QString oldMessage;
    const PrefsReadStatus status = temp.readFile(oldPath, &oldMessage);
    if (status != PrefsReadStatus::Ok)
        return status;
    QFile::remove(path);
    QFile::copy(oldPath, path);
    appendMessage(message, tr("The preferences were restored from the previous copy."));
    return PrefsReadStatus::Ok;
}

// A damaged "prefs.ini": move it aside, then take the previous copy when it reads. The console
// line names the file and the fault, as no box does.
PrefsReadStatus recoverDamagedPrefs(const QString &path, const QString &why, Prefs &temp, QString *message,
                                    QString *keptAs)
{
    const QString aside = keepDamagedFile(path);
    if (aside.isEmpty()) {
        appendMessage(message, tr("It could not be kept aside."));
        qWarning("Couldn't keep the damaged preferences file %s aside: %s", qPrintable(path), qPrintable(why));
        return PrefsReadStatus::Corrupt;
    }
    if (keptAs)
        *keptAs = aside;
    appendMessage(message, tr("It was kept as %1.").arg(QDir::toNativeSeparators(aside)));
    qWarning("Damaged preferences file kept as %s: %s", qPrintable(aside), qPrintable(why));

    if (!QFileInfo::exists(path + QStringLiteral(".old"))) {
        appendMessage(message, tr("Default preferences are used."));
        return PrefsReadStatus::Corrupt;
    }
    const PrefsReadStatus status = usePreviousCopy(path, temp, message);
    if (status != PrefsReadStatus::Ok)
        appendMessage(message, tr("The previous copy could not be read either; default preferences are used."));
    return status;
}

// Applies one "defaultprefs.ini" over the record; a damaged one is reported and skipped.
void applyDefaultsFile(const QString &path, Prefs &temp, Prefs &target, QString *message)
{
    if (!QFileInfo::exists(path))
        return;
    QString readMessage;
    if (temp.readFile(path, &readMessage) == PrefsReadStatus::Ok) {
        target = temp;
        return;
    }
    appendMessage(message, tr("%1 was not applied: %2").arg(QDir::toNativeSeparators(path), readMessage));
}

// Drops the oldest copies so that, with the one about to be made, at most 250 remain.
void trimBackups(const QString &backupDir)
{
    QDir dir(backupDir);
    QStringList names = dir.entryList({QStringLiteral("*.ztprefs")}, QDir::Files, QDir::Name);
    if (names.size() < kMaxPrefsBackups)
        return;
    names.sort();
    const int excess = names.size() - (kMaxPrefsBackups - 1);
    for (int i = 0; i < excess; ++i)
        dir.remove(names.at(i));
}

} // namespace

QString DamagedPrefsFileName(const QString &path)
{
    return path + QStringLiteral(".damaged-") + timeStamp();
}

bool LoadPrefsFrom(const QString &prefsDir, const QString &programDir, Prefs &target, QString *message,
                   QString *damagedKeptAs)
{
    if (damagedKeptAs)
        damagedKeptAs->clear();
    const QString path = prefsDir + QStringLiteral("/prefs.ini");
    auto temp = std::make_unique<Prefs>();
    QString readMessage;
    PrefsReadStatus status = temp->readFile(path, &readMessage);
    if (status == PrefsReadStatus::Corrupt) {
        appendMessage(message, readMessage);
        temp = std::make_unique<Prefs>();
        status = recoverDamagedPrefs(path, readMessage, *temp, message, damagedKeptAs);
    } else if (status == PrefsReadStatus::Missing
               && QFileInfo::exists(path + QStringLiteral(".old"))) {
        // A save stopped before its new file was in place.
        temp = std::make_unique<Prefs>();
        status = usePreviousCopy(path, *temp, message);
        if (status != PrefsReadStatus::Ok)
            appendMessage(message, readMessage);
    } else if (status != PrefsReadStatus::Ok) {
        appendMessage(message, readMessage);
    }
    if (status != PrefsReadStatus::Ok)
        return false;

    target = *temp;
    applyDefaultsFile(prefsDir + QStringLiteral("/defaultprefs.ini"), *temp, target, message);
    applyDefaultsFile(programDir + QStringLiteral("/defaultprefs.ini"), *temp, target, message);
    // The profiles it pointed to were replaced.
    CurrentDevice = nullptr;
    return true;
}

bool SavePrefsWithBackupTo(const QString &prefsDir, const QString &backupDir, const Prefs &prefs,
                           QString *message)
{
    const QString path = prefsDir + QStringLiteral("/prefs.ini");
    if (QFileInfo::exists(path)) {
        QDir().mkpath(backupDir);
        trimBackups(backupDir);
        // A second save within the same second finds the name taken; the earlier copy stands.
        QFile::copy(path, backupDir + QLatin1Char('/') + timeStamp() + QStringLiteral(".ztprefs"));
    }
    return prefs.saveFile(path, message);
}

bool LoadPrefs(QString *message, QString *damagedKeptAs)
{
    if (!GlobalPrefs)
        return false;
    return LoadPrefsFrom(CachedPrefsDir(), AppDir(), *GlobalPrefs, message, damagedKeptAs);
}

bool SavePrefsWithBackup(QString *message)
{
    if (!GlobalPrefs)
        return false;
    return SavePrefsWithBackupTo(CachedPrefsDir(), PrefsBackupDir(), *GlobalPrefs, message);
}
