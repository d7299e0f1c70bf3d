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

#include "CutSettingEditBase.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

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

const ProtocolDescriptor fitsGalvoType(QStringLiteral("Window Fits Galvo"), QString(), 3, 4,
                                       []() -> Protocol * { return new FakeJobProtocol; });
// A machine with a console, so the Console dock is in the right dock's tabs.
const ProtocolDescriptor fitsConsoleType(QStringLiteral("Window Fits Console"), QString(), 3, 4, []() -> Protocol * {
    auto *p = new FakeJobProtocol;
    p->console = true;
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
    ASSERT_NE(chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Console"),
                                                    QStringLiteral("Fits Machine")),
              nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    auto *rect = new RectShape(40, 20);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(30, 20)); // on the bed: 10..50 by 10..30
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));

    struct Row
    {
        QString command, dialog;
        QSize least;
        QRect opened; // its client area on the screen (the frame is the window manager's)
        QStringList buttonsOff;
    };
    QVector<Row> rows;
    QString command;
    // Each modal dialog, once up, is measured and cancelled.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        auto *d = qobject_cast<QDialog *>(m);
        if (!d || !d->isVisible())
            return;
        // As the user sees it: laid out, and placed once it has placed itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        rows.append({command, QLatin1String(d->metaObject()->className()), leastSize(d), d->geometry(),
                     unreachableButtons(d)});
        d->reject();
    });
    watch.start(10);
    // Those that run beside the window, after the command.
    auto measureModeless = [&](const QSet<QWidget *> &before) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && qobject_cast<QDialog *>(w)) {
                rows.append({command, QLatin1String(w->metaObject()->className()), leastSize(w), w->geometry(),
                             unreachableButtons(w)});
                w->close();
            }
    };
    auto run = [&](const QString &name, const std::function<void()> &act) {
        command = name;
        const QList<QWidget *> shown = QApplication::topLevelWidgets();
        const QSet<QWidget *> before(shown.begin(), shown.end());
        child<QAction>("actionSelect_All")->trigger();
        act();
        QTest::qWait(20);
        measureModeless(before);
    };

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
    run(QStringLiteral("double-click on a layer"), [&] {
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
    run(QStringLiteral("Devices"), [&] { child<QPushButton>("pbDevices")->click(); });
    // The preview of the design, before the menu's commands (Delete among them) change it, with
    // the place it had on a larger screen.
    GlobalPrefs->previewPosX = float(screen.left() + 200);
    GlobalPrefs->previewPosY = float(screen.top() + 100);
    GlobalPrefs->previewSizeX = 1600.0f;
    GlobalPrefs->previewSizeY = 1000.0f;
    run(QStringLiteral("Preview"), [&] { child<QAction>("actionPreview")->trigger(); });
    for (QAction *a : commands)
        run(a->objectName(), [a] { a->trigger(); });
    watch.stop();

    QStringList seen;
    for (const Row &row : rows) {
        seen << row.dialog;
        printf("%-44s %-28s least %4d x %-4d opened %4d x %-4d at %d, %d\n", qPrintable(row.command), qPrintable(row.dialog),
               row.least.width(), row.least.height(), row.opened.width(), row.opened.height(), row.opened.x(),
               row.opened.y());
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
            << "opened at " << text(row.opened.size()).toStdString() << ", least " << text(row.least).toStdString();
    }
    // The long ones among them; a command that stopped opening its dialog would go unchecked.
    for (const char *dialog : {"SettingsDialog", "DeviceSettingsDialog", "HotKeyEditor", "MaterialTest_Galvo",
                               "LensCalibrationWizard", "GalvoCorrectionTest", "RotarySetupDialog", "CutSettingEdit",
                               "DevicesDialog", "GridArrayDialog", "PreviewDialog"})
        EXPECT_TRUE(seen.contains(QLatin1String(dialog))) << dialog;
}
