// The hot-key table as the window's menus and tool bars hold it: an action is listed under each
// menu tree and tool bar that shows it, the arrangement bar is skipped, and a shortcut two
// actions share is the built-in one of one of them only.
#include "MainWindow.h"

#include "AppFolders.h"
#include "DialogScript.h"
#include "HotKeyManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QStringList groupsHolding(const QString &actionName)
{
    QStringList groups;
    const auto &categories = HotKeyManager::instance().categories();
    for (const HotKeyManager::Category &c : categories)
        if (c.actions.contains(actionName))
            groups.append(c.name);
    return groups;
}

QAction *named(QWidget *owner, const char *name, const char *text, const char *key = nullptr)
{
    auto *a = new QAction(QLatin1String(text), owner);
    a->setObjectName(QLatin1String(name));
    if (key != nullptr)
        a->setShortcut(QKeySequence(QLatin1String(key)));
    return a;
}

class HotKeyWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.menuBar()->setObjectName(QStringLiteral("menuBar"));
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("menuFile"));
        QMenu *recent = file->addMenu(QStringLiteral("Recent"));
        recent->setObjectName(QStringLiteral("menuRecent"));
        auto *main = window.addToolBar(QStringLiteral("Main"));
        main->setObjectName(QStringLiteral("tbMain"));
        auto *arrange = window.addToolBar(QStringLiteral("Arrangement"));
        arrange->setObjectName(QStringLiteral("tbArrangement"));

        QAction *open = named(&window, "actionOpen", "&Open", "Ctrl+O");
        file->addAction(open);
        main->addAction(open);
        recent->addAction(named(&window, "actionRecent1", "One"));
        arrange->addAction(named(&window, "actionGroup", "Group", "Ctrl+G"));
        // Two actions of one shortcut; the later one registered owns the table entry.
        file->addAction(named(&window, "actionFirstF5", "First", "F5"));
        main->addAction(named(&window, "actionSecondF5", "Second", "F5"));
        file->addAction(named(&window, "actionView_Style", "Style", "Ctrl+Y"));
        window.addAction(named(&window, "actionLoose", "Loose"));
        // A panel walked after the menus: an action listed there already is not listed again.
        auto *panel = new QWidget(&window);
        panel->addAction(open);

        HotKeyManager::instance().clear();
        HotKeyManager::instance().init(&window, dir.path() + QStringLiteral("/none.json"));
    }
    void TearDown() override { HotKeyManager::instance().clear(); }

    QAction *action(const char *name) { return HotKeyManager::instance().actionByName(QLatin1String(name)); }

    QTemporaryDir dir;
    QMainWindow window;
};

} // namespace

TEST_F(HotKeyWalk, GroupsFollowTheMenuTreesAndToolBars)
{
    const struct
    {
        const char *action;
        QStringList groups;
    } cases[] = {
        {"actionOpen", {"menuFile", "tbMain"}},
        {"actionRecent1", {"menuFile"}}, // a submenu belongs to its outermost menu
        {"actionGroup", {}},             // the arrangement bar and what it holds are skipped
        {"actionLoose", {""}},
        {"actionView_Style", {}},        // never registered
    };
    for (const auto &c : cases)
        EXPECT_EQ(groupsHolding(QLatin1String(c.action)), c.groups) << c.action;
    EXPECT_FALSE(HotKeyManager::instance().categories().contains(QStringLiteral("tbArrangement")));
    EXPECT_FALSE(HotKeyManager::instance().categories().contains(QStringLiteral("menuRecent")));
    EXPECT_EQ(HotKeyManager::instance().categories().value(QStringLiteral("tbMain")).container,
              window.findChild<QToolBar *>(QStringLiteral("tbMain")));
    EXPECT_EQ(action("actionGroup"), nullptr);
}

TEST_F(HotKeyWalk, ASharedShortcutIsTheDefaultOfItsOwnerOnly)
{
    QAction *first = action("actionFirstF5");
    QAction *second = action("actionSecondF5");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HotKeyManager::instance().actionForShortcut(QKeySequence(QStringLiteral("F5"))), second);
    // With no default of its own, the first one's F5 counts as a change and is saved.
    const QString path = dir.path() + QStringLiteral("/hotkeys.json");
    ASSERT_TRUE(HotKeyManager::instance().saveFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), (QJsonObject{{"actionFirstF5", "F5"}}));
    // A reset takes it away; the owner keeps its F5.
    HotKeyManager::instance().resetAll();
    EXPECT_TRUE(first->shortcut().isEmpty());
    EXPECT_EQ(second->shortcut(), QKeySequence(QStringLiteral("F5")));
    EXPECT_EQ(action("actionOpen")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

// The file holds the portable key text whatever the system's own names of the keys.
TEST_F(HotKeyWalk, TheFileHoldsPortableKeyTexts)
{
    const QString path = dir.path() + QStringLiteral("/hotkeys.json");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"actionOpen": "Ctrl+Shift+O, Ctrl+K", "actionLoose": "Meta+L", "actionGone": "F2"})");
    out.close();
    ASSERT_TRUE(HotKeyManager::instance().loadFile(path));
    EXPECT_EQ(action("actionOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O, Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(action("actionLoose")->shortcut(), QKeySequence(Qt::META | Qt::Key_L));
    ASSERT_TRUE(HotKeyManager::instance().saveFile(path));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(in.readAll()).object();
    EXPECT_EQ(saved.value(QStringLiteral("actionOpen")).toString(), QStringLiteral("Ctrl+Shift+O, Ctrl+K"));
    EXPECT_EQ(saved.value(QStringLiteral("actionLoose")).toString(), QStringLiteral("Meta+L"));
}

// The real window: an action of a menu and a tool bar is listed under both.
TEST(HotKeyWindow, TheWindowsMenusAndToolBarsAreTheGroups)
{
    DialogScript script;
    MainWindow window;
    HotKeyManager::instance().clear();
    HotKeyManager::instance().init(&window, CachedPrefsDir() + QStringLiteral("/no-hotkeys.json"));
    const auto &categories = HotKeyManager::instance().categories();
    EXPECT_TRUE(categories.value(QStringLiteral("menu_File")).actions.contains(QStringLiteral("action_Open")));
    EXPECT_TRUE(categories.value(QStringLiteral("tbMain")).actions.contains(QStringLiteral("action_Open")));
    EXPECT_TRUE(categories.value(QStringLiteral("tbTools")).actions.contains(QStringLiteral("actionMeasure")));
    EXPECT_TRUE(categories.value(QStringLiteral("tbArrangeLong")).actions.contains(QStringLiteral("actionGroup")));
    EXPECT_FALSE(categories.contains(QStringLiteral("tbArrangement")));
    bool inAMenu = false;
    for (const HotKeyManager::Category &c : categories)
        inAMenu = inAMenu || (c.name.startsWith(QLatin1String("menu")) && c.actions.contains(QStringLiteral("actionMeasure")));
    EXPECT_TRUE(inAMenu);
    HotKeyManager::instance().clear();
}
