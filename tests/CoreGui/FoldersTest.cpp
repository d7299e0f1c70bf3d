/*
 * Checks where the program keeps its settings, presets, backups and profiles, how it moves a file
 * and records a recent document, and how names sort in natural order. The folder tests work below
 * TestHome::path(). They share the environment variable ZT_SETTINGSFOLDER, so a test that changes
 * it saves the value first and puts it back at the end, because the cached folder test expects the
 * test home's settings folder.
 */
#include "AppFolders.h"
#include "NaturalCompare.h"
#include "Platform.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

TEST(AppFolders, PrefsDirOverrideFromArguments)
{
    TestHome::path();
    const QByteArray env = qgetenv("ZT_SETTINGSFOLDER");
    struct Row { const char *name; QStringList args; QString expected; };
    // A value after --prefsdir wins over the environment variable. With the option absent, or last
    // and so without a value, the variable's content is expected instead.
    const Row rows[] = {
        {"value follows", {"zentrel", "--prefsdir", "/tmp/a", "x.ztrl"}, "/tmp/a"},
        {"first one wins", {"zentrel", "--prefsdir", "/tmp/a", "--prefsdir", "/tmp/b"}, "/tmp/a"},
        {"last argument is ignored", {"zentrel", "--prefsdir"}, QString::fromLocal8Bit(env)},
        {"absent", {"zentrel", "-d"}, QString::fromLocal8Bit(env)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PrefsDirOverride(row.args), row.expected);
    }
    // With neither option nor variable the result is an empty string, which leaves the choice of a
    // default to the caller.
    qunsetenv("ZT_SETTINGSFOLDER");
    EXPECT_EQ(PrefsDirOverride(QStringList{"zentrel"}), QString());
    qputenv("ZT_SETTINGSFOLDER", env);
}

TEST(AppFolders, PrefsDirIsAbsoluteAndClean)
{
    TestHome::path();
    const QByteArray env = qgetenv("ZT_SETTINGSFOLDER");
    // Cleaning drops "." and cancels "sub/..", which leaves rel/prefs, taken relative to the
    // current directory.
    qputenv("ZT_SETTINGSFOLDER", "rel/./sub/../prefs");
    EXPECT_EQ(PrefsDir(), QDir::cleanPath(QDir::currentPath() + "/rel/prefs"));
    qunsetenv("ZT_SETTINGSFOLDER");
    // Without the variable PrefsDir() falls back to Qt's config location, and passing true makes
    // no difference to the result.
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_EQ(PrefsDir(), QDir::cleanPath(location));
    EXPECT_EQ(PrefsDir(true), QDir::cleanPath(location));
    EXPECT_TRUE(PrefsDir().startsWith(TestHome::path()));
    qputenv("ZT_SETTINGSFOLDER", env);
}

TEST(AppFolders, CachedFoldersAreCreatedOnFirstUse)
{
    const QString prefs = TestHome::path("settings");
    EXPECT_EQ(CachedPrefsDir(), prefs);
    EXPECT_EQ(PresetsDir(), prefs + "/presets");
    // Checked after the call that returns this path, since asking for the folder is what has to
    // create it.
    EXPECT_TRUE(QFileInfo(prefs + "/presets").isDir());
    EXPECT_EQ(PrefsBackupDir(), prefs + "/backup/prefs");
    EXPECT_TRUE(QFileInfo(prefs + "/backup/prefs").isDir());
    EXPECT_EQ(MachineSettingsBackupDir(), prefs + "/backup/machine_settings");
    EXPECT_EQ(MachineSettingsBackupPath("Laser 1"), prefs + "/backup/machine_settings/Laser 1");
    EXPECT_TRUE(QFileInfo(prefs + "/backup/machine_settings/Laser 1").isDir());
}

TEST(AppFolders, MachineNamesStayInsideTheBackupFolder)
{
    // The trailing slash matters: without it a sibling such as "machine_settings2" would also pass
    // the prefix check.
    const QString root = TestHome::path("settings") + "/backup/machine_settings/";
    for (const QString &name : {QStringLiteral("../../escape"), QStringLiteral(".."),
                                QStringLiteral("a/b"), QStringLiteral("c\\d")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = MachineSettingsBackupPath(name);
        EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
        // What follows the root must be a single path component, so "a/b" may not turn into a
        // folder inside another.
        EXPECT_FALSE(path.mid(root.size()).contains('/'));
    }
    EXPECT_FALSE(QFileInfo(TestHome::path("escape")).exists());
}

TEST(AppFolders, ProfileFolders)
{
    TestHome::path();
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_EQ(ProfileDir(QString()), location);
    // The strings are compared as they are, so the doubled slashes are part of the expected
    // result; a cleaned path would fail.
    EXPECT_EQ(ProfileDir("AbCd1234"), location + "//profiles//AbCd1234//");
    EXPECT_EQ(ProfilesFile(), location + "//profiles.json");
    EXPECT_TRUE(DocumentsDir().startsWith(TestHome::path()));
    EXPECT_TRUE(QFileInfo(AppDir()).isAbsolute());
}

TEST(AppFolders, MoveFileIntoDir)
{
    const QString from = TestHome::path("loose.ztprefs");
    const QString folder = TestHome::path("legacy");
    QDir().mkpath(folder);
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    // Closing writes out the buffered content before the file is moved.
    f.close();
    EXPECT_TRUE(MoveFileIntoDir(from, folder));
    EXPECT_TRUE(QFile::exists(folder + "/loose.ztprefs"));
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_FALSE(MoveFileIntoDir(from, folder)) << "the file is gone";
}

TEST(NaturalCompare, OrdersTable)
{
    struct Row { const char *a; const char *b; int sign; };
    // Digit runs compare by value, so "x2" precedes "x10", and letter case is ignored. With equal
    // values the run with more leading zeros comes first: "007" before "7". A string that is a
    // prefix of the other comes first. The last row expects a number beyond the 32-bit range to
    // sort before 1.
    const Row rows[] = {
        {"x2", "x10", -1},
        {"x10", "x2", 1},
        {"file", "FILE", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"", "", 0},
        {"007", "7", -1},
        {"a7b", "a007b", 1},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"img12.png", "img12.png", 0},
        {"img12a", "img12b", -1},
        {"layer 9 copy", "layer 10", -1},
        {"99999999999", "1", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        const int r = NaturalCompare(QString::fromLatin1(row.a), QString::fromLatin1(row.b));
        // Reduces the result to -1, 0 or 1, so the comparison may return any magnitude: 5 becomes
        // 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), row.sign);
        // The same signs are expected with the third argument set, for every row.
        const int l = NaturalCompare(QString::fromLatin1(row.a), QString::fromLatin1(row.b), true);
        EXPECT_EQ((l > 0) - (l < 0), row.sign);
    }
}

TEST(NaturalCompare, SortsFileLists)
{
    QStringList names{"x10", "x2", "X1", "x20", "x3"};
    // std::sort needs a strict ordering, so equal names must give false; "<= 0" would break that
    // requirement.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{"X1", "x2", "x3", "x10", "x20"}));
}

TEST(AppFolders, RecentDocumentsGoToTheDesktopList)
{
    const QString file = TestHome::path("job.ztrl");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AddToRecentDocuments(file);
    const QString list = Platform::recentDocumentsFile();
    // Stops the test before it opens a list that lies outside the test home.
    ASSERT_TRUE(list.startsWith(TestHome::path())) << list.toStdString();
    QFile xbel(list);
    ASSERT_TRUE(xbel.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xbel.readAll().contains("job.ztrl"));
}
