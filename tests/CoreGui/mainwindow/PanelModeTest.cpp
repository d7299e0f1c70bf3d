/*
 * Checks what PanelMode decides for a job protocol and for simple mode, from the start modes on
 * offer to the state of each tested control. Two of its functions return plain results, which the
 * tests compare with expected values. The other two change a real QMainWindow, so those tests
 * build small windows whose widgets carry the object names PanelMode looks for, call it, and read
 * the widgets back. Fake protocols supply the device's answers through public fields, set before
 * each call. Simple mode is switched on first and off afterwards in the window tests, since full
 * mode is checked as the way back.
 */
#include "FakeJobProtocol.h"
#include "PanelMode.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Both answers come from fields, so one class serves every row of the table below; a fresh object
// answers no to both.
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
    // Modes are compared as numbers: 3 appears only with a controller origin, and 2 is the mode
    // left when neither capability is present.
    const struct
    {
        const char *name;
        bool controllerOrigin, choices;
        // The mode handed in as the project's own. It need not be on offer: the last row stores 0,
        // gets the list {2} and must end with cutOrigin 2.
        int stored;
        QVector<int> modes;
        // current is a position in the list, while cutOrigin is a mode number. In the second row
        // the list is {3, 0, 1, 2}, so position 0 means mode 3, although 1 was stored.
        int current, cutOrigin;
        bool enabled;
    } rows[] = {
        {"three choices keep the project's", false, true, 1, {0, 1, 2}, 1, 1, true},
        {"controller origin comes first and wins", true, true, 1, {3, 0, 1, 2}, 0, 3, true},
        {"controller origin only", true, false, 0, {3}, 0, 3, true},
        {"absolute only disables the box", false, false, 0, {2}, 0, 2, false},
    };
    for (const auto &row : rows) {
        // The rows share the same checks, so the trace is what tells which row failed.
        SCOPED_TRACE(row.name);
        OriginProtocol p;
        p.controllerOrigin = row.controllerOrigin;
        p.choices = row.choices;
        const PanelMode::StartChoices c = PanelMode::startChoices(&p, row.stored);
        // Collecting the modes into one vector checks their order and their number in a single
        // comparison.
        QVector<int> modes;
        for (const auto &item : c.items)
            modes << item.mode;
        EXPECT_EQ(modes, row.modes);
        EXPECT_EQ(c.current, row.current);
        EXPECT_EQ(c.cutOrigin, row.cutOrigin);
        EXPECT_EQ(c.enabled, row.enabled);
    }
    // Without a protocol the list must still hold an entry, because first() needs a list that is
    // not empty.
    EXPECT_EQ(PanelMode::startChoices(nullptr, 0).items.first().text, QStringLiteral("Absolute Coords"));
}

TEST(PanelMode, SimpleModeAndGalvoHideControls)
{
    FakeJobProtocol p;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("cbCutSelected"))->visible, 1);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutSelected"))->visible, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 1)
        << "origin controls stay in simple mode on other devices";
    // Only the type string changes here, so it alone turns the origin controls from visible to
    // hidden in simple mode.
    p.type = QStringLiteral("Kivlaser 2 / Core");
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 0);
    // The type goes back to a neutral one so that the next result depends on the galvo flag alone.
    p.type = QStringLiteral("Test");
    p.galvo = true;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("dwMove"))->enabled, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(nullptr, false), QStringLiteral("pbStart"))->visible, 0);
}

// The tool bars and menus of the window that simple mode folds, named as in the form.
class FoldWindow
{
public:
    // Bars and menus share their actions: actionGroup is one QAction in two bars and the Arrange
    // menu, so hiding an action once hides it everywhere.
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
        // The two assistants exist in the window but sit in no bar or menu yet; putting them there
        // is the fold's work.
        action("actionBoolean_Tools");
        action("actionAlignment_Tools");
        dock.setObjectName(QStringLiteral("dwLaser"));
        window.addDockWidget(Qt::RightDockWidgetArea, &dock);
    }
    // Finds or creates: the window as parent owns the action and lets the next call with the same
    // name find it, which is what makes the sharing work.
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
    // Lists actions in order, hidden ones included. A submenu's action has no object name here, so
    // its text stands in, which is why the Arrange menu shows "Align".
    static QStringList names(const QWidget *w)
    {
        QStringList out;
        for (const QAction *a : w->actions())
            out << (a->objectName().isEmpty() ? a->text() : a->objectName());
        return out;
    }

    // The window must be declared before the dock. Members are destroyed in reverse, so the dock
    // leaves its parent first; the other way round the window would delete a member as its child.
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
        // The assistant goes before the whole Align submenu, as the commands it stands for are
        // inside it.
        EXPECT_EQ(FoldWindow::names(f.arrangeMenu), (QStringList{"actionGroup", "actionAlignment_Tools", "Align"}));
        for (const char *hidden : {"actionUnion", "actionSubtract", "actionIntersection", "actionAlign_Centers",
                                   "actionAlign_Left", "actionAlign_Vertically"})
            EXPECT_FALSE(f.action(hidden)->isVisible()) << hidden;
        EXPECT_FALSE(f.align->menuAction()->isVisible());
        EXPECT_TRUE(f.action("actionOffset")->isVisible());
        EXPECT_EQ(f.dock.minimumHeight(), 120);
    }
    PanelMode::foldToolBars(&f.window, false);
    // As hidden actions are listed too, equality with the earlier list proves the assistant was
    // removed, not just hidden.
    EXPECT_EQ(FoldWindow::names(f.booleans), boolBefore);
    EXPECT_EQ(FoldWindow::names(f.arrange), arrangeBefore);
    EXPECT_EQ(FoldWindow::names(f.arrangeMenu), menuBefore);
    for (const char *shown : {"actionUnion", "actionAlign_Centers", "actionAlign_Vertically"})
        EXPECT_TRUE(f.action(shown)->isVisible()) << shown;
    EXPECT_TRUE(f.align->menuAction()->isVisible());
    // The fixture sets no minimum height, so 270 is set by the unfolding call.
    EXPECT_EQ(f.dock.minimumHeight(), 270);
}

} // namespace

// Simple mode fixes the choices it hides; on a Kivlaser head without origin controls the job
// runs in absolute coordinates. Full mode shows the switches again and changes no choice.
TEST(PanelMode, SimpleModeFixesTheChoicesItHides)
{
    QMainWindow window;
    auto box = [&window](const char *name, bool checked) {
        auto *b = new QCheckBox(QLatin1String(name), &window);
        b->setObjectName(QLatin1String(name));
        b->setChecked(checked);
        return b;
    };
    QCheckBox *move = box("showMoveBox", false);
    QCheckBox *size = box("showSizeBox", true);
    box("showRotateBox", false);
    box("showShearBox", true);
    // These switches start opposite to what simple mode must leave, so a call that skipped one
    // would fail.
    QCheckBox *optimize = box("cbOptimize", false);
    QCheckBox *cutSelected = box("cbCutSelected", true);
    auto *laserPos = new QPushButton(&window);
    laserPos->setObjectName(QStringLiteral("pbShowLaserPos"));
    // A button that is not checkable ignores setChecked, so this comes first.
    laserPos->setCheckable(true);
    laserPos->setChecked(true);
    auto *origin = new QComboBox(&window);
    origin->setObjectName(QStringLiteral("cbCutOrigin"));
    origin->addItem(QStringLiteral("Current Position"), 0);
    // The item data holds the mode: position 1 carries mode 2, so the later check reads the data,
    // not the index.
    origin->addItem(QStringLiteral("Absolute Coords"), 2);
    // Children of an unshown window report isVisible() as false, which would make the hidden
    // checks meaningless and the final visible ones fail.
    window.show();
    int moveClicks = 0;
    // setChecked does not emit clicked, so the counter tells a real click from a silent change of
    // state.
    QObject::connect(move, &QCheckBox::clicked, [&moveClicks] { ++moveClicks; });

    FakeJobProtocol p;
    PanelMode::applySimpleChoices(&window, &p, true);
    for (const char *name : {"showMoveBox", "showSizeBox", "showRotateBox", "showShearBox"}) {
        auto *b = window.findChild<QCheckBox *>(QLatin1String(name));
        EXPECT_TRUE(b->isChecked()) << name;
        EXPECT_FALSE(b->isVisible()) << name;
    }
    EXPECT_EQ(moveClicks, 1) << "a switch that was off is clicked on, as the user would";
    EXPECT_TRUE(optimize->isChecked());
    EXPECT_FALSE(cutSelected->isChecked());
    EXPECT_FALSE(laserPos->isChecked());
    EXPECT_EQ(origin->currentIndex(), 0) << "origin controls stay on other devices";

    p.type = QStringLiteral("Kivlaser 2 / Core");
    PanelMode::applySimpleChoices(&window, &p, true);
    EXPECT_EQ(origin->currentData().toInt(), 2);

    // The simple calls left this off; switching it on first shows that full mode does not clear
    // it.
    cutSelected->setChecked(true);
    PanelMode::applySimpleChoices(&window, &p, false);
    EXPECT_TRUE(move->isVisible());
    EXPECT_TRUE(size->isVisible());
    EXPECT_TRUE(cutSelected->isChecked()) << "full mode leaves the user's choices alone";
}
