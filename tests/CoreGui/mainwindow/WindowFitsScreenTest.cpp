// The window's size and what opens over what, as the user meets them: every dialog the window
// opens fits a laptop's screen, the preview a dialog asks for opens over that dialog,
// and the right dock keeps the tab the user had.
#include "EveryDialogFixture.h"

#include "DevicesDialog.h"

#include "DialogSurvey.h"
#include "MaterialTest_Galvo.h"
#include "NextModal.h"
#include "PreviewDialog.h"
#include "UrlRecorder.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The laptop screen every dialog is made for, less a 40 px task bar (the main window's own fit to
// 1024 x 768 is checked on real screens, in the program's tests); a window manager's frame adds
// its title bar and borders.
const QSize dialogScreen(1366, 728);
const QSize frame(8, 32);
// A screen smaller than every dialog the docks open asks to be, with a 40 px task bar: 460 x 300
// px are left.
const QSize smallScreen(460, 340);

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

// The dialogs a survey hands over, each with its least size, the size it asks for, where it
// opened with and without its frame and the button boxes out of reach; check() holds them
// against the screen.
class DialogMeasures : public QObject
{
public:
    // Made after the window: the filter installed last sees a dialog shown first, before the
    // window holds it to the screen.
    DialogMeasures() { qApp->installEventFilter(this); }

    DialogSurvey::Visit visitor()
    {
        return [this](const QString &command, QWidget *w) {
            m_rows.append({command, QLatin1String(w->metaObject()->className()), leastSize(w),
                           w->sizeHint().expandedTo(m_shown.value(w)), w->geometry(), w->frameGeometry(),
                           unreachableButtons(w)});
        };
    }

    // Prints the table, checks each row against the available area of the screen the window is
    // on and returns the dialogs seen.
    QStringList check(const QRect &screen)
    {
        QStringList seen;
        for (const Row &row : qAsConst(m_rows)) {
            seen << row.dialog;
            printf("%-44s %-28s least %4d x %-4d asks %4d x %-4d opened %4d x %-4d frame %d, %d to %d, %d\n",
                   qPrintable(row.command), qPrintable(row.dialog), row.least.width(), row.least.height(),
                   row.asked.width(), row.asked.height(), row.opened.width(), row.opened.height(),
                   row.frame.left(), row.frame.top(), row.frame.right(), row.frame.bottom());
            SCOPED_TRACE((row.command + QStringLiteral(": ") + row.dialog).toStdString());
            EXPECT_TRUE(fits(row.least, dialogScreen)) << "least size " << text(row.least).toStdString();
            // What the user sees, title bar included, within the screen, unless the dialog
            // cannot be made that small: then it is as small as it can be, and its title bar
            // on the screen.
            const QSize margins = row.frame.size() - row.opened.size();
            if (row.least.width() + margins.width() <= screen.width())
                EXPECT_TRUE(row.frame.left() >= screen.left() && row.frame.right() <= screen.right())
                    << "framed from x " << row.frame.left() << " to " << row.frame.right();
            else
                EXPECT_TRUE(row.opened.width() == row.least.width() && row.frame.left() == screen.left())
                    << "opened " << row.opened.width() << " wide, framed from x " << row.frame.left();
            if (row.least.height() + margins.height() <= screen.height())
                EXPECT_TRUE(row.frame.top() >= screen.top() && row.frame.bottom() <= screen.bottom())
                    << "framed from y " << row.frame.top() << " to " << row.frame.bottom();
            else
                EXPECT_TRUE(row.opened.height() == row.least.height() && row.frame.top() == screen.top())
                    << "opened " << row.opened.height() << " tall, framed from y " << row.frame.top();
            EXPECT_TRUE(row.buttonsOff.isEmpty()) << row.buttonsOff.join(' ').toStdString();
            // Never smaller than its page: a part of it would be cut off.
            EXPECT_TRUE(row.opened.width() >= row.least.width() && row.opened.height() >= row.least.height())
                << "opened at " << text(row.opened.size()).toStdString() << ", least "
                << text(row.least).toStdString();
        }
        return seen;
    }

    struct Row
    {
        QString command, dialog;
        // asked: as large as its layout asks, or as it made itself when shown (before the
        // program held it to the screen)
        QSize least, asked;
        QRect opened, frame; // its client area on the screen, and with the frame around it
        QStringList buttonsOff;
    };
    const QVector<Row> &rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            m_shown.insert(watched, static_cast<QWidget *>(watched)->size());
        return QObject::eventFilter(watched, event);
    }

private:
    QVector<Row> m_rows;
    QHash<const QObject *, QSize> m_shown;
};

class WindowFitsScreen : public EveryDialogWindowTest
{
protected:
    // The font of an X desktop without settings of its own, as the program gets it on a laptop's
    // Xvfb screen (the test platform's own is 12 pt).
    void SetUp() override
    {
        savedFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        EveryDialogWindowTest::SetUp();
    }
    void TearDown() override
    {
        EveryDialogWindowTest::TearDown();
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
// opens at: each fits a 1366 x 768 screen, and opens with its frame within the available area
// of the screen it is shown on unless its least size is larger. The Cut Settings Editor could
// not be made smaller than 667 x 861, and Device Settings opened 710 px tall, their OK and
// Cancel below the screen; once held, Device Settings still kept the least size its form had
// before the form was laid out, and its frame reached 2 px past the screen.
TEST_F(WindowFitsScreen, EveryDialogTheWindowOpensFitsTheScreen)
{
    // Questions, file dialogs and links are answered as cancelled: the dialogs are what is looked at.
    script.onUnexpected = [](const DialogScript::Question &) {};
    UrlRecorder links;
    ASSERT_NE(showWithRectangle(QStringLiteral("Window Fits Console")), nullptr);
    const QRect screen = window->screen()->availableGeometry();

    DialogMeasures measures;
    DialogSurvey survey([this] { selectAll(); }, measures.visitor());
    // The preview with the place it had on a larger screen.
    ASSERT_NO_FATAL_FAILURE(surveyWindowCommands(survey, [&screen] {
        GlobalPrefs->previewPosX = float(screen.left() + 200);
        GlobalPrefs->previewPosY = float(screen.top() + 100);
        GlobalPrefs->previewSizeX = 1600.0f;
        GlobalPrefs->previewSizeY = 1000.0f;
    }));
    survey.stop();
    const QStringList seen = measures.check(screen);
    // The long ones among them; a command that stopped opening its dialog would go unchecked.
    for (const char *dialog : {"SettingsDialog", "DeviceSettingsDialog", "HotKeyEditor", "MaterialTest_Galvo",
                               "LensCalibrationWizard", "GalvoCorrectionTest", "RotarySetupDialog", "CutSettingEdit",
                               "DevicesDialog", "GridArrayDialog", "PreviewDialog"})
        EXPECT_TRUE(seen.contains(QLatin1String(dialog))) << dialog;
}

namespace {

// The test platform's screen made as large as given, with a task bar's room kept free at its
// foot, until the guard goes.
class ScreenSize
{
public:
    ScreenSize(QScreen *screen, QSize size, int taskBar)
        : m_screen(screen), m_geometry(screen->geometry()), m_available(screen->availableGeometry())
    {
        set(QRect(QPoint(0, 0), size), QRect(0, 0, size.width(), size.height() - taskBar));
    }
    ~ScreenSize() { set(m_geometry, m_available); }
    ScreenSize(const ScreenSize &) = delete;
    ScreenSize &operator=(const ScreenSize &) = delete;

private:
    void set(const QRect &geometry, const QRect &available)
    {
        QWindowSystemInterface::handleScreenGeometryChange(m_screen, geometry, available);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    QScreen *m_screen;
    QRect m_geometry, m_available;
};

class WindowFitsScreenDocks : public WindowFitsScreen, public testing::WithParamInterface<DockMachine>
{
protected:
    // Every enabled button of every dock pressed, each macro button right-clicked, and the
    // dialogs they open measured into the table and checked against the available area of the
    // window's screen; onScreen runs once the window is up, ahead of the survey.
    void surveyDocks(DialogMeasures &measures, const std::function<void()> &onScreen = {})
    {
        script.onUnexpected = [](const DialogScript::Question &) {};
        UrlRecorder links;
        FakeJobProtocol *machine = showWithRectangle(QLatin1String(GetParam().type));
        ASSERT_NE(machine, nullptr);
        if (onScreen)
            onScreen();
        const QRect screen = window->screen()->availableGeometry();
        DialogSurvey survey([this] { selectAll(); }, measures.visitor());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList pressed;
        ASSERT_NO_FATAL_FAILURE(surveyDockButtons(survey, dir.filePath(QStringLiteral("fits.czt")), &pressed));
        survey.stop();
        printf("pressed: %s\n", qPrintable(pressed.join(' ')));
        const QStringList seen = measures.check(screen);
        // The fake machine records what reaches it: the head's position was read and a job made
        // for the save to a file; no job or command went out.
        ASSERT_EQ(CurrentProtocol, machine);
        for (const QString &call : qAsConst(machine->calls))
            EXPECT_TRUE(call == QLatin1String("GenerateCuts") || call.startsWith(QLatin1String("GetPosition")))
                << call.toStdString();
        // The long ones among them; a button that stopped opening its dialog would go unchecked.
        for (const char *dialog : GetParam().dialogs)
            EXPECT_TRUE(seen.contains(QLatin1String(dialog))) << dialog;
    }
};

} // namespace

// The dialogs the docks' own buttons open (the saved positions, a console macro, the cut
// library's editor and merge, the optimisation settings), measured as those of the menus: every
// enabled button of every dock is pressed, and each macro button right-clicked. No menu opens
// these, so the test above never saw them.
TEST_P(WindowFitsScreenDocks, EveryDialogTheDocksOpenFitsTheScreen)
{
    DialogMeasures measures;
    surveyDocks(measures);
}

// The same on a screen smaller than every one of those dialogs asks to be, so that each row
// shows the dialog held to the screen: on the test platform's own screen they fitted as they
// were, and the table passed with no dialog held.
TEST_P(WindowFitsScreenDocks, EveryDialogTheDocksOpenIsHeldToASmallScreen)
{
    std::unique_ptr<ScreenSize> small;
    DialogMeasures measures;
    ASSERT_NO_FATAL_FAILURE(
        surveyDocks(measures, [&] { small = std::make_unique<ScreenSize>(window->screen(), smallScreen, 40); }));
    const QRect screen(0, 0, smallScreen.width(), smallScreen.height() - 40);
    // A row whose dialog would fit unheld shows nothing.
    for (const DialogMeasures::Row &row : measures.rows()) {
        const QSize unheld = row.asked + row.frame.size() - row.opened.size();
        EXPECT_TRUE(unheld.width() > screen.width() || unheld.height() > screen.height())
            << row.command.toStdString() << ": " << row.dialog.toStdString() << " would fit at "
            << text(row.asked).toStdString();
    }
}

// With the long dialogs their docks must open.
INSTANTIATE_TEST_SUITE_P(
    Machines, WindowFitsScreenDocks,
    testing::Values(DockMachine{"Window Fits Console",
                                {"StoredCoordinatesEditor", "ConsoleMacro", "CutSettingEdit", "CutLibraryMergeWidget",
                                 "OptimizationSettingsDialog2", "DevicesDialog"}},
                    DockMachine{"Window Fits Galvo Head",
                                {"CutSettingEditGalvo", "CutLibraryMergeWidget", "OptimizationSettingsDialog2",
                                 "DevicesDialog"}}),
    dockMachineName);
