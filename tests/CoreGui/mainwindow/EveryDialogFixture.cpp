/*
 * Opens the window's dialogs by the controls a user would press and hands each such step to a
 * DialogSurvey under a name. Fake machine types are declared first; a test picks one by its type
 * name, gets a rectangle in layer 1, then surveys the menu commands or the dock buttons. Controls
 * are found by object name, so renaming one in the window changes what is reached here. The cut
 * library is global state shared by the helpers: it is emptied before use and again in TearDown().
 */
#include "EveryDialogFixture.h"

#include "DialogSurvey.h"

#include "CutLibrary.h"
#include "CutLibraryWidget.h"
#include "ProtocolDescriptor.h"
#include "UndoImportShape.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// The name is the key by which a test chooses the type, so it must match the string in
// chooseGalvo(). The machine made here is not yet a galvo.
const ProtocolDescriptor fitsGalvoType(QStringLiteral("Window Fits Galvo"), QString(), 3, 4,
                                       []() -> Protocol * { return new FakeJobProtocol; });
// A machine with a console, so the Console dock is in the right dock's tabs.
const ProtocolDescriptor fitsConsoleType(QStringLiteral("Window Fits Console"), QString(), 3, 4, []() -> Protocol * {
    auto *p = new FakeJobProtocol;
    // Set in the factory, before the window can ask HasConsole(); set after the choice, it could
    // come too late for the layout of the docks.
    p->console = true;
    return p;
});

// A galvo head from the start, so the window lays its docks out for one.
const ProtocolDescriptor fitsGalvoHeadType(QStringLiteral("Window Fits Galvo Head"), QString(), 3, 4,
                                           []() -> Protocol * {
                                               auto *p = new FakeJobProtocol;
                                               p->galvo = true;
                                               return p;
                                           });

} // namespace

std::string dockMachineName(const testing::TestParamInfo<DockMachine> &info)
{
    // "Window Fits Galvo Head" gives "Galvo" and any type without that word gives "Console". Test
    // names must be unique within a suite, so one instantiation can hold one type of each sort.
    return QLatin1String(info.param.type).contains(QLatin1String("Galvo")) ? "Galvo" : "Console";
}

void EveryDialogWindowTest::TearDown()
{
    // The library is a global that outlives the window, so entries made by one test would
    // otherwise show up in the next.
    LoadedCutLibrary() = CutLibrary();
    DeviceWindowTest::TearDown();
}

FakeJobProtocol *EveryDialogWindowTest::showWithRectangle(const QString &type)
{
    auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, type, QStringLiteral("Fits Machine"));
    window->show();
    if (!machine || !QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // The shape is built about its own centre: 30 plus or minus 20 across and 20 plus or minus 10
    // up give the range below.
    auto *rect = new RectShape(40, 20);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(30, 20)); // on the bed: 10..50 by 10..30
    // Added through the undo manager, as a drawn shape would be, so the window starts with one
    // step that can be undone.
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    return machine;
}

FakeJobProtocol *EveryDialogWindowTest::chooseGalvo()
{
    auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Galvo"),
                                                          QStringLiteral("Fits Galvo"));
    // The flag is raised on the machine already chosen, so whatever the window asked during the
    // choice was answered for a plain head. The null check covers a choice that failed.
    if (machine)
        machine->galvo = true;
    return machine;
}

CutLibraryWidget *EveryDialogWindowTest::showLibraryForTheLayer()
{
    // The layer list is brought up to date through events; all of them are run before the list is
    // clicked, or the row might not exist yet.
    SendLaserEvent(LE_LayersChanged);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // With no layer there is no row to aim at, so the click is left out and the library is still
    // shown.
    if (tree()->topLevelItemCount() > 0)
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->visualRect(tree()->model()->index(0, 0)).center());
    LoadedCutLibrary() = CutLibrary();
    auto *library = child<CutLibraryWidget>("dwCutLibrary");
    library->show();
    // A dock may lie behind others in a tab group, where show() alone does not bring it to the
    // front.
    library->raise();
    QCoreApplication::processEvents();
    return library;
}

void EveryDialogWindowTest::selectAll()
{
    child<QAction>("actionSelect_All")->trigger();
}

void EveryDialogWindowTest::surveyWindowCommands(DialogSurvey &survey, const std::function<void()> &beforePreview)
{
    const QStringList skipped = {"actionExit", "actionNew_Window", "actionCheck_for_Updates", "actionEnable_Debug_Log"};
    // The commands are gathered before any of them runs, so one that changes a menu cannot disturb
    // the walk.
    QList<QAction *> commands;
    // A std::function, since the lambda has to call itself for submenus. An action without an
    // object name is left out; the name is also what the survey lists it by.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && !a->objectName().isEmpty() && !skipped.contains(a->objectName())
                     && !a->objectName().startsWith(QLatin1String("actionDebug")))
                commands << a;
        }
    };
    // The language menu is passed over by its name here, at the top level of the menu bar; the
    // walk itself does not look for it.
    for (QAction *a : window->menuBar()->actions())
        if (a->menu() && a->menu()->objectName() != QLatin1String("menuLanguage"))
            walk(a->menu());
    survey.run(QStringLiteral("double-click on a layer"), [&] {
        SendLaserEvent(LE_LayersChanged);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTreeWidget *list = tree();
        if (list->topLevelItemCount() == 0)
            return;
        // The row is selected first, as a user's first click does.
        const QPoint speed = list->visualRect(list->model()->index(0, 3)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speed);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The cell is located again, because the first click and the events after it may have
        // moved the rows.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualRect(list->model()->index(0, 3)).center());
    });
    survey.run(QStringLiteral("Devices"), [&] { child<QPushButton>("pbDevices")->click(); });
    // The preview of the design, before the menu's commands (Delete among them) change it.
    if (beforePreview)
        beforePreview();
    survey.run(QStringLiteral("Preview"), [&] { child<QAction>("actionPreview")->trigger(); });
    for (QAction *a : commands)
        survey.run(a->objectName(), [a] { a->trigger(); });
}

void EveryDialogWindowTest::surveyDockButtons(DialogSurvey &survey, const QString &libraryFile, QStringList *pressed)
{
    CutLibraryWidget *library = showLibraryForTheLayer();
    // These assertions end only this method. The clicked layer is what makes Create available, so
    // a missing layer is reported here and not at the button.
    ASSERT_GT(tree()->topLevelItemCount(), 0);
    ASSERT_TRUE(namedChild<QPushButton>(library, "pbCreate")->isEnabled());
    namedChild<QPushButton>(library, "pbCreate")->click();
    QTest::keyClicks(namedChild<QLineEdit>(library, "leMaterial"), QStringLiteral("Birch"));
    QTest::keyClicks(namedChild<QLineEdit>(library, "leDescription"), QStringLiteral("Cut through"));
    namedChild<QPushButton>(library, "pbOK")->click();
    // The answer is queued before Save As is pressed, because the file is asked for during the
    // click.
    script.answerFiles({libraryFile});
    namedChild<QPushButton>(library, "pbSaveAs")->click();
    ASSERT_TRUE(QFile::exists(libraryFile));
    ASSERT_EQ(LoadedCutLibrary().entriesById.size(), 1);
    CutLibraryEntry *entry = LoadedCutLibrary().entriesById.first();
    QTreeWidgetItem *item = library->findEntryItem(*entry);
    ASSERT_NE(item, nullptr);
    auto *entries = namedChild<QTreeWidget>(library, "twCuts");
    // Scrolled into view first: a click aimed at a row outside the viewport would miss it, and the
    // edit button would stay disabled.
    entries->scrollToItem(item);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::NoModifier, entries->visualItemRect(item).center());
    ASSERT_TRUE(namedChild<QPushButton>(library, "pbEditMat")->isEnabled());
    // A second answer, for the merge, which reads back the file just saved.
    script.answerFiles({libraryFile});
    // Before the pass below: a rename there holds the entries until it is done.
    for (const char *button : {"pbEditMat", "pbMerge"})
        survey.run(QStringLiteral("dwCutLibrary/") + QLatin1String(button),
                   [library, button] { namedChild<QPushButton>(library, button)->click(); });
    // Matched against "dock/button" and anchored at both ends: "dwLaser/pbStart" is held back,
    // while a longer name beginning the same way is not, unless its branch ends in a wildcard.
    const QRegularExpression machineButtons(QStringLiteral(
        "^(dwMove/pb(QueryPos|GoToPos|Jog.*|HomeXY|SetOrigin|ClearOrigin|SetFinishPos|FocusZ|Fire|Speed.*|Power.*)"
        "|dwLaser/pb(Pause|Stop|Start|SendFile|Home|HomeAlternate|Frame|OFrame|RunFile|Focus|GotoUserOrigin"
        "|ShowLaserPos|Rescan)"
        "|dwLaserFiles/pb.*|dwConsole/pbMacro_.*)$"));
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        dock->show();
        dock->raise();
        QCoreApplication::processEvents();
        const QList<QAbstractButton *> buttons = dock->findChildren<QAbstractButton *>();
        for (const QPointer<QAbstractButton> b : buttons) {
            // Check boxes and radio buttons are abstract buttons too and are passed over. Names
            // beginning with "qt_" are Qt's own, such as a dock's title bar buttons, which would
            // close or float the dock.
            if (!b || (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
                || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString name = dock->objectName() + QLatin1Char('/') + b->objectName();
            // Visibility is judged when the button's turn comes, so earlier presses can decide
            // whether it is pressed at all.
            if (machineButtons.match(name).hasMatch() || !b->isVisible() || !b->isEnabled())
                continue;
            *pressed << name;
            survey.run(name, [b] {
                if (b && b->isVisible() && b->isEnabled())
                    b->click();
            });
        }
    }
    // A macro's editor opens on a right-click of its button.
    auto *console = child<QDockWidget>("dwConsole");
    console->raise();
    QCoreApplication::processEvents();
    // The pass above leaves macro buttons out, since a left click would run the macro.
    for (QPushButton *macro : console->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^pbMacro_"))))
        survey.run(QStringLiteral("dwConsole/right-click ") + macro->objectName(), [macro] {
            // Sent straight to the button with a local and a matching global point. sendEvent()
            // returns after delivery, so the event can live on the stack.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), macro->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(macro, &event);
        });
}
