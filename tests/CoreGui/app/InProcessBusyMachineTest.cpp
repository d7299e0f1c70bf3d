// A GRBL controller on a pseudo-terminal that never answers the connect query "$I", through the
// whole program: while the link waits, the job and motion buttons say why they send nothing, and
// Stop sends the soft reset and nothing after it (the homing queued behind the query once
// followed at once).
#include "AskedQuestions.h"
#include "DevicesDialog.h"
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"
#include "GrblProgramRig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray prefsWithOneHomingGrbl(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": true, "Settings": {"CommPort": "%1"}}]})")
        .arg(port)
        .toUtf8();
}

const QByteArray Square = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                          "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                          "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

// Presses the window's button as the user would where it is shown; a command the layout hides
// (Home has two places, Go to Origin shows only with an origin mode) is run by its slot.
void press(MainWindow &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    if (button && button->isVisible() && button->isEnabled()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    const QByteArray slot = "on_" + QByteArray(name) + "_clicked";
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, slot.constData())) << slot.constData();
}

bool sentHoming(GrblResponder &grbl)
{
    for (const QByteArray &line : grbl.jobLines())
        if (line.startsWith("$H"))
            return true;
    return false;
}

// The program on Square with one GRBL on a pseudo-terminal that leaves "$I" unanswered; run()
// gives the steps the window, with unexpected questions failing the test, and then stops the
// controller.
struct SilentGrbl
{
    explicit SilentGrbl(bool homeOnStartup) : grbl(pty.master, 128)
    {
        EXPECT_TRUE(pty.valid());
        grbl.answersBuildInfo = false;
        grbl.start();
        QByteArray prefsFile = prefsWithOneHomingGrbl(pty.path);
        if (!homeOnStartup)
            prefsFile.replace("\"HomeOnStartup\": true", "\"HomeOnStartup\": false");
        EXPECT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsFile));
        EXPECT_TRUE(box.writeFile(QStringLiteral("Square.ztrl2"), Square));
    }
    void run(const std::function<void(MainWindow &, DialogScript &)> &steps)
    {
        char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                                box.path(QStringLiteral("prefs")), box.path(QStringLiteral("Square.ztrl2"))});
        RunZentrel(box.argc(), argv, [&](MainWindow &window) {
            DialogScript script;
            failOnUnexpectedQuestions(script);
            steps(window, script);
            QCoreApplication::quit();
        });
        grbl.stop();
    }

    ProgramSandbox box;
    PtyPair pty;
    GrblResponder grbl;
};

} // namespace

TEST(InProcessBusyMachine, ButtonsSayWhyWhileBusyAndStopSendsNothingAfterTheReset)
{
    SilentGrbl rig(true);
    GrblResponder &grbl = rig.grbl;
    grbl.resetJob();
    const QString busyText =
        QStringLiteral("The machine is busy and did not take this command: wait until it is done, or press Stop");
    QList<QByteArray> sentWhileBusy, afterStop;
    bool resetSent = false;
    rig.run([&](MainWindow &window, DialogScript &script) {
        ASSERT_TRUE(waitFor([&] {
            auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            // The wait for the query's answer outlasts the test, however slow the machine.
            if (g && g->streamThread)
                g->streamThread->connectAnswerBoundMs = 600000;
            return window.windowTitle().startsWith(QLatin1String("Square")) && g && g->IsBusy()
                   && grbl.buildInfoQueries > 0;
        })) << questionsAsked(script);
        auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_NE(label, nullptr);
        grbl.resetJob();
        const bool homeShown = window.findChild<QPushButton *>(QStringLiteral("pbHome"))->isVisible();
        for (const char *name : {"pbStart", "pbFrame", homeShown ? "pbHome" : "pbHomeAlternate",
                                 "pbGotoUserOrigin"}) {
            SCOPED_TRACE(name);
            label->clear();
            press(window, name);
            EXPECT_EQ(label->text(), busyText);
        }
        QTest::qWait(300); // a line would have arrived by now
        sentWhileBusy = grbl.jobLines();

        press(window, "pbStop");
        resetSent = waitFor([&] { return grbl.realtimeBytes().contains('\x18'); });
        EXPECT_TRUE(waitFor([] { return !CurrentProtocol->IsBusy(); }));
        QTest::qWait(500);
        afterStop = grbl.jobLines();
    });
    EXPECT_TRUE(sentWhileBusy.isEmpty()) << sentWhileBusy.join(' ').constData();
    EXPECT_TRUE(resetSent);
    EXPECT_FALSE(sentHoming(grbl)) << afterStop.join(' ').constData();
}

// The board leaves "$I" unanswered, the status line says so; the user fixes the board and
// reconnects with Devices › OK. Once the controller answers, the message goes from the status
// line (it once stayed there for good), and the title still names the device.
TEST(InProcessBusyMachine, AConnectProblemGoesFromTheStatusLineOnceTheControllerAnswers)
{
    SilentGrbl rig(true);
    GrblResponder &grbl = rig.grbl;
    const QString problem = QStringLiteral("The controller did not answer \"$I\" at connect within 0.5 s");
    QString shownWhileSilent, shownAfterAnswer, title;
    rig.run([&](MainWindow &window, DialogScript &) {
        auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(waitFor([&] {
            auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            if (g && g->streamThread)
                g->streamThread->connectAnswerBoundMs = 500;
            return window.windowTitle().startsWith(QLatin1String("Square")) && label->text().startsWith(problem);
        }, 30000)) << label->text().toStdString();
        shownWhileSilent = label->text();

        grbl.answersBuildInfo = true;
        const int queries = grbl.buildInfoQueries;
        onNextModal<DevicesDialog>([](DevicesDialog *d) {
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pbDevices")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return grbl.buildInfoQueries > queries; }, 30000));
        ASSERT_TRUE(waitFor([&] {
            auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            return g && g->streamThread && g->streamThread->connectProbeStage == 2 && !label->text().startsWith(problem);
        }, 30000)) << label->text().toStdString();
        shownAfterAnswer = label->text();
        title = window.windowTitle();
    });
    EXPECT_TRUE(shownWhileSilent.startsWith(problem)) << shownWhileSilent.toStdString();
    EXPECT_TRUE(shownAfterAnswer.isEmpty()) << shownAfterAnswer.toStdString();
    EXPECT_EQ(title, QStringLiteral("Square - Shop GRBL"));
}

namespace {

// The console's lines that start with the text, each with whether it is shown as an error.
QList<bool> consoleLinesStartingWith(MainWindow &window, const QString &text)
{
    consoleAfterQueuedLines(window);
    QList<bool> found;
    auto *console = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
    auto *edit = console ? console->findChild<QPlainTextEdit *>() : nullptr;
    if (!edit)
        return found;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(text))
            continue;
        // The format of the line's first character.
        QTextCursor first(b);
        first.movePosition(QTextCursor::NextCharacter);
        found << (first.charFormat().foreground().color() == QColor(139, 0, 0));
    }
    return found;
}

} // namespace

// A controller that leaves "$I" unanswered is said once in the console for one connect, red, and
// in the status line: the status line's copy once came into the console a second time, plain.
// The start connects once; picking the port again in the Laser window is one more.
TEST(InProcessBusyMachine, AnUnansweredConnectQueryIsSaidOnceForOnePortPick)
{
    SilentGrbl rig(false);
    GrblResponder &grbl = rig.grbl;
    const PtyPair &pty = rig.pty;
    const QString problem = QStringLiteral("The controller did not answer \"$I\" at connect within 0.5 s");
    QList<bool> afterStart, afterPick;
    QString status;
    rig.run([&](MainWindow &window, DialogScript &) {
        auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_NE(label, nullptr);
        // Once the connect query is given up, with the bound of the connect now running.
        const auto givenUp = [&] {
            return waitFor([&] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                if (g && g->streamThread)
                    g->streamThread->connectAnswerBoundMs = 500;
                return g && g->streamThread && g->streamThread->connectProbeStage == 2
                       && label->text().startsWith(problem);
            }, 30000);
        };
        ASSERT_TRUE(givenUp()) << label->text().toStdString();
        afterStart = consoleLinesStartingWith(window, problem);

        auto *ports = window.findChild<QComboBox *>(QStringLiteral("cbSerialPort"));
        ASSERT_NE(ports, nullptr);
        const int portIndex = ports->findText(pty.path);
        ASSERT_GT(portIndex, 0);
        ports->setCurrentIndex(0);
        ASSERT_TRUE(waitFor([] { return !CurrentProtocol || !CurrentProtocol->IsConnected(); }));
        label->clear();
        const int queries = grbl.buildInfoQueries;
        ports->setCurrentIndex(portIndex);
        ASSERT_TRUE(waitFor([&] { return grbl.buildInfoQueries > queries; }, 30000));
        ASSERT_TRUE(givenUp()) << label->text().toStdString();
        // A second line would be queued right behind the first.
        afterPick = consoleLinesStartingWith(window, problem);
        status = label->text();
    });
    EXPECT_EQ(afterStart, QList<bool>{true}) << "one line, red";
    EXPECT_EQ(afterPick, (QList<bool>{true, true})) << "one more line, red";
    EXPECT_TRUE(status.startsWith(problem)) << status.toStdString();
}
