// The start-up load and the save of the global preferences in the program's preferences folder.
// The folder is fixed at its first use in a process, so this runs as a program of its own.
#include "AppFolders.h"
#include "Prefs.h"
#include "PrefsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PrefsGlobal, SaveAndLoadUseThePreferencesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("ZT_SETTINGSFOLDER", QFile::encodeName(dir.path()));
    ASSERT_EQ(CachedPrefsDir(), QDir(dir.path()).absolutePath());

    EXPECT_FALSE(LoadPrefs()) << "no global preferences yet";
    EXPECT_FALSE(SavePrefsWithBackup());

    auto prefs = std::make_unique<Prefs>();
    GlobalPrefs = prefs.get();
    prefs->autoSaveSeconds = 15;
    ASSERT_TRUE(SavePrefsWithBackup());
    prefs->autoSaveSeconds = 25;
    ASSERT_TRUE(SavePrefsWithBackup());
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/backup/prefs")).entryList(QDir::Files).size(), 1);

    prefs->autoSaveSeconds = 0;
    ASSERT_TRUE(LoadPrefs());
    EXPECT_EQ(prefs->autoSaveSeconds, 25);
    GlobalPrefs = nullptr;
}

} // namespace
