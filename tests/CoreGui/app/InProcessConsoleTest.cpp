// The Console dock through the whole program on a GRBL controller on a pseudo-terminal: what the
// user types while a job runs, and which lines are in view when the dock comes to the front.
#include "ClickShown.h"
#include "ConsoleWidget.h"
#include "DockTabs.h"
#include "GrblProgramRig.h"
#include "WheelTurn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray ConsoleSquare = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                          "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                          "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

const QString ConsoleBusyText =
    QStringLiteral("The machine is busy and did not take this command: wait until it is done, or press Stop");

QString statusShown(MainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("messageLabel"))->text();
}

bool consoleJobEnded(MainWindow &window)
{
    return waitFor([&] { return statusShown(window).startsWith(QLatin1String("Stream completed")); }, 60000)
           && waitForIdleGrbl();
}

// Clicks the tab of the window's tabbed docks with this title, as the user brings a dock forward.
void clickDockTab(MainWindow &window, const QString &title)
{
    int index = -1;
    QTabBar *tabs = tabsWith(&window, title, index);
    ASSERT_NE(tabs, nullptr) << title.toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// The line shown at the foot of the console's view once the window has laid it out.
QString lineAtTheFoot(QPlainTextEdit *text)
{
    QTest::qWait(0);
    QCoreApplication::processEvents();
    const QTextCursor at = text->cursorForPosition(QPoint(4, text->viewport()->height() - 4));
    return at.block().text();
}

QString lastConsoleLine(QPlainTextEdit *text)
{
    return text->document()->lastBlock().text();
}

} // namespace

// "G0 X5" and Return while a job runs was echoed and never sent, the entry emptied: the line
// looked sent. Now the status line and the console say it in the job buttons' words, the entry
// keeps it, and Return once the job is done sends it. A macro clicked meanwhile is refused the
// same way (it was dropped without a word).
TEST(InProcessConsole, ALineOrMacroGivenDuringAJobIsRefusedAndTheLineKept)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithOneDevice(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), rig.pty.path,
                                             QStringLiteral(R"(, "Macro0_Label": "Air", "Macro0_Content": "G0 Y7\n")")),
                          QStringLiteral("Square.ztrl2"), ConsoleSquare));
    QString lineStatus, macroStatus, keptDuringJob, consoleWords, leftAfterSend;
    QList<QByteArray> duringJob, afterSend;
    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
        ASSERT_NE(dock, nullptr);
        dock->show();
        dock->raise();
        auto *entry = dock->findChild<QLineEdit *>(QStringLiteral("leCommand"));
        auto *macro = dock->findChild<QPushButton *>(QStringLiteral("pbMacro_0"));
        ASSERT_TRUE(entry && macro);
        ASSERT_TRUE(waitFor([&] { return entry->isVisible() && entry->isEnabled(); }));
        grbl.resetJob();
        grbl.lineMicros = 200000;
        clickShown(window, "pbStart");
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().size() >= 2; }));
        ASSERT_TRUE(CurrentProtocol->IsBusy());

        entry->setText(QStringLiteral("G0 X5"));
        QTest::keyClick(entry, Qt::Key_Return);
        lineStatus = statusShown(window);
        keptDuringJob = entry->text();
        window.findChild<QLabel *>(QStringLiteral("messageLabel"))->clear();
        QTest::mouseClick(macro, Qt::LeftButton);
        macroStatus = statusShown(window);
        consoleWords = consoleAfterQueuedLines(window);
        grbl.lineMicros = 30;
        ASSERT_TRUE(consoleJobEnded(window));
        duringJob = grbl.jobLines();

        grbl.resetJob();
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return grbl.jobLines().contains("G0 X5"); }));
        afterSend = grbl.jobLines();
        leftAfterSend = entry->text();
    });
    grbl.stop();
    EXPECT_EQ(lineStatus, ConsoleBusyText);
    EXPECT_EQ(keptDuringJob, QStringLiteral("G0 X5"));
    EXPECT_EQ(macroStatus, ConsoleBusyText);
    // The echo, then why it went nothing further; the same words for the macro.
    EXPECT_TRUE(consoleWords.contains(QStringLiteral("G0 X5\n") + ConsoleBusyText + QLatin1Char('\n') + ConsoleBusyText))
        << consoleWords.toStdString();
    EXPECT_FALSE(duringJob.contains("G0 X5"));
    EXPECT_FALSE(duringJob.contains("G0 Y7"));
    EXPECT_EQ(afterSend, QList<QByteArray>{"G0 X5"});
    EXPECT_TRUE(leftAfterSend.isEmpty());
}

// The Console a tab beside Cuts / Layers: a job run with Cuts in front, then the Console brought
// forward, showed the old "$$" listing, the job's lines thirty wheel notches below. A console
// left at its foot follows the lines that come while it is behind, as a terminal does; one the
// user scrolled up stays on the lines being read.
TEST(InProcessConsole, TheNewestLinesAreInViewWhenTheConsoleIsBroughtForward)
{
    const struct
    {
        const char *name;
        bool lookedAtFirst; // the Console was in front before the job, at its foot
        int notchesUp;      // then the user turned the wheel up by this much
    } rows[] = {
        {"never in front since the start", false, 0},
        {"in front at its foot, then Cuts", true, 0},
        {"scrolled up to read, then Cuts", true, 5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        // A listing that fills the console many times over.
        QList<QByteArray> settings;
        for (int i = 0; i < 80; ++i)
            settings << "$" + QByteArray::number(100 + i) + "=" + QByteArray::number(i) + ".000";
        settings << "$32=1";
        grbl.setSettings(settings);
        ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), ConsoleSquare));
        QString atFootAfter, last, readBefore, readAfter;
        runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
            auto *console = window.findChild<ConsoleWidget *>();
            ASSERT_NE(console, nullptr);
            QPlainTextEdit *text = console->consoleText();
            if (row.lookedAtFirst) {
                // The user asks for the listing in the console.
                clickDockTab(window, QStringLiteral("Console"));
                ASSERT_TRUE(waitFor([&] { return !text->visibleRegion().isEmpty(); }));
                QLineEdit *entry = console->commandEntry();
                entry->setText(QStringLiteral("$$"));
                QTest::keyClick(entry, Qt::Key_Return);
                // The listing's last line and its "ok" (the connect's "ok" came before).
                ASSERT_TRUE(waitFor([&] { return text->toPlainText().endsWith(QLatin1String("$32=1\nok")); }));
                ASSERT_TRUE(waitForIdleGrbl());
                ASSERT_EQ(lineAtTheFoot(text), lastConsoleLine(text));
                if (row.notchesUp > 0) {
                    turnWheel(text->viewport(), row.notchesUp);
                    readBefore = lineAtTheFoot(text);
                    ASSERT_NE(readBefore, lastConsoleLine(text));
                }
            }
            clickDockTab(window, QStringLiteral("Cuts / Layers"));
            // A dock behind a tab is moved out of sight, not hidden.
            ASSERT_TRUE(waitFor([&] { return text->visibleRegion().isEmpty(); }));
            // The first job reads the listing when the user has not.
            clickShown(window, "pbStart");
            ASSERT_TRUE(consoleJobEnded(window));
            ASSERT_TRUE(waitFor([&] { return lastConsoleLine(text).startsWith(QLatin1String("Stream completed")); }));
            clickDockTab(window, QStringLiteral("Console"));
            ASSERT_TRUE(waitFor([&] { return !text->visibleRegion().isEmpty(); }));
            last = lastConsoleLine(text);
            // Laid out once shown: the view settles on the next turns of the event loop.
            const QString expected = row.notchesUp > 0 ? readBefore : last;
            waitFor([&] { return lineAtTheFoot(text) == expected; }, 5000);
            atFootAfter = lineAtTheFoot(text);
            readAfter = atFootAfter;
        });
        if (row.notchesUp > 0) {
            EXPECT_EQ(readAfter.toStdString(), readBefore.toStdString()) << "the lines being read stay";
        } else {
            EXPECT_TRUE(last.startsWith(QLatin1String("Stream completed"))) << last.toStdString();
            EXPECT_EQ(atFootAfter.toStdString(), last.toStdString());
        }
    }
}
