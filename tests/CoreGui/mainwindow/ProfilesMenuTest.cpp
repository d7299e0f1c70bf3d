/*
 * Fills one menu three times from different profile lists, checks the resulting actions, then asks
 * for launches by profile key. Choosing an entry only hands its key to the callback; launching is
 * exercised separately, with a recorder standing in for the instance launcher so no process
 * starts.
 */
#include "ProfilesMenu.h"

#include "AppFolders.h"
#include "GlobalTables.h"
#include "Profiles.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QVariantMap entry(const char *name, const char *icon)
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("icon"), QString::fromUtf8(icon)}};
}

// Keeps each launch as one list, the program first and its arguments after it. The installed
// lambda captures this, so the destructor must clear the launcher before the recorder goes away.
struct LaunchRecorder
{
    LaunchRecorder()
    {
        SetInstanceLauncher([this](const QString &program, const QStringList &args) {
            launches.append(QStringList{program} + args);
            // Reports success, which lets the launch results below depend on the key alone.
            return true;
        });
    }
    ~LaunchRecorder() { SetInstanceLauncher(nullptr); }
    QList<QStringList> launches;
};

} // namespace

TEST(ProfilesMenu, EntriesFollowTheProfileListAndLaunchTheirFolder)
{
    QMenu menu;
    QAction manager(QStringLiteral("Profile Manager"));
    QStringList chosen;
    const auto record = [&chosen](const QString &key) { chosen << key; };

    // Only the start-up switch: the manager and a separator, no profile entry.
    ProfilesMenu::fill(&menu, &manager, {{ProfileShowAtStartKey, true}}, record);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0), &manager);
    EXPECT_TRUE(menu.actions().at(1)->isSeparator());

    // Nothing read: the manager alone. A refill replaces the old entries.
    ProfilesMenu::fill(&menu, &manager, {}, record);
    EXPECT_EQ(menu.actions().size(), 1);

    const QVariantMap list{{ProfileShowAtStartKey, false},
                           {ProfileDefaultKey, entry("Core", "user")},
                           {QStringLiteral("Ab3dEf7h"), entry("Workshop", "star")}};
    ProfilesMenu::fill(&menu, &manager, list, record);
    // Manager, separator and two profiles make 4; the start-up switch again adds no entry, so
    // profiles begin at index 2.
    ASSERT_EQ(menu.actions().size(), 4);
    QAction *core = menu.actions().at(2);
    QAction *workshop = menu.actions().at(3);
    EXPECT_EQ(core->text(), QStringLiteral("Core"));
    EXPECT_EQ(core->data().toString(), ProfileDefaultKey);
    EXPECT_EQ(workshop->text(), QStringLiteral("Workshop"));
    // Triggered in reverse menu order, so the recorded keys show that each action carries its own.
    workshop->trigger();
    core->trigger();
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("Ab3dEf7h"), ProfileDefaultKey}));

    LaunchRecorder recorder;
    const struct {
        QString key;
        QString folder; // empty: nothing starts
    } rows[] = {
        {ProfileDefaultKey, ProfileDir(QString())},
        {QStringLiteral("Ab3dEf7h"), ProfileDir(QStringLiteral("Ab3dEf7h"))},
        {QString(), QString()},
        {QStringLiteral("../../etc"), QString()},
    };
    for (const auto &row : rows) {
        // Cleared for each row, otherwise a refused key would still see the previous row's launch.
        recorder.launches.clear();
        EXPECT_EQ(ProfilesMenu::launch(row.key), !row.folder.isEmpty()) << row.key.toStdString();
        if (row.folder.isEmpty()) {
            EXPECT_TRUE(recorder.launches.isEmpty()) << row.key.toStdString();
            continue;
        }
        ASSERT_EQ(recorder.launches.size(), 1);
        const QStringList &args = recorder.launches.first();
        // Index 0 is the program, so mid(1) compares the arguments alone.
        EXPECT_EQ(args.mid(1), (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), row.folder}))
            << "this instance's arguments and file stay behind";
    }
}
