// The jog shortcuts in the whole program: a GRBL device chosen at start-up on a pseudo-terminal
// gets one jog line per key, to the head's position plus the Move dock's step.
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The port goes into the JSON text unescaped, so it must hold no quote or backslash; a
// pseudo-terminal path meets that.
QByteArray prefsWithOneJogShortcutGrbl(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "EnableGrblJCommand": true}}]})")
        .arg(port)
        .toUtf8();
}

// Keeps order and duplicates, so a key that jogs twice yields two entries and fails the comparison
// with a one-line list.
QList<QByteArray> shortcutJogLines(GrblResponder &grbl)
{
    QList<QByteArray> out;
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith("$J="))
            out << line;
    return out;
}

} // namespace

TEST(InProcessJogShortcut, EachShortcutSendsOneAbsoluteJogLine)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    // Away from zero and different on each axis, so a relative move or swapped axes would show: a
    // 10 mm step right must give X30, not X10.
    grbl.setPosition(20.0f, 30.0f);
    grbl.start();
    // The folder handed to --prefsdir; prefs.ini has to be in it before the program starts, since
    // the device is chosen at start-up.
    const QString prefs = box.path(QStringLiteral("prefs"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithOneJogShortcutGrbl(pty.path)));

    struct Row
    {
        const char *action;
        QList<QByteArray> lines;
    };
    QList<Row> rows = {{"actionJog_Laser_Right", {}},
                       {"actionJog_Laser_Left", {}},
                       {"actionJog_Laser_Up", {}},
                       {"actionJog_Laser_Down", {}}};
    QStringList shortcuts;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        // A failed ASSERT returns from the enclosing function; this inner lambda confines that
        // return, so quit() below still runs.
        [&] {
            // CurrentProtocol may still be null or of another type, which the cast turns into
            // null; the checks before streamThread's fields keep the poll from dereferencing a
            // null pointer.
            ASSERT_TRUE(waitFor([] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return g && g->IsConnected() && !g->IsBusy() && g->streamThread
                       && g->streamThread->connectProbeStage == 2
                       && g->streamThread->state == Protocol_GCode_Thread::Ready;
            }));
            for (Row &row : rows) {
                auto *action = window.findChild<QAction *>(QLatin1String(row.action));
                ASSERT_NE(action, nullptr) << row.action;
                shortcuts << action->shortcut().toString();
                // Cleared before the trigger, so the lines read afterwards belong to this key
                // alone.
                grbl.resetJob();
                // Triggers the action directly, without a key press; the key binding is covered by
                // the shortcut texts gathered above.
                action->trigger();
                // A timeout is not checked here: it leaves the row empty, and the final comparison
                // then fails with the action's name.
                waitFor([&] { return !shortcutJogLines(grbl).isEmpty(); });
                QTest::qWait(300); // a second line would have arrived by now
                row.lines = shortcutJogLines(grbl);
            }
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+Alt+]", "Ctrl+Alt+[", "Ctrl+Shift+]", "Ctrl+Shift+["}));
    // The Move dock's step of 10 mm at 100 mm/s (6000 mm/min) from the head at (20, 30), as an
    // absolute jog; the controller reports the same position before every key.
    const QList<QByteArray> expected[] = {{"$J=G21 G90 X30 Y30 F6000"},
                                          {"$J=G21 G90 X10 Y30 F6000"},
                                          {"$J=G21 G90 X20 Y40 F6000"},
                                          {"$J=G21 G90 X20 Y20 F6000"}};
    // Rows and expected lists are paired by index, so both must keep the order right, left, up,
    // down.
    for (int k = 0; k < rows.size(); ++k)
        EXPECT_EQ(rows[k].lines, expected[k]) << rows[k].action;
}
