/*
 * Switches a real MainWindow to another language through its menu and checks which texts and
 * shortcuts follow. The user's hot keys are loaded from a file first, as the point is that they
 * outlast the new texts while untouched shortcuts change. Preferences and HotKeyManager are shared
 * by the whole program, so the test cleans up both.
 */
#include "MainWindow.h"

#include "AppFolders.h"
#include "DialogScript.h"
#include "HotKeyManager.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "QNumEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds an action by its object name. EXPECT is used because ASSERT cannot stand in a function
// that returns a value; the message names the action that was not found.
QAction *action(MainWindow &window, const char *name)
{
    QAction *a = window.findChild<QAction *>(QLatin1String(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Deletes the whole preferences folder and makes it again empty, because the test writes
// hotkeys.json straight into it.
void clearPrefs()
{
    QDir(CachedPrefsDir()).removeRecursively();
    QDir().mkpath(CachedPrefsDir());
}

} // namespace

// The test program's "languages" folder holds one translation, built from a small fixture.
TEST(LanguageChange, TextsFollowTheLanguageAndTheUsersHotKeysStay)
{
    clearPrefs();
    DialogScript script;
    {
        // The inner block destroys the window before the preferences are cleared at the end, so
        // nothing it saves on closing is left behind.
        MainWindow window;
        const QString hotkeys = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
        QFile file(hotkeys);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"action_Open": "Ctrl+Alt+O"})");
        file.close();
        HotKeyManager::instance().init(window.findChildren<QAction *>(), hotkeys);
        ASSERT_EQ(action(window, "action_Open")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+O")));
        ASSERT_EQ(action(window, "action_New")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

        // The Language menu's entry for the fixture's language.
        QAction *esperanto = nullptr;
        auto *languages = window.findChild<QMenu *>(QStringLiteral("menuLanguage"));
        ASSERT_NE(languages, nullptr);
        // The entry is found by the language code in its data, not by its text.
        for (QAction *a : languages->actions())
            if (a->data().toString() == QLatin1String("eo"))
                esperanto = a;
        ASSERT_NE(esperanto, nullptr) << "the test program's languages folder holds eo";

        esperanto->trigger();
        // Delivers events posted by the switch, so the checks below see the final texts.
        QCoreApplication::processEvents();
        EXPECT_EQ(action(window, "actionSelect_All")->text(), QStringLiteral("Elekti &ĉion"));
        EXPECT_EQ(action(window, "action_New")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")))
            << "a translated shortcut moves";
        EXPECT_EQ(action(window, "action_Open")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+O")))
            << "the user's hot key survives the new texts";
        bool recentRenamed = false;
        for (QMenu *m : window.findChildren<QMenu *>())
            recentRenamed = recentRenamed || m->title() == QStringLiteral("&Lastaj projektoj");
        EXPECT_TRUE(recentRenamed) << "a menu made in code follows too";
        EXPECT_EQ(GlobalPrefs->language, QStringLiteral("eo"));

        // The language in use again: nothing is reloaded, the texts stay.
        action(window, "actionSelect_All")->setText(QStringLiteral("marker"));
        // A reload would replace "marker" with the translated text, so its survival proves that
        // none took place.
        esperanto->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(action(window, "actionSelect_All")->text(), QStringLiteral("marker"));
        // The manager outlives this window but was given its actions, so it lets go of them before
        // they are destroyed.
        HotKeyManager::instance().clear();
    }
    QCoreApplication::removePostedEvents(nullptr);
    clearPrefs(); // the language stays with this test
}
