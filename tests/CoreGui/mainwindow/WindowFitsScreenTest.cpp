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

// The dialogs a survey hands over, each with its least size, where it opened and the button
// boxes out of reach; check() holds them against the screen.
class DialogMeasures
{
public:
    DialogSurvey::Visit visitor()
    {
        return [this](const QString &command, QWidget *w) {
            m_rows.append({command, QLatin1String(w->metaObject()->className()), leastSize(w), w->geometry(),
                           unreachableButtons(w)});
        };
    }

    // Prints the table, checks each row against the screen the window is on and returns the
    // dialogs seen.
    QStringList check(const QRect &screen)
    {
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
    QVector<Row> m_rows;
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
    DialogMeasures measures;
    DialogSurvey survey([this] { selectAll(); }, measures.visitor());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList pressed;
    ASSERT_NO_FATAL_FAILURE(surveyDockButtons(survey, dir.filePath(QStringLiteral("fits.czt")), &pressed));
    survey.stop();
    printf("pressed: %s\n", qPrintable(pressed.join(' ')));
    const QStringList seen = measures.check(screen);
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
