/*
 * Tests the profile dialog through its widgets: actions, buttons and fields are used from code,
 * then the list file, the profile folders and the recorded launches are checked. A test that needs
 * existing profiles writes the list before it constructs the ProfileManager. The second
 * constructor argument picks the mode: true is the start-up choice, which just launches a profile,
 * and false is the managing mode, where profiles are added, edited, copied and deleted. Launches
 * end in a list kept by the fixture, so no second program starts.
 */
#include "AppFolders.h"
#include "NamedChild.h"
#include "ProfileManager.h"
#include "ProfileTestSupport.h"
#include "Profiles.h"
#include "Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

class ProfileManagerTest : public ProfileFolderTest
{
protected:
    // The base goes first, so the configuration path already points into the temporary folder when
    // the rest runs. The launcher returns true to report a successful start.
    void SetUp() override
    {
        ProfileFolderTest::SetUp();
        RegisterResources();
        SetInstanceLauncher([this](const QString &, const QStringList &args) {
            launches.append(args);
            return true;
        });
    }
    void TearDown() override
    {
        // The installed lambda holds this, so it has to be removed before the fixture is
        // destroyed.
        SetInstanceLauncher(nullptr);
        ProfileFolderTest::TearDown();
    }
    template <class T> T *child(ProfileManager &pm, const char *name)
    {
        return namedChild<T>(&pm, name);
    }
    QToolButton *buttonFor(ProfileManager &pm, const QString &text)
    {
        for (QToolButton *b : pm.profileButtons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Needs a button that has a menu; in start-up mode menu() is null and must not be passed
    // through here.
    QAction *menuAction(QToolButton *button, const QString &text)
    {
        for (QAction *a : button->menu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // A missing or unparsable list gives an empty object, because fromJson then returns a null
    // document.
    QJsonObject listObject() const { return QJsonDocument::fromJson(readList()).object(); }

    QList<QStringList> launches;
};

TEST_F(ProfileManagerTest, FirstUseOffersOnlyAddAndSavesNamelessProfile)
{
    // With no list file there is not even a button for the default profile.
    ProfileManager pm(nullptr, false);
    EXPECT_TRUE(child<QLabel>(pm, "lblGreeting")->text().contains(QLatin1String("add your first profile")));
    EXPECT_TRUE(pm.profileButtons().isEmpty());
    ASSERT_NE(pm.addButton(), nullptr);
    EXPECT_EQ(child<QListWidget>(pm, "lstIcons")->count(), 6);

    pm.addButton()->defaultAction()->trigger();
    auto *list = child<QListWidget>(pm, "lstIcons");
    // Row 3 is stored as profile_3. The name is left blank, which disables the save button, so
    // SaveCurrent is called directly to reach the fallback name Profile.
    list->setCurrentRow(3);
    EXPECT_FALSE(child<QPushButton>(pm, "pbSaveProfile")->isEnabled());
    pm.SaveCurrent();

    const QJsonObject root = listObject();
    ASSERT_EQ(root.size(), 1);
    const QString key = root.keys().first();
    EXPECT_TRUE(IsValidProfileKey(key));
    EXPECT_EQ(root.value(key).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Profile"));
    EXPECT_EQ(root.value(key).toObject().value(QLatin1String("icon")).toString(), QStringLiteral("profile_3"));
}

TEST_F(ProfileManagerTest, StartupModeOffersLaunchOnly)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}, "**ShowAtStart**": true})");
    ProfileManager pm(nullptr, true);
    // Without show() isVisible would be false for all widgets, and the three checks below would
    // prove nothing.
    pm.show();
    EXPECT_FALSE(pm.addButton()->isVisible());
    EXPECT_FALSE(child<QCheckBox>(pm, "chkShowAtStart")->isVisible());
    EXPECT_FALSE(child<QDialogButtonBox>(pm, "buttonBox")->isVisible());
    ASSERT_EQ(pm.profileButtons().size(), 2);
    for (QToolButton *b : pm.profileButtons())
        EXPECT_EQ(b->menu(), nullptr);
    EXPECT_TRUE(child<QLabel>(pm, "lblGreeting")->text().contains(QLatin1String("Please choose the profile to launch.")));

    // Choosing Default starts no new instance and leaves launched() false, unlike a listed profile
    // in the next test.
    buttonFor(pm, QStringLiteral("Default"))->defaultAction()->trigger();
    EXPECT_FALSE(pm.launched());
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(ProfileManagerTest, StartupChoiceLaunchesProfileWithArguments)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}})");
    ProfileManager pm(nullptr, true);
    buttonFor(pm, QStringLiteral("Laser"))->defaultAction()->trigger();
    EXPECT_TRUE(pm.launched());
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(launches[0].contains(QStringLiteral("--forcenew")));
    EXPECT_EQ(launches[0].last(), ProfileDir(QStringLiteral("ABCDEFGH")));
}

TEST_F(ProfileManagerTest, ClosingStoresChangedStartupChoice)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}, "**ShowAtStart**": false})");
    ProfileManager pm(nullptr, false);
    pm.show();
    // The file says false, so the true found after close() can only come from this box. The
    // profile entry has to survive the rewrite.
    child<QCheckBox>(pm, "chkShowAtStart")->setChecked(true);
    pm.close();
    EXPECT_TRUE(listObject().value(QLatin1String("**ShowAtStart**")).toBool());
    EXPECT_TRUE(listObject().contains(QLatin1String("ABCDEFGH")));
}

TEST_F(ProfileManagerTest, MalformedListSurvivesOpenAndClose)
{
    // One text is cut off, the other is valid JSON with an array where an object is expected.
    // Ticking the box gives closing something to store, as in the test before, but with an
    // unusable list the file must keep its exact bytes or the profiles in it would be lost.
    for (const QByteArray &text : {QByteArray("{\"ABCDEFGH\": {\"name\": \"Las"), QByteArray("[\"ABCDEFGH\"]")}) {
        writeList(text);
        ProfileManager pm(nullptr, false);
        EXPECT_FALSE(pm.listUsable());
        pm.show();
        child<QCheckBox>(pm, "chkShowAtStart")->setChecked(true);
        child<QDialogButtonBox>(pm, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        pm.close();
        EXPECT_EQ(readList(), text);
    }
}

TEST_F(ProfileManagerTest, EditThenAddCreatesNewProfileAndLeavesEditedOne)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}})");
    ProfileManager pm(nullptr, false);
    QToolButton *laser = buttonFor(pm, QStringLiteral("Laser"));
    ASSERT_NE(laser, nullptr);
    menuAction(laser, QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(pm.editKey(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(child<QLineEdit>(pm, "txtProfileName")->text(), QStringLiteral("Laser"));
    // Typed but not saved: Add drops this edit and starts a new profile, so the click below stores
    // Second under a new key and Laser keeps its name.
    child<QLineEdit>(pm, "txtProfileName")->setText(QStringLiteral("Changed"));
    pm.addButton()->defaultAction()->trigger();
    child<QLineEdit>(pm, "txtProfileName")->setText(QStringLiteral("Second"));
    child<QPushButton>(pm, "pbSaveProfile")->click();

    const QJsonObject root = listObject();
    EXPECT_EQ(root.value(QLatin1String("ABCDEFGH")).toObject().value(QLatin1String("name")).toString(),
              QStringLiteral("Laser"));
    EXPECT_EQ(root.size(), 3) << "the edited one, the new one and the start-up flag";
    // The buttons are Default, Laser and Second. This matches the three members of the file by
    // chance, as the flag has no button and Default is not stored.
    EXPECT_EQ(pm.profileButtons().size(), 3);
}

TEST_F(ProfileManagerTest, DuplicateOpensEditAreaForTheCopy)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_4"}})");
    ProfileManager pm(nullptr, false);
    pm.show();
    menuAction(buttonFor(pm, QStringLiteral("Laser")), QStringLiteral("Duplicate"))->trigger();
    // The copy has its own key and its folder as soon as Duplicate is triggered, before the save
    // button is pressed.
    EXPECT_TRUE(IsValidProfileKey(pm.editKey()));
    EXPECT_NE(pm.editKey(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(child<QLineEdit>(pm, "txtProfileName")->text(), QStringLiteral("Laser (Duplicate)"));
    EXPECT_EQ(child<QListWidget>(pm, "lstIcons")->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("profile_4"));
    EXPECT_TRUE(QDir(ProfileDir(pm.editKey())).exists());
    // Taken before the click, so the lookup does not depend on what saving does to editKey.
    const QString copyKey = pm.editKey();
    child<QPushButton>(pm, "pbSaveProfile")->click();
    EXPECT_EQ(listObject().value(copyKey).toObject().value(QLatin1String("name")).toString(),
              QStringLiteral("Laser (Duplicate)"));
}

TEST_F(ProfileManagerTest, DeleteAsksAndRemovesEntryAndFolder)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}})");
    // The folder is made first, or the check that it is gone would pass without any deletion.
    QDir().mkpath(ProfileDir(QStringLiteral("ABCDEFGH")));
    ProfileManager pm(nullptr, false);
    pm.show();
    QString question;
    // The trigger() below blocks in the confirmation box, so the answer is scheduled beforehand.
    // step looks for the box every 10 ms, up to 300 times or about three seconds, and reschedules
    // itself through the shared pointer because a lambda has no name of its own to call.
    QTimer::singleShot(0, [&question]() {
        auto tries = std::make_shared<int>(0);
        auto step = std::make_shared<std::function<void()>>();
        *step = [&question, tries, step]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                question = box->text();
                // Enter presses the default button, and the profile is gone afterwards, so the
                // default answer here is to delete.
                QTest::keyClick(box, Qt::Key_Return);
            } else if (++*tries < 300) {
                QTimer::singleShot(10, *step);
            }
        };
        (*step)();
    });
    menuAction(buttonFor(pm, QStringLiteral("Laser")), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to delete profile \"Laser\"?"));
    EXPECT_FALSE(listObject().contains(QLatin1String("ABCDEFGH")));
    EXPECT_FALSE(QDir(ProfileDir(QStringLiteral("ABCDEFGH"))).exists());
    EXPECT_EQ(pm.profileButtons().size(), 1);
}

} // namespace
