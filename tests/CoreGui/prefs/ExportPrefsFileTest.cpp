// Exporting the preferences: the copy goes through a save file and a failure is reported.
#include "ExportPrefsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ExportPrefsFile, ReplacesAnEarlierExportAndReportsFailures)
{
    QTemporaryDir home;
    const QString prefsDir = home.path() + QStringLiteral("/prefs");
    QDir().mkpath(prefsDir);
    const QString target = home.path() + QStringLiteral("/mine.ztprefs");
    put(target, "old export");

    // No preferences file yet: the earlier export is kept.
    QString message;
    EXPECT_FALSE(ExportPrefsFileFrom(prefsDir, target, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(get(target), QByteArray("old export"));

    put(prefsDir + QStringLiteral("/prefs.ini"), R"({"AutoSave": 5})");
    EXPECT_TRUE(ExportPrefsFileFrom(prefsDir, target));
    EXPECT_EQ(get(target), QByteArray(R"({"AutoSave": 5})"));

    // A folder that does not exist.
    message.clear();
    EXPECT_FALSE(ExportPrefsFileFrom(prefsDir, home.path() + QStringLiteral("/none/x.ztprefs"), &message));
    EXPECT_FALSE(message.isEmpty());
}
