// The preferences backups as the backup browser shows them, and the start-up move of backups
// of the older layout.
#include "MoveLegacyBackups.h"
#include "PrefsBackupHandler.h"

#include "DeviceProfile.h"
#include "Prefs.h"
#include "PrefsTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a real preferences file through Prefs::saveFile and returns its path. In each pair the
// first string is the display name and the second the device's name.
QString writeBackupWithDevices(const QString &path, const QList<QPair<QString, QString>> &devices)
{
    Prefs prefs;
    for (const auto &d : devices) {
        auto *device = new DeviceProfile;
        device->connectionKind = 0; // "Serial"
        device->DisplayName = d.first;
        device->Name = d.second;
        prefs.deviceList.append(device);
    }
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a QString.
    EXPECT_TRUE(prefs.saveFile(path));
    return path;
}

} // namespace

// The expected text is built with the same default locale and short format, so the test does not
// depend on the machine's language. A name that holds no valid time must give an empty string.
TEST(BackupHandler, TimeComesFromTheBaseName)
{
    const QString expected =
        QLocale().toString(QDateTime(QDate(2024, 1, 5), QTime(10, 15, 0), Qt::LocalTime), QLocale::ShortFormat);
    const struct {
        const char *name;
        bool valid;
    } rows[] = {
        {"20240105_101500.ztprefs", true},
        {"20240105_101500.2.ztprefs", true}, // the part before the first dot
        {"notes.ztprefs", false},
        {"20240105-101500.ztprefs", false},
        {"20241305_101500.ztprefs", false}, // month 13
        {"", false},
    };
    // Only the name counts: no file under /b/ is created.
    for (const auto &r : rows)
        EXPECT_EQ(BackupHandler::backupTime(QFileInfo(QStringLiteral("/b/") + QLatin1String(r.name))),
                  r.valid ? expected : QString())
            << r.name;
}

// The display name is escaped for HTML, so "Bench <CO2>" shows as "Bench &lt;CO2&gt;", and the
// device's name follows in brackets.
TEST(PrefsBackupHandler, DescribesTheDevicesOfABackup)
{
    RegisterTestConnectionKinds();
    QTemporaryDir dir;
    const PrefsBackupHandler handler(dir.path());
    EXPECT_EQ(handler.title(), QStringLiteral("Load Preferences Backup"));
    EXPECT_EQ(handler.folder.nameFilters(), QStringList{QStringLiteral("*.ztprefs")});

    const QString two = writeBackupWithDevices(dir.path() + QStringLiteral("/20240105_101500.ztprefs"),
                                               {{QStringLiteral("Bench <CO2>"), QStringLiteral("GRBL")},
                                                {QStringLiteral("Shop"), QStringLiteral("Ruida")}});
    const QString time = BackupHandler::backupTime(QFileInfo(two));
    EXPECT_EQ(handler.describe(QFileInfo(two)),
              QStringLiteral("<b>Backup Created:</b> %1\n\n<h2>Devices:</h2>\n\n<ul>\n"
                             "<li>Bench &lt;CO2&gt; (GRBL)</li>\n<li>Shop (Ruida)</li>\n</ul>\n")
                  .arg(time));

    // A readable backup with no devices and a file that is not preferences at all must give the
    // same text, still headed by the time from the file name.
    const QString none = writeBackupWithDevices(dir.path() + QStringLiteral("/20240106_090000.ztprefs"), {});
    const QString garbage = dir.path() + QStringLiteral("/20240107_090000.ztprefs");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n");
    // Closing writes out the buffered bytes before describe() opens the file by its path.
    f.close();
    for (const QString &path : {none, garbage})
        EXPECT_EQ(handler.describe(QFileInfo(path)),
                  QStringLiteral("<b>Backup Created:</b> %1\n\nNo configured devices found.\n\n")
                      .arg(BackupHandler::backupTime(QFileInfo(path))))
            << path.toStdString();
}

// Files lying directly in the backup folder move to "legacy" whatever their extension, while a
// file inside a subfolder stays where it is.
TEST(MoveLegacyBackups, LooseFilesMoveIntoLegacyAndFoldersStay)
{
    QTemporaryDir dir;
    const QString backup = dir.path() + QStringLiteral("/backup");
    // mkpath creates the missing parents too, so this also makes the backup folder itself.
    QDir().mkpath(backup + QStringLiteral("/machine_settings/Shop"));
    for (const char *name : {"/20200101_000000.ztprefs", "/old settings.txt", "/machine_settings/Shop/20230101_000000.json"}) {
        QFile f(backup + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds its own relative path, so the content read after the move shows which
        // file it was.
        f.write(name);
    }
    MoveLegacyBackupsIn(backup);

    EXPECT_EQ(QDir(backup).entryList(QDir::Files), QStringList());
    // entryList sorts by name by default, so the digits come before "old" and the order can be
    // compared directly.
    EXPECT_EQ(QDir(backup + QStringLiteral("/legacy")).entryList(QDir::Files),
              (QStringList{QStringLiteral("20200101_000000.ztprefs"), QStringLiteral("old settings.txt")}));
    QFile moved(backup + QStringLiteral("/legacy/old settings.txt"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("/old settings.txt"));
    // The move also creates a "prefs" folder, although no file goes there in this case.
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/prefs")).isDir());
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/machine_settings/Shop/20230101_000000.json")));

    // A second start finds nothing to move and keeps what legacy holds.
    MoveLegacyBackupsIn(backup);
    EXPECT_EQ(QDir(backup + QStringLiteral("/legacy")).entryList(QDir::Files).size(), 2);
}
