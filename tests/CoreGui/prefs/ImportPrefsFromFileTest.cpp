// Importing a preferences file: only a file that reads as preferences replaces "prefs.ini"
// (which holds the device profiles), and the replaced file is kept as a backup first.
#include "ImportPrefsFromFile.h"

#include "BackupHandler.h"

#include <QDateTime>
#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImportPrefsFromFileTest : public testing::Test
{
protected:
    ImportPrefsFromFileTest()
    {
        prefsDir = home.path() + QStringLiteral("/prefs");
        backupDir = home.path() + QStringLiteral("/backup");
        QDir().mkpath(prefsDir);
        writeAll(prefsDir + QStringLiteral("/prefs.ini"), current);
    }
    QStringList backups() const
    {
        return QDir(backupDir).entryList({QStringLiteral("*.ztprefs")}, QDir::Files);
    }

    QTemporaryDir home;
    QString prefsDir, backupDir;
    const QByteArray current = R"({"DeviceList": "kept"})";
};

} // namespace

TEST_F(ImportPrefsFromFileTest, RefusesFilesThatAreNotPreferences)
{
    const struct { const char *what; const char *bytes; } rows[] = {
        {"a picture's bytes", "\x89PNG\r\n\x1a\n"},
        {"truncated settings", R"({"AutoSave": 3)"},
        {"a list, not settings", "[1, 2]"},
    };
    for (const auto &r : rows) {
        const QString chosen = home.path() + QStringLiteral("/chosen.bin");
        writeAll(chosen, QByteArray(r.bytes));
        QString message;
        EXPECT_FALSE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir, &message)) << r.what;
        EXPECT_FALSE(message.isEmpty()) << r.what;
        EXPECT_EQ(readAll(prefsDir + QStringLiteral("/prefs.ini")), current) << r.what;
    }
    QString message;
    EXPECT_FALSE(ImportPrefsFromFileTo(home.path() + QStringLiteral("/gone.ztprefs"), prefsDir, backupDir, &message));
    EXPECT_EQ(readAll(prefsDir + QStringLiteral("/prefs.ini")), current);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(ImportPrefsFromFileTest, ReplacesWithABackupOfTheOldFile)
{
    const QString chosen = home.path() + QStringLiteral("/other.ztprefs");
    const QByteArray incoming = R"({"AutoSave": 5})";
    writeAll(chosen, incoming);
    ASSERT_TRUE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir));
    EXPECT_EQ(readAll(prefsDir + QStringLiteral("/prefs.ini")), incoming);
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readAll(backupDir + QLatin1Char('/') + kept.first()), current);
    EXPECT_EQ(readAll(chosen), incoming);
}

TEST_F(ImportPrefsFromFileTest, EmptyPathChangesNothing)
{
    EXPECT_TRUE(ImportPrefsFromFileTo(QString(), prefsDir, backupDir));
    EXPECT_EQ(readAll(prefsDir + QStringLiteral("/prefs.ini")), current);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(ImportPrefsFromFileTest, ABackupInTheSameSecondKeepsItsTimeStamp)
{
    // Backups named for this second and the next already exist, so the import's must differ.
    QDir().mkpath(backupDir);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime &t : {now, now.addSecs(1)})
        writeAll(backupDir + QLatin1Char('/') + t.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".ztprefs"),
                 "{}");
    const QString chosen = home.path() + QStringLiteral("/other.ztprefs");
    writeAll(chosen, R"({"AutoSave": 5})");
    ASSERT_TRUE(ImportPrefsFromFileTo(chosen, prefsDir, backupDir));
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 3);
    int holdingOld = 0;
    for (const QString &name : kept) {
        EXPECT_FALSE(BackupHandler::backupTime(QFileInfo(name)).isEmpty()) << name.toStdString();
        holdingOld += readAll(backupDir + QLatin1Char('/') + name) == current;
    }
    EXPECT_EQ(holdingOld, 1);
}
