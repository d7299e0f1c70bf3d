#include "FakeJobProtocol.h"
#include "PanelMode.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class OriginProtocol : public FakeJobProtocol
{
public:
    bool HasControllerStartMode() override { return controllerOrigin; }
    bool SupportsStartFrom() override { return choices; }
    bool controllerOrigin = false;
    bool choices = false;
};

TEST(PanelMode, StartFromChoices)
{
    const struct
    {
        const char *name;
        bool controllerOrigin, choices;
        int stored;
        QVector<int> modes;
        int current, cutOrigin;
        bool enabled;
    } rows[] = {
        {"three choices keep the project's", false, true, 1, {0, 1, 2}, 1, 1, true},
        {"controller origin comes first and wins", true, true, 1, {3, 0, 1, 2}, 0, 3, true},
        {"controller origin only", true, false, 0, {3}, 0, 3, true},
        {"absolute only disables the box", false, false, 0, {2}, 0, 2, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OriginProtocol p;
        p.controllerOrigin = row.controllerOrigin;
        p.choices = row.choices;
        const PanelMode::StartChoices c = PanelMode::startChoices(&p, row.stored);
        QVector<int> modes;
        for (const auto &item : c.items)
            modes << item.mode;
        EXPECT_EQ(modes, row.modes);
        EXPECT_EQ(c.current, row.current);
        EXPECT_EQ(c.cutOrigin, row.cutOrigin);
        EXPECT_EQ(c.enabled, row.enabled);
    }
    EXPECT_EQ(PanelMode::startChoices(nullptr, 0).items.first().text, QStringLiteral("Absolute Coords"));
}

TEST(PanelMode, SimpleModeAndGalvoHideControls)
{
    FakeJobProtocol p;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("cbCutSelected"))->visible, 1);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutSelected"))->visible, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 1)
        << "origin controls stay in simple mode on other devices";
    p.type = QStringLiteral("Kivlaser 2 / Core");
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 0);
    p.type = QStringLiteral("Test");
    p.galvo = true;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("dwMove"))->enabled, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(nullptr, false), QStringLiteral("pbStart"))->visible, 0);
}

// The tool bars and menus of the window that simple mode folds, named as in the form.
class FoldWindow
{
public:
    FoldWindow()
    {
        booleans = bar("tbBoolTools", {"actionOffset", "actionUnion", "actionSubtract", "actionIntersection"});
        arrange = bar("tbArrangement", {"actionGroup", "actionAlign_Centers", "actionAlign_Vertically"});
        arrangeLong = bar("tbArrangeLong", {"actionGroup", "actionAlign_Centers", "actionAlign_Left"});
        arrangeMenu = window.menuBar()->addMenu(QStringLiteral("Arrange"));
        arrangeMenu->setObjectName(QStringLiteral("menuAlignArrange"));
        arrangeMenu->addAction(action("actionGroup"));
        align = arrangeMenu->addMenu(QStringLiteral("Align"));
        align->setObjectName(QStringLiteral("menuAlign"));
        align->addAction(action("actionAlign_Centers"));
        align->addAction(action("actionAlign_Left"));
        action("actionBoolean_Tools");
        action("actionAlignment_Tools");
        dock.setObjectName(QStringLiteral("dwLaser"));
        window.addDockWidget(Qt::RightDockWidgetArea, &dock);
    }
    QAction *action(const char *name)
    {
        if (QAction *a = window.findChild<QAction *>(QLatin1String(name)))
            return a;
        auto *a = new QAction(QLatin1String(name), &window);
        a->setObjectName(QLatin1String(name));
        return a;
    }
    QToolBar *bar(const char *name, std::initializer_list<const char *> actions)
    {
        auto *b = window.addToolBar(QLatin1String(name));
        b->setObjectName(QLatin1String(name));
        for (const char *a : actions)
            b->addAction(action(a));
        return b;
    }
    static QStringList names(const QWidget *w)
    {
        QStringList out;
        for (const QAction *a : w->actions())
            out << (a->objectName().isEmpty() ? a->text() : a->objectName());
        return out;
    }

    QMainWindow window;
    QDockWidget dock;
    QToolBar *booleans, *arrange, *arrangeLong;
    QMenu *arrangeMenu, *align;
};

// Simple mode puts each assistant before the first command it stands for and hides those
// commands; a second call changes nothing, and full mode gives back the window as it was.
TEST(PanelMode, SimpleModeFoldsToolBars)
{
    FoldWindow f;
    const QStringList boolBefore = FoldWindow::names(f.booleans);
    const QStringList arrangeBefore = FoldWindow::names(f.arrange);
    const QStringList menuBefore = FoldWindow::names(f.arrangeMenu);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first call" : "second call");
        PanelMode::foldToolBars(&f.window, true);
        EXPECT_EQ(FoldWindow::names(f.booleans),
                  (QStringList{"actionOffset", "actionBoolean_Tools", "actionUnion", "actionSubtract",
                               "actionIntersection"}));
        EXPECT_EQ(FoldWindow::names(f.arrange),
                  (QStringList{"actionGroup", "actionAlignment_Tools", "actionAlign_Centers", "actionAlign_Vertically"}));
        EXPECT_EQ(FoldWindow::names(f.arrangeLong),
                  (QStringList{"actionGroup", "actionAlignment_Tools", "actionAlign_Centers", "actionAlign_Left"}));
        EXPECT_EQ(FoldWindow::names(f.arrangeMenu), (QStringList{"actionGroup", "actionAlignment_Tools", "Align"}));
        for (const char *hidden : {"actionUnion", "actionSubtract", "actionIntersection", "actionAlign_Centers",
                                   "actionAlign_Left", "actionAlign_Vertically"})
            EXPECT_FALSE(f.action(hidden)->isVisible()) << hidden;
        EXPECT_FALSE(f.align->menuAction()->isVisible());
        EXPECT_TRUE(f.action("actionOffset")->isVisible());
        EXPECT_EQ(f.dock.minimumHeight(), 120);
    }
    PanelMode::foldToolBars(&f.window, false);
    EXPECT_EQ(FoldWindow::names(f.booleans), boolBefore);
    EXPECT_EQ(FoldWindow::names(f.arrange), arrangeBefore);
    EXPECT_EQ(FoldWindow::names(f.arrangeMenu), menuBefore);
    for (const char *shown : {"actionUnion", "actionAlign_Centers", "actionAlign_Vertically"})
        EXPECT_TRUE(f.action(shown)->isVisible()) << shown;
    EXPECT_TRUE(f.align->menuAction()->isVisible());
    EXPECT_EQ(f.dock.minimumHeight(), 270);
}

} // namespace
