// The window's size and what opens over what, as the user meets them: every dialog the window
// opens fits a laptop's screen, the preview a dialog asks for opens over that dialog,
// and the right dock keeps the tab the user had.
#include "DeviceWindowFixture.h"

#include "DevicesDialog.h"

#include "FakeJobProtocol.h"
#include "MaterialTest_Galvo.h"
#include "NextModal.h"
#include "PreviewDialog.h"
#include "ProtocolDescriptor.h"
#include "UndoImportShape.h"
#include "UrlRecorder.h"

#include "CutLibrary.h"
#include "CutLibraryWidget.h"
#include "CutSettingEditBase.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The laptop screen every dialog is made for, less a 40 px task bar (the main window's own fit to
// 1024 x 768 is checked on real screens, in the program's tests); a window manager's frame adds
// its title bar and borders.
const QSize dialogScreen(1366, 728);
const QSize frame(8, 32);

bool fits(QSize size, QSize screen)
{
    return size.width() + frame.width() <= screen.width() && size.height() + frame.height() <= screen.height();
}

QString text(QSize s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

// The least size a window can be given: its minimum, or its layout's where none is set.
QSize leastSize(const QWidget *w)
{
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

// A button box that is not inside a scrolling page lies within the window, or it cannot be
// reached.
QStringList unreachableButtons(QWidget *w)
{
    QStringList out;
    for (QDialogButtonBox *box : w->findChildren<QDialogButtonBox *>()) {
        if (!box->isVisibleTo(w))
            continue;
        bool scrolls = false;
        for (QWidget *p = box->parentWidget(); p && p != w; p = p->parentWidget())
            scrolls = scrolls || qobject_cast<QScrollArea *>(p);
        const QRect at(box->mapTo(w, QPoint(0, 0)), box->size());
        if (!scrolls && !w->rect().contains(at))
            out << box->objectName();
    }
    return out;
}

// Runs commands and measures every dialog each opens, modal or beside the window: its least size,
// where it opened and the button boxes out of reach; check() holds them against the screen.
class DialogSurvey
{
public:
    // before runs ahead of each command (a selection for the commands that need one).
    explicit DialogSurvey(std::function<void()> before) : m_before(std::move(before))
    {
        // Each modal dialog, once up, is measured and cancelled; a menu is closed.
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            // As the user sees it: laid out, and placed once it has placed itself.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            measure(d);
            d->reject();
        });
        m_watch.start(10);
    }

    void run(const QString &name, const std::function<void()> &act)
    {
        m_command = name;
        const QList<QWidget *> shown = QApplication::topLevelWidgets();
        const QSet<QWidget *> before(shown.begin(), shown.end());
        if (m_before)
            m_before();
        act();
        QTest::qWait(20);
        // Those that run beside the window, after the command.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && qobject_cast<QDialog *>(w)) {
                measure(w);
                w->close();
            }
    }

    // Prints the table, checks each row against the screen the window is on and returns the
    // dialogs seen.
    QStringList check(const QRect &screen)
    {
        m_watch.stop();
        QStringList seen;
        for (const Row &row : qAsConst(m_rows)) {
            seen << row.dialog;
            printf("%-44s %-28s least %4d x %-4d opened %4d x %-4d at %d, %d\n", qPrintable(row.command),
                   qPrintable(row.dialog), row.least.width(), row.least.height(), row.opened.width(),
                   row.opened.height(), row.opened.x(), row.opened.y());
            SCOPED_TRACE((row.command + QStringLiteral(": ") + row.dialog).toStdString());
            EXPECT_TRUE(fits(row.least, dialogScreen)) << "least size " << text(row.least).toStdString();
            // Within the screen, unless it cannot be made that small.
            const bool narrowEnough = row.least.width() + frame.width() <= screen.width();
            const bool lowEnough = row.least.height() + frame.height() <= screen.height();
            if (narrowEnough)
                EXPECT_TRUE(row.opened.left() >= screen.left() && row.opened.right() <= screen.right())
                    << "opened at x " << row.opened.left() << " to " << row.opened.right();
            if (lowEnough)
                EXPECT_TRUE(row.opened.top() >= screen.top() && row.opened.bottom() <= screen.bottom())
                    << "opened at y " << row.opened.top() << " to " << row.opened.bottom();
            EXPECT_TRUE(row.buttonsOff.isEmpty()) << row.buttonsOff.join(' ').toStdString();
            // Never smaller than its page: a part of it would be cut off.
            EXPECT_TRUE(row.opened.width() >= row.least.width() && row.opened.height() >= row.least.height())
                << "opened at " << text(row.opened.size()).toStdString() << ", least "
                << text(row.least).toStdString();
        }
        return seen;
    }

private:
    struct Row
    {
        QString command, dialog;
        QSize least;
        QRect opened; // its client area on the screen (the frame is the window manager's)
        QStringList buttonsOff;
    };
    void measure(QWidget *w)
    {
        m_rows.append({m_command, QLatin1String(w->metaObject()->className()), leastSize(w), w->geometry(),
                       unreachableButtons(w)});
    }

    std::function<void()> m_before;
    QTimer m_watch;
    QString m_command;
    QVector<Row> m_rows;
};

const ProtocolDescriptor fitsGalvoType(QStringLiteral("Window Fits Galvo"), QString(), 3, 4,
                                       []() -> Protocol * { return new FakeJobProtocol; });
// A machine with a console, so the Console dock is in the right dock's tabs.
const ProtocolDescriptor fitsConsoleType(QStringLiteral("Window Fits Console"), QString(), 3, 4, []() -> Protocol * {
    auto *p = new FakeJobProtocol;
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

class WindowFitsScreen : public DeviceWindowTest
{
protected:
    // The font of an X desktop without settings of its own, as the program gets it on a laptop's
    // Xvfb screen (the test platform's own is 12 pt).
    void SetUp() override
    {
        savedFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        DeviceWindowTest::SetUp();
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        QApplication::setFont(savedFont);
    }
    QFont savedFont;
    // The docks of the right area that the user sees: of each tab group the raised one.
    QStringList raisedDocks() const
    {
        QStringList out;
        for (QDockWidget *dock : window->findChildren<QDockWidget *>())
            if (window->dockWidgetArea(dock) == Qt::RightDockWidgetArea && dock->isVisible()
                && !dock->visibleRegion().isEmpty() && !dock->isFloating())
                out << dock->objectName();
        out.sort();
        return out;
    }
    // The window shown with a machine of the type and a 40 x 20 mm rectangle on the bed, in
    // layer 1; null when the machine was not made or the window not shown.
    FakeJobProtocol *showWithRectangle(const QString &type)
    {
        auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, type, QStringLiteral("Fits Machine"));
        window->show();
        if (!machine || !QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        auto *rect = new RectShape(40, 20);
        rect->cutSetting = layerCutSetting(1, false);
        rect->translate(Point2(30, 20)); // on the bed: 10..50 by 10..30
        GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
        return machine;
    }
    FakeJobProtocol *chooseGalvo()
    {
        auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Galvo"),
                                                              QStringLiteral("Fits Galvo"));
        if (machine)
            machine->galvo = true;
        return machine;
    }
};

} // namespace

// Preview in the galvo Material Test opens over the test's dialog, which stays where the user
// looks (it opened over the main window, behind the dialog's place).
TEST_F(WindowFitsScreen, TheMaterialTestsPreviewOpensOverItsDialog)
{
    ASSERT_NE(chooseGalvo(), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *test = nullptr;
    QWidget *previewParent = nullptr;
    bool previewed = false;
    onNextModal<MaterialTest_Galvo>([&](MaterialTest_Galvo *d) {
        test = d;
        onNextModal<PreviewDialog>([&](PreviewDialog *preview) {
            previewed = true;
            previewParent = preview->parentWidget();
            preview->reject();
        });
        auto *button = d->findChild<QPushButton *>(QStringLiteral("pbPreview"));
        ASSERT_NE(button, nullptr);
        button->click();
        d->reject();
    });
    child<QAction>("actionMaterial_Test_Galvo")->trigger();
    ASSERT_TRUE(previewed) << "Preview showed no preview";
    EXPECT_EQ(previewParent, test);
}

// Devices › OK lets the device go and takes it again; the right dock stays on the tabs the user
// had raised (it jumped to Variable Text).
TEST_F(WindowFitsScreen, DevicesOkKeepsTheRaisedDockTabs)
{
    ASSERT_NE(chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Console"),
                                                    QStringLiteral("Fits Machine")),
              nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char *tab : {"dwMove", "dwConsole", "dwCuts"}) {
        SCOPED_TRACE(tab);
        auto *dock = child<QDockWidget>(tab);
        ASSERT_TRUE(dock->isVisible());
        dock->raise();
        QCoreApplication::processEvents();
        const QStringList before = raisedDocks();
        ASSERT_TRUE(before.contains(QLatin1String(tab))) << before.join(' ').toStdString();
        onNextModal<DevicesDialog>([](DevicesDialog *d) { d->accept(); });
        child<QPushButton>("pbDevices")->click();
        QCoreApplication::processEvents();
        ASSERT_NE(CurrentProtocol, nullptr);
        EXPECT_EQ(raisedDocks().join(' ').toStdString(), before.join(' ').toStdString());
    }
    // Another device chosen in the device box: the same.
    addDevice(QStringLiteral("Window Fits Console"), QStringLiteral("Second Machine"));
    child<QDockWidget>("dwMove")->raise();
    QCoreApplication::processEvents();
    const QStringList before = raisedDocks();
    ASSERT_TRUE(before.contains(QLatin1String("dwMove")));
    ASSERT_TRUE(chooseDevice(QStringLiteral("Second Machine")));
    QCoreApplication::processEvents();
    EXPECT_EQ(raisedDocks().join(' ').toStdString(), before.join(' ').toStdString());
}

// Every dialog the window's menus open, and the editors opened from the window's own controls
// (the cut settings editor, the device list, the preview), with its least size and the size it
// opens at: each fits a 1366 x 768 screen, and opens within the screen it is shown on unless
// its least size is larger. The Cut Settings Editor could not be made smaller than 667 x 861,
// and Device Settings opened 710 px tall, their OK and Cancel below the screen.
TEST_F(WindowFitsScreen, EveryDialogTheWindowOpensFitsTheScreen)
{
    // Questions, file dialogs and links are answered as cancelled: the dialogs are what is looked at.
    script.onUnexpected = [](const DialogScript::Question &) {};
    UrlRecorder links;
    ASSERT_NE(showWithRectangle(QStringLiteral("Window Fits Console")), nullptr);
    const QRect screen = window->screen()->availableGeometry();

    DialogSurvey survey([this] { child<QAction>("actionSelect_All")->trigger(); });

    // Not run: Exit and New Window end or start a program, the update check goes to the network.
    const QStringList skipped = {"actionExit", "actionNew_Window", "actionCheck_for_Updates", "actionEnable_Debug_Log"};
    QList<QAction *> commands;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && !a->objectName().isEmpty() && !skipped.contains(a->objectName())
                     && !a->objectName().startsWith(QLatin1String("actionDebug")))
                commands << a;
        }
    };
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
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           list->visualRect(list->model()->index(0, 3)).center());
    });
    survey.run(QStringLiteral("Devices"), [&] { child<QPushButton>("pbDevices")->click(); });
    // The preview of the design, before the menu's commands (Delete among them) change it, with
    // the place it had on a larger screen.
    GlobalPrefs->previewPosX = float(screen.left() + 200);
    GlobalPrefs->previewPosY = float(screen.top() + 100);
    GlobalPrefs->previewSizeX = 1600.0f;
    GlobalPrefs->previewSizeY = 1000.0f;
    survey.run(QStringLiteral("Preview"), [&] { child<QAction>("actionPreview")->trigger(); });
    for (QAction *a : commands)
        survey.run(a->objectName(), [a] { a->trigger(); });
    const QStringList seen = survey.check(screen);
    // The long ones among them; a command that stopped opening its dialog would go unchecked.
    for (const char *dialog : {"SettingsDialog", "DeviceSettingsDialog", "HotKeyEditor", "MaterialTest_Galvo",
                               "LensCalibrationWizard", "GalvoCorrectionTest", "RotarySetupDialog", "CutSettingEdit",
                               "DevicesDialog", "GridArrayDialog", "PreviewDialog"})
        EXPECT_TRUE(seen.contains(QLatin1String(dialog))) << dialog;
}

namespace {

// A machine the docks are laid out for, and the long dialogs its docks must open.
struct DockMachine
{
    const char *type;
    std::vector<const char *> dialogs;
};

class WindowFitsScreenDocks : public WindowFitsScreen, public testing::WithParamInterface<DockMachine>
{
};

} // namespace

// The dialogs the docks' own buttons open (the saved positions, a console macro, the cut
// library's editor and merge, the optimisation settings), measured as those of the menus: every
// enabled button of every dock is pressed, and each macro button right-clicked. No menu opens
// these, so the test above never saw them.
TEST_P(WindowFitsScreenDocks, EveryDialogTheDocksOpenFitsTheScreen)
{
    script.onUnexpected = [](const DialogScript::Question &) {};
    UrlRecorder links;
    FakeJobProtocol *machine = showWithRectangle(QLatin1String(GetParam().type));
    ASSERT_NE(machine, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    SendLaserEvent(LE_LayersChanged);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_GT(tree()->topLevelItemCount(), 0);
    // The layer's row chosen, as the library's buttons act on it.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualRect(tree()->model()->index(0, 0)).center());

    DialogSurvey survey([this] { child<QAction>("actionSelect_All")->trigger(); });
    // An entry of the layer in the cut library, made and saved as the user does, so that its
    // editor and the merge of its file open too.
    LoadedCutLibrary() = CutLibrary();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString libraryFile = dir.filePath(QStringLiteral("fits.czt"));
    auto *library = child<CutLibraryWidget>("dwCutLibrary");
    library->show();
    library->raise();
    QCoreApplication::processEvents();
    ASSERT_TRUE(namedChild<QPushButton>(library, "pbCreate")->isEnabled());
    namedChild<QPushButton>(library, "pbCreate")->click();
    QTest::keyClicks(namedChild<QLineEdit>(library, "leMaterial"), QStringLiteral("Birch"));
    QTest::keyClicks(namedChild<QLineEdit>(library, "leDescription"), QStringLiteral("Cut through"));
    namedChild<QPushButton>(library, "pbOK")->click();
    script.answerFiles({libraryFile});
    namedChild<QPushButton>(library, "pbSaveAs")->click();
    ASSERT_TRUE(QFile::exists(libraryFile));
    ASSERT_EQ(LoadedCutLibrary().entriesById.size(), 1);
    CutLibraryEntry *entry = LoadedCutLibrary().entriesById.first();
    QTreeWidgetItem *item = library->findEntryItem(*entry);
    ASSERT_NE(item, nullptr);
    auto *entries = namedChild<QTreeWidget>(library, "twCuts");
    entries->scrollToItem(item);
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::NoModifier, entries->visualItemRect(item).center());
    ASSERT_TRUE(namedChild<QPushButton>(library, "pbEditMat")->isEnabled());
    script.answerFiles({libraryFile});
    // Before the pass below: a rename there holds the entries until it is done.
    for (const char *button : {"pbEditMat", "pbMerge"})
        survey.run(QStringLiteral("dwCutLibrary/") + QLatin1String(button),
                   [library, button] { namedChild<QPushButton>(library, button)->click(); });
    // Not pressed: those that move or fire the head, run a job or a machine's file, change the
    // speed or power of a running job, run a macro or search the network.
    const QRegularExpression machineButtons(QStringLiteral(
        "^(dwMove/pb(QueryPos|GoToPos|Jog.*|HomeXY|SetOrigin|ClearOrigin|SetFinishPos|FocusZ|Fire|Speed.*|Power.*)"
        "|dwLaser/pb(Pause|Stop|Start|SendFile|Home|HomeAlternate|Frame|OFrame|RunFile|Focus|GotoUserOrigin"
        "|ShowLaserPos|Rescan)"
        "|dwLaserFiles/pb.*|dwConsole/pbMacro_.*)$"));
    QStringList pressed;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        dock->show();
        dock->raise();
        QCoreApplication::processEvents();
        const QList<QAbstractButton *> buttons = dock->findChildren<QAbstractButton *>();
        for (const QPointer<QAbstractButton> b : buttons) {
            if (!b || (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
                || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString name = dock->objectName() + QLatin1Char('/') + b->objectName();
            if (machineButtons.match(name).hasMatch() || !b->isVisible() || !b->isEnabled())
                continue;
            pressed << name;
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
    for (QPushButton *macro : console->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^pbMacro_"))))
        survey.run(QStringLiteral("dwConsole/right-click ") + macro->objectName(), [macro] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), macro->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(macro, &event);
        });
    printf("pressed: %s\n", qPrintable(pressed.join(' ')));
    const QStringList seen = survey.check(screen);
    LoadedCutLibrary() = CutLibrary();
    // The fake machine records what reaches it: the head's position was read and a job made for
    // the save to a file; no job or command went out.
    ASSERT_EQ(CurrentProtocol, machine);
    for (const QString &call : qAsConst(machine->calls))
        EXPECT_TRUE(call == QLatin1String("GenerateCuts") || call.startsWith(QLatin1String("GetPosition")))
            << call.toStdString();
    // The long ones among them; a button that stopped opening its dialog would go unchecked.
    for (const char *dialog : GetParam().dialogs)
        EXPECT_TRUE(seen.contains(QLatin1String(dialog))) << dialog;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WindowFitsScreenDocks,
    testing::Values(DockMachine{"Window Fits Console",
                                {"StoredCoordinatesEditor", "ConsoleMacro", "CutSettingEdit", "CutLibraryMergeWidget",
                                 "OptimizationSettingsDialog2", "DevicesDialog"}},
                    DockMachine{"Window Fits Galvo Head",
                                {"CutSettingEditGalvo", "CutLibraryMergeWidget", "OptimizationSettingsDialog2",
                                 "DevicesDialog"}}),
    [](const testing::TestParamInfo<DockMachine> &info) { return info.index == 0 ? "Console" : "Galvo"; });
