// The keys of the whole program on a laptop's layout, a GRBL controller on a pseudo-terminal: the
// Laser dock is one of the Cuts tabs there, and its machine buttons took Tab unseen (ten Tabs,
// then Space, and the machine homed).
#include "DockTabs.h"
#include "EditWindow.h"
#include "GrblProgramRig.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shown, and some of it on the window: a dock tabbed behind another stays shown, off the window.
bool seenOnWindow(QWidget *w)
{
    return w && w->isVisible() && !w->visibleRegion().isEmpty();
}

// A dock tab bar of no tabs still shown: the layout is not yet applied.
bool emptyTabBarShown(QMainWindow *window)
{
    for (QTabBar *tabs : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (tabs->isVisible() && tabs->count() == 0)
            return true;
    return false;
}

// A stop by its object name, or by its class and its parent's name for the widgets Qt makes.
QString stopName(QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    const QWidget *p = w->parentWidget();
    QString tabs;
    if (auto *bar = qobject_cast<QTabBar *>(w))
        for (int i = 0; i < bar->count(); ++i)
            tabs += bar->tabText(i) + QLatin1Char('|');
    const QRect g = w->geometry();
    return QLatin1String(w->metaObject()->className()) + QLatin1Char('@') + (p ? p->objectName() : QString())
        + QStringLiteral("[%1,%2 %3x%4 %5]").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(tabs);
}

// What reached the controller since the last reset: its lines, and the real-time bytes other than
// the status polls (a Stop's reset, a hold or a resume).
QList<QByteArray> machineBytes(GrblResponder &grbl)
{
    QList<QByteArray> out = grbl.jobLines();
    for (char c : grbl.realtimeBytes())
        if (c != '?')
            out << QByteArray("real-time 0x") + QByteArray::number(uchar(c), 16);
    return out;
}

} // namespace

// Space after any number of Tabs from the canvas, the whole round long, sends the controller
// nothing: no stop is out of sight, and the buttons the user sees there (the Cuts dock's, the
// handle switches) move no machine. Raised by its tab with the keys, the Laser dock's Home takes
// Tab and Space and homes the machine once ("$H"); when the user then clicks the Cuts tab over
// it, the keys leave Home for the canvas, and Space sends nothing.
TEST(InProcessTabRound, SpaceAfterTabsPressesNoMachineButtonOutOfSight)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithOneGrbl(rig.pty.path)));

    QStringList unseen, stops, opened;
    QList<QByteArray> afterRound, afterHome, afterCovered;
    QWidget *holderAfterCovered = nullptr;
    EditWindow *canvas = nullptr;
    char **argv = rig.box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), rig.prefs});
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitForIdleGrbl());
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
            auto *cuts = window.findChild<QDockWidget *>(QStringLiteral("dwCuts"));
            auto *laser = window.findChild<QDockWidget *>(QStringLiteral("dwLaser"));
            auto *home = window.findChild<QPushButton *>(QStringLiteral("pbHome"));
            ASSERT_TRUE(canvas && cuts && laser && home);
            // Laid anew on a screen lower than the window, the layout is the laptop's.
            window.findChild<QAction *>(QStringLiteral("actionReset_to_Default_Layout"))->trigger();
            // Until the new layout is applied, the tab bar the old one left empty is still shown
            // (off the window, on a loaded machine for a while) and takes Tab: start from the
            // settled window, where a user's keys start.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !emptyTabBarShown(&window); }, 10000))
                << "the dock layout settles";
            ASSERT_TRUE(window.tabifiedDockWidgets(cuts).contains(laser));
            // The case of the fault: Home is shown and enabled as far as Qt knows, and out of sight.
            ASSERT_TRUE(home->isVisible() && home->isEnabled());
            ASSERT_FALSE(seenOnWindow(home));
            const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget(), key, mods);
            };
            const auto fromCanvas = [&] {
                window.activateWindow();
                canvas->setFocus(Qt::MouseFocusReason);
                return QTest::qWaitFor([&] { return QApplication::focusWidget() == canvas; }, 10000);
            };
            ASSERT_TRUE(fromCanvas());
            int round = 0;
            while (round < 300) {
                ++round;
                press(Qt::Key_Tab);
                if (QApplication::focusWidget() == canvas || !QApplication::focusWidget())
                    break;
            }
            ASSERT_EQ(QApplication::focusWidget(), canvas) << "the round comes back to the canvas";
            grbl.resetJob();
            // A window a stop opens is closed and named: the round opens none.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    opened << QLatin1String(modal->metaObject()->className()) + QLatin1Char(' ') + modal->windowTitle();
                    modal->close();
                }
            });
            closer.start(10);
            for (int n = 1; n <= round; ++n) {
                ASSERT_TRUE(fromCanvas());
                for (int k = 0; k < n; ++k)
                    press(Qt::Key_Tab);
                QWidget *holder = QApplication::focusWidget();
                ASSERT_NE(holder, nullptr);
                stops << stopName(holder);
                if (!seenOnWindow(holder))
                    unseen << stopName(holder);
                press(Qt::Key_Space);
                QCoreApplication::processEvents();
            }
            QTest::qWait(300); // a line sent by then would have reached the controller
            closer.stop();
            afterRound = machineBytes(grbl);

            // The Laser tab raised from its tab bar with the arrows, then Tab to Home.
            ASSERT_TRUE(fromCanvas());
            int index = -1;
            QTabBar *tabs = tabsWith(&window, QStringLiteral("Laser"), index);
            ASSERT_NE(tabs, nullptr);
            for (int k = 0; k < 300 && QApplication::focusWidget() != tabs; ++k)
                press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), tabs);
            for (int k = 0; k < tabs->count() && tabs->currentIndex() != index; ++k)
                press(tabs->currentIndex() < index ? Qt::Key_Right : Qt::Key_Left);
            ASSERT_TRUE(QTest::qWaitFor([&] { return seenOnWindow(home); }, 10000)) << "the Laser tab raised";
            for (int k = 0; k < 300 && QApplication::focusWidget() != home; ++k)
                press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), home);
            grbl.resetJob();
            press(Qt::Key_Space);
            QTest::qWaitFor([&] { return grbl.jobLines().contains("$H"); }, 20000);
            ASSERT_TRUE(waitForIdleGrbl());
            afterHome = machineBytes(grbl);

            // The Cuts tab clicked: the Laser dock goes behind it with the keys on Home.
            int cutsIndex = -1;
            ASSERT_EQ(tabsWith(&window, cuts->windowTitle(), cutsIndex), tabs);
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(cutsIndex).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seenOnWindow(home); }, 10000)) << "the Cuts tab raised";
            holderAfterCovered = QApplication::focusWidget();
            grbl.resetJob();
            press(Qt::Key_Space);
            QTest::qWait(300); // a line sent by then would have reached the controller
            afterCovered = machineBytes(grbl);
        }();
        QCoreApplication::quit();
    });
    EXPECT_TRUE(unseen.isEmpty()) << "stops out of sight: " << unseen.join(' ').toStdString();
    EXPECT_TRUE(afterRound.isEmpty()) << afterRound.join('\n').toStdString() << "\nafter Tabs to: "
                                      << stops.join(' ').toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    EXPECT_EQ(afterHome, QList<QByteArray>{"$H"}) << afterHome.join('\n').toStdString();
    EXPECT_EQ(holderAfterCovered, canvas) << "the keys left the covered dock";
    EXPECT_TRUE(afterCovered.isEmpty()) << afterCovered.join('\n').toStdString();
}
