// What the status line, the console and the selection boxes show as the user works: a long
// message never widens the window nor the place stored for the next start, the pointer read-out
// follows the units button, the console shows its newest line when it comes back, and the size
// boxes let go of a shape that is gone.
#include "DeviceWindowFixture.h"

#include "CanvasDrag.h"
#include "FakeJobProtocol.h"
#include "ProtocolDescriptor.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "StatusLabel.h"
#include "UndoImportShape.h"

#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>

#include <functional>
#include <thread>

namespace {

const ProtocolDescriptor statusLineMachineType(QStringLiteral("Status Line Machine"), QString(), 3, 4,
                                               []() -> Protocol * { return new FakeJobProtocol; });

class StatusLineWindowSteps : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        if (GlobalPrefs)
            GlobalPrefs->setUnits(0);
        SetDisplayUnits(0); // the display units are the program's
        DeviceWindowTest::TearDown();
        QCoreApplication::removePostedEvents(nullptr);
    }
    FakeJobProtocol *connectMachine(bool console)
    {
        auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Status Line Machine"),
                                                              QStringLiteral("Status Line"));
        if (machine)
            machine->console = console;
        return machine;
    }
    // A report from the protocol's own thread, as a controller's answer comes.
    void report(const QString &text, int kind)
    {
        MainWindow *target = window.get();
        std::thread reporter([target, text, kind] { target->onProtocolMessage(text, kind); });
        reporter.join();
    }
    // The pointer comes to rest at the canvas's centre by way of a second place: a move to where
    // it already rests (left there by an earlier case) comes to nothing.
    static void restPointerOn(QWidget *canvas)
    {
        QTest::mouseMove(canvas, canvas->rect().center() - QPoint(10, 10));
        QTest::mouseMove(canvas, canvas->rect().center());
    }
    QRect room() const { return window->screen()->availableGeometry(); }
    // What the frame adds to the client area.
    QSize margins() const { return window->frameGeometry().size() - window->geometry().size(); }
    QSize storedSize() const { return QSize(int(GlobalPrefs->windowSizeX), int(GlobalPrefs->windowSizeY)); }
};

// The controller's connect problem, longer than any screen is wide.
QString longConnectProblem()
{
    return QStringLiteral("The controller did not answer \"$I\" at connect within 5 s: check the device type and the "
                          "baud rate. The connect steps and homing after it were left out. ")
        .repeated(3)
        .trimmed();
}

} // namespace

// The window grew past its 1600 px screen by the width of a connect message, kept it through Reset
// to Default Layout and stored it for the next start. The message now ends in "…" within the room
// the bar gives it, the whole text in its tooltip, and a window left wider than its screen is
// stored at the screen's size.
TEST_F(StatusLineWindowSteps, ALongMessageNeverWidensTheWindowNorThePlaceItKeeps)
{
    ASSERT_NE(connectMachine(false), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int before = window->width();
    auto *label = qobject_cast<ElidingStatusLabel *>(child<QLabel>("messageLabel"));
    ASSERT_NE(label, nullptr);
    const QString problem = longConnectProblem();
    ASSERT_GT(label->fontMetrics().horizontalAdvance(problem), 2 * room().width());
    report(problem, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == problem; }, 10000));
    window->statusBar()->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), before) << "the message does not widen the window";
    EXPECT_LE(label->width(), window->width());
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
    EXPECT_TRUE(problem.startsWith(label->shownText().chopped(1)));
    child<QAction>("actionReset_to_Default_Layout")->trigger();
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), before) << "Reset to Default Layout with the message up";

    // A window left wider and taller than its screen stores the screen's size at close.
    window->resize(room().width() + 21, room().height() + 10);
    ASSERT_GT(window->frameGeometry().width(), room().width());
    ASSERT_TRUE(window->close());
    const QSize fitted = room().size() - margins();
    EXPECT_EQ(storedSize(), fitted);
    EXPECT_GE(GlobalPrefs->windowPosX, float(room().left()));
    EXPECT_LE(GlobalPrefs->windowPosX + GlobalPrefs->windowSizeX + float(margins().width()),
              float(room().right() + 1));
}

// mm → in → mm with the units button and the pointer resting on the canvas: the pointer's
// read-out in the status line speaks each unit at once, not the inches of the round trip.
TEST_F(StatusLineWindowSteps, ThePointerReadoutFollowsTheUnitsButton)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<QWidget>("ewEdit");
    auto *readout = child<QLabel>("cursorLabel");
    auto *units = child<QPushButton>("unitsButton");
    restPointerOn(canvas);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readout->text().contains(QLatin1String(" mm")); }, 30000));
    const struct
    {
        int units;
        const char *unit;
    } steps[] = {{4, " in"}, {0, " mm"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.unit);
        QTest::mouseClick(units, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return GlobalPrefs->units() == step.units; }, 30000));
        EXPECT_TRUE(readout->text().contains(QLatin1String(step.unit))) << readout->text().toStdString();
        EXPECT_EQ(readout->text().contains(QLatin1String(" in")), step.units == 4) << readout->text().toStdString();
    }
}

// The selection's box in the status line speaks the unit in force too: it stayed in the unit
// it was measured in, "x: 1.969, y: 12.756 in  Min (50.0x, 300.0y) to ...". The rectangle from
// (50, 300) to (150, 350) mm is 1.969, 11.811 to 5.906, 13.780 in (times 0.03937008).
TEST_F(StatusLineWindowSteps, TheSelectionBoxFollowsTheUnitsButton)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *rect = new RectShape(100.0f, 50.0f);
    rect->translate(Point2(100.0f, 325.0f));
    rect->cutSetting = layerCutSetting(1, false);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    child<QAction>("actionSelect_All")->trigger();
    auto *canvas = child<QWidget>("ewEdit");
    auto *readout = child<QLabel>("cursorLabel");
    auto *units = child<QPushButton>("unitsButton");
    restPointerOn(canvas);
    const QString mm = QStringLiteral("Min (50.0x, 300.0y) to Max (150.0x, 350.0y)  1 objects");
    ASSERT_TRUE(QTest::qWaitFor([&] { return readout->text().contains(mm); }, 30000)) << readout->text().toStdString();
    const struct
    {
        int units;
        QString box;
    } steps[] = {{4, QStringLiteral(" in    Min (1.969x, 11.811y) to Max (5.906x, 13.780y)  1 objects")},
                 {0, QStringLiteral(" mm    ") + mm}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.units);
        QTest::mouseClick(units, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return GlobalPrefs->units() == step.units; }, 30000));
        EXPECT_TRUE(readout->text().endsWith(step.box)) << readout->text().toStdString();
    }
}

// Lines that come while the console is closed are below its view when it is opened again: it
// shows the newest one, as it did before it was closed; a view the user scrolled up stays.
TEST_F(StatusLineWindowSteps, TheConsoleShowsItsNewestLineWhenShownAgain)
{
    ASSERT_NE(connectMachine(true), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *dock = child<QDockWidget>("dwConsole");
    ASSERT_NE(dock, nullptr);
    auto *text = dock->findChild<QPlainTextEdit *>(QStringLiteral("teConsole"));
    ASSERT_NE(text, nullptr);
    QScrollBar *bar = text->verticalScrollBar();
    if (!dock->isVisible())
        dock->toggleViewAction()->trigger();
    dock->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->isVisible(); }, 30000));
    int sent = 0;
    auto lines = [&](int count) {
        for (int k = 0; k < count; ++k)
            report(QStringLiteral("ok %1").arg(++sent), 0);
        const QString last = QStringLiteral("ok %1").arg(sent);
        return QTest::qWaitFor([&] { return text->document()->lastBlock().text() == last; }, 10000);
    };
    const struct
    {
        const char *name;
        bool scrolledUp;
    } rows[] = {{"at the newest line when closed", false}, {"scrolled up when closed", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(lines(200));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 30000));
        if (row.scrolledUp)
            bar->setValue(bar->maximum() / 2);
        const int reading = bar->value();
        dock->toggleViewAction()->trigger();
        ASSERT_FALSE(dock->isVisible());
        ASSERT_TRUE(lines(200));
        dock->toggleViewAction()->trigger();
        ASSERT_TRUE(dock->isVisible());
        if (row.scrolledUp) {
            QCoreApplication::processEvents();
            EXPECT_EQ(bar->value(), reading);
            bar->setValue(bar->maximum()); // back at the end for the next row
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 30000))
                << bar->value() << " of " << bar->maximum();
            const QTextBlock shown = text->cursorForPosition(QPoint(2, text->viewport()->height() - 4)).block();
            EXPECT_EQ(shown.text(), QStringLiteral("ok %1").arg(sent)) << "the newest line is in view";
        }
    }
}

// The size and position boxes let go of a selection that went: deleting it or selecting nothing
// leaves them at 0, not at the numbers of a shape that is no longer there.
TEST_F(StatusLineWindowSteps, TheSizeBoxesLetGoOfAShapeThatWent)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    const QList<QXYControl *> controls = window->findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    QXYControl *position = controls.at(0);
    QXYControl *size = controls.at(1);
    const struct
    {
        const char *name;
        std::function<void()> let;
    } rows[] = {
        {"deleted", [&] { child<QAction>("actionDelete")->trigger(); }},
        {"Escape on the canvas", [&] { QTest::keyClick(canvas, Qt::Key_Escape); }},
        // The canvas corner farthest from the rectangle, which sits about the origin.
        {"clicked away", [&] {
             const QPoint rect = screenPoint(canvas, Point2(0.0f, 0.0f));
             const QRect r = canvas->rect().adjusted(20, 20, -20, -20);
             const QPoint away(rect.x() < r.center().x() ? r.right() : r.left(),
                               rect.y() < r.center().y() ? r.bottom() : r.top());
             QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, away);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto *rect = new RectShape(20, 10);
        GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
        child<QAction>("actionSelect_All")->trigger();
        ASSERT_EQ(window->selection()->count(), 1);
        ASSERT_EQ(size->xEntry()->text(), QStringLiteral("20.000"));
        ASSERT_EQ(size->yEntry()->text(), QStringLiteral("10.000"));
        row.let();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selection()->count(), 0);
        for (QXYControl *c : {position, size}) {
            EXPECT_EQ(c->xEntry()->text(), QStringLiteral("0.000"));
            EXPECT_EQ(c->yEntry()->text(), QStringLiteral("0.000"));
        }
        EXPECT_EQ(controls.at(2)->xEntry()->text(), QStringLiteral("100.000"));
        // An empty design for the next row.
        child<QAction>("actionSelect_All")->trigger();
        child<QAction>("actionDelete")->trigger();
    }
    GlobalUndoManager.clear();
}
