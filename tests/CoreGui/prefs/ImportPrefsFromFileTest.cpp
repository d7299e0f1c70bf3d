// Importing a preferences file: only a file that reads as preferences replaces "prefs.ini"
// (which holds the device profiles), and the replaced file is kept as a backup first.
#include "ImportPrefsFromFile.h"

#include "BackupHandler.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder with a prefs.ini holding the bytes in current. The
// backup folder is only named here, not created, so an import that keeps a backup has to make it.
class ImportPrefsFromFileTest : public testing::Test
{
protected:
    ImportPrefsFromFileTest()
    {
        prefsDir = home.path() + QStringLiteral("/prefs");
        backupDir = home.path() + QStringLiteral("/backup");
        QDir().mkpath(prefsDir);
        writeFileBytes(prefsDir + QStringLiteral("/prefs.ini"), current);
    }
    // Returns bare file names, not paths, and an empty list while the backup folder does not
    // exist.
    QStringList backups() const
    {
        return QDir(backupDir).entryList({QStringLiteral("*.ztprefs")}, QDir::Files);
    }

    QTemporaryDir home;
    QString prefsDir, backupDir;
    const QByteArray current = R"({"DeviceList": "kept"})";
};

} // namespace

// The rows fail in different ways: bytes that are not JSON, an object missing its closing brace,
// and valid JSON that is a list instead of an object. Each must leave prefs.ini untouched and give
// a message.
TEST_F(ImportPrefsFromFileTest, RefusesFilesThatAreNotPreferences)
{
    const struct { const char *what; const char *bytes; } rows[] = {
        {"a picture's bytes", "\x89PNG\r\n\x1a\n"},
        {"truncated settings", R"({"AutoSave": 3)"},
        {"a list, not settings", "[1, 2]"},
    };
    for (const auto &r : rows) {
        const QString chosen = home.path() + QStringLiteral("/chosen.bin");
        writeFileBytes(chosen, QByteArray(r.bytes));
        QString message;
        EXPECT_FALSE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir, &message)) << r.what;
        EXPECT_FALSE(message.isEmpty()) << r.what;
        EXPECT_EQ(readFileBytes(prefsDir + QStringLiteral("/prefs.ini")), current) << r.what;
    }
    // A file that does not exist is refused as well. The backup check at the end covers all four
    // attempts: a refused import must not leave a backup behind.
    QString message;
    EXPECT_FALSE(ImportPrefsFromFileTo(home.path() + QStringLiteral("/gone.ztprefs"), prefsDir, backupDir, &message));
    EXPECT_EQ(readFileBytes(prefsDir + QStringLiteral("/prefs.ini")), current);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(ImportPrefsFromFileTest, ReplacesWithABackupOfTheOldFile)
{
    const QString chosen = home.path() + QStringLiteral("/other.ztprefs");
    const QByteArray incoming = R"({"AutoSave": 5})";
    writeFileBytes(chosen, incoming);
    ASSERT_TRUE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir));
    EXPECT_EQ(readFileBytes(prefsDir + QStringLiteral("/prefs.ini")), incoming);
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFileBytes(backupDir + QLatin1Char('/') + kept.first()), current);
    // The chosen file is copied, not moved, so the user still has it afterwards.
    EXPECT_EQ(readFileBytes(chosen), incoming);
}

// An empty path returns true: having no file to import does not count as a failure, and no backup
// is made.
TEST_F(ImportPrefsFromFileTest, EmptyPathChangesNothing)
{
    EXPECT_TRUE(ImportPrefsFromFileTo(QString(), prefsDir, backupDir));
    EXPECT_EQ(readFileBytes(prefsDir + QStringLiteral("/prefs.ini")), current);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(ImportPrefsFromFileTest, ABackupInTheSameSecondKeepsItsTimeStamp)
{
    // Backups named for this second and the next already exist, so the import's must differ.
    QDir().mkpath(backupDir);
    const QDateTime now = QDateTime::currentDateTime();
    // Two seconds are taken because the clock may tick over between this point and the import.
    for (const QDateTime &t : {now, now.addSecs(1)})
        writeFileBytes(backupDir + QLatin1Char('/') + t.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".ztprefs"),
                 "{}");
    const QString chosen = home.path() + QStringLiteral("/other.ztprefs");
    writeFileBytes(chosen, R"({"AutoSave": 5})");
    ASSERT_TRUE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir));
    const QStringList kept = backups();
    // The two files made above plus the new one; a count of 2 would mean that an earlier backup
    // was overwritten.
    ASSERT_EQ(kept.size(), 3);
    int holdingOld = 0;
    for (const QString &name : kept) {
        // Whatever makes the new name differ must leave a readable time before the first dot, or
        // the backup would have no time to show.
        EXPECT_FALSE(BackupHandler::backupTime(QFileInfo(name)).isEmpty()) << name.toStdString();
        // The comparison adds 1 for each backup holding the old preferences; the files made above
        // hold "{}" and add nothing.
        holdingOld += readFileBytes(backupDir + QLatin1Char('/') + name) == current;
    }
    EXPECT_EQ(holdingOld, 1);
}
