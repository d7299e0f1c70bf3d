// The console's command line: echoed, sent with a line end, kept without a machine, refused
// when it holds characters the controller cannot receive.
#include "ConsoleWidget.h"

#include "MainWindow.h"

#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_Dummy.h"

#include "ConsoleLineEdit.h"
#include "ConsoleMacro.h"
#include "DeviceProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These tests drive the console widget, its line entry with history, its macro buttons and the
// dock in the main window, and record what reaches the machine. A typed line is echoed through the
// message callback and goes out as a raw command, while a macro goes out as a queued command or as
// a job. The console finds the machine and its settings through the globals CurrentProtocol and
// CurrentDevice, so a test points them at its own objects and puts the old values back. Refusals
// are checked in the message list, and most of them in the status line too.
struct Messages : ProtocolMsgCallback
{
    QList<QPair<QString, int>> lines;
    void PostMessage(const QString &text, int kind) override { lines.append({text, kind}); }
};

// A machine that accepts what it is given and keeps it in separate lists for raw lines, queued
// commands and jobs, so a test can tell which way a text went.
struct RecordingDummy : Protocol_Dummy
{
    bool IsConnected() override { return connected; }
    bool IsBusy() override { return busy; }
    int SendJob(const QByteArray &job, int option, bool asCommands) override
    {
        // Packs both arguments into one number for easy comparison: option 0 sent as commands
        // gives 0 * 10 + 1 = 1.
        jobs.append({job, option * 10 + int(asCommands)});
        return 0;
    }
    bool QueueCommand(const QByteArray &lines) override
    {
        queued.append(lines);
        return true;
    }
    void SetConsoleEcho(bool on) override { echo = on; }
    bool connected = true;
    bool busy = false;
    // Answers both IsGCodeBased and HasConsole, so the two cannot be set apart in these tests.
    bool gcode = true;
    bool echo = false;
    QList<QPair<QByteArray, int>> jobs; // the bytes, option * 10 + asCommands
    QList<QByteArray> queued;
    // A machine with a console talks text: its lines go to the console.
    bool IsGCodeBased() override { return gcode; }
    bool HasConsole() override { return gcode; }
    QList<QByteArray> sent;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override
    {
        // The console must not block on a reply, so a call that asks to wait fails the test right
        // here.
        EXPECT_FALSE(waitForReply);
        sent.append(command);
        return true;
    }
};

} // namespace

TEST(ConsoleWidget, ReturnEchoesAndSendsTheLine)
{
    // An empty entry still sends a bare line end. The accented letter is typed as two UTF-8 bytes
    // and must leave as the single byte e9. Without a machine the line is echoed but stays in the
    // entry, and nothing is said about it.
    const struct {
        const char *typed;
        bool protocol;
        QList<QByteArray> sent;
        const char *left; // the entry afterwards
        bool busy = false;
        const char *said = nullptr; // after the echo, in the console and the status line
    } rows[] = {
        {"", true, {QByteArray("\n")}, ""},
        {"$H", true, {QByteArray("$H\n")}, ""},
        {"G0 X\xc3\xa9", true, {QByteArray("G0 X\xe9\n")}, ""}, // é is Latin-1
        {"$H", false, {}, "$H"},
        // Refused while a job runs: said, and kept to be sent again.
        {"G0 X5", true, {}, "G0 X5", true,
         "The machine is busy and did not take this command: wait until it is done, or press Stop"},
    };
    for (const auto &r : rows) {
        Messages messages;
        RecordingDummy dummy;
        Protocol *held = CurrentProtocol;
        // The null row stands for no machine at all, which is a different case from a busy one.
        CurrentProtocol = r.protocol ? &dummy : nullptr;
        dummy.busy = r.busy;
        ConsoleWidget console(&messages);
        QString status;
        console.showStatus = [&status](const QString &text) { status = text; };
        QLineEdit *entry = console.findChild<QLineEdit *>(QStringLiteral("leCommand"));
        ASSERT_TRUE(entry);
        entry->setText(QString::fromUtf8(r.typed));
        QTest::keyClick(entry, Qt::Key_Return);
        // Put back before the results are checked, because a failing ASSERT below leaves the test
        // while the dummy dies with this pass of the loop.
        CurrentProtocol = held;
        // The echo always comes first; a refusal adds a second line after it.
        ASSERT_EQ(messages.lines.size(), r.said ? 2 : 1) << r.typed;
        EXPECT_EQ(messages.lines.first().first, QString::fromUtf8(r.typed));
        EXPECT_EQ(messages.lines.first().second, ProtocolMsgCallback::MsgNormal);
        // A row without a refusal must leave the status line untouched, hence the empty text.
        EXPECT_EQ(status, QString::fromUtf8(r.said ? r.said : "")) << r.typed;
        if (r.said)
            EXPECT_EQ(messages.lines.last().first, QString::fromUtf8(r.said));
        EXPECT_EQ(dummy.sent, r.sent) << r.typed;
        EXPECT_EQ(entry->text(), QString::fromUtf8(r.left)) << r.typed;
    }
}

TEST(ConsoleWidget, ALineLatin1CannotHoldIsRefused)
{
    Messages messages;
    RecordingDummy dummy;
    Protocol *held = CurrentProtocol;
    CurrentProtocol = &dummy;
    ConsoleWidget console(&messages);
    // Being outside ASCII is not the reason for the refusal: an accented e fits in Latin-1, this
    // dash does not.
    const QString typed = QStringLiteral("G1 X10 \u2013 F300"); // an en dash would become '?'
    console.commandEntry()->setText(typed);
    console.sendCommandLine();
    CurrentProtocol = held;
    EXPECT_TRUE(dummy.sent.isEmpty());
    // Just the error and no echo, unlike a line refused because the machine is busy.
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(messages.lines.first().second, ProtocolMsgCallback::MsgError);
    EXPECT_TRUE(messages.lines.first().first.startsWith(QStringLiteral("Not sent:")));
    // The text stays in the entry so the user can correct it.
    EXPECT_EQ(console.commandEntry()->text(), typed);
}

TEST(ConsoleDock, ALineTypedInTheWindowsConsoleReachesTheMachineAndIsEchoed)
{
    MainWindow window;
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
    ASSERT_TRUE(dock);
    auto *entry = dock->findChild<QLineEdit *>(QStringLiteral("leCommand"));
    auto *text = dock->findChild<QPlainTextEdit *>(QStringLiteral("teConsole"));
    ASSERT_TRUE(entry && text);
    // Without a device the dock is off; a device with a console turns it on.
    EXPECT_FALSE(dock->isEnabled());
    // Switched on by hand, since no device is set here and a disabled entry would ignore the key
    // press.
    dock->setEnabled(true);
    RecordingDummy dummy;
    Protocol *held = CurrentProtocol;
    CurrentProtocol = &dummy;
    entry->setText(QStringLiteral("$H"));
    QTest::keyClick(entry, Qt::Key_Return);
    // The line is sent during the key press itself; only the echo has to be waited for.
    EXPECT_EQ(dummy.sent, QList<QByteArray>{QByteArray("$H\n")});
    EXPECT_TRUE(entry->text().isEmpty());
    // The echo arrives with the window's next heartbeat, which drains the active machine's lines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->toPlainText().contains(QStringLiteral("$H")); }, 10000));
    // The dummy has to stay the active machine through the wait above, because the echo is drained
    // from it.
    CurrentProtocol = held;
}

TEST(ConsoleWidget, KeepsTheLastTwoThousandLinesAndFollowsUnlessScrolledUp)
{
    ConsoleWidget console(nullptr);
    // A small, visible widget gives the text a real scroll range; without one the checks on the
    // bar would mean nothing.
    console.resize(300, 200);
    console.show();
    QPlainTextEdit *text = console.consoleText();
    QScrollBar *bar = text->verticalScrollBar();
    for (int i = 0; i < ConsoleWidget::MaxLines + 50; ++i)
        console.appendLine(QStringLiteral("line %1").arg(i), i % 7 == 0);
    EXPECT_EQ(text->document()->blockCount(), 2000);
    EXPECT_EQ(text->document()->firstBlock().text(), QStringLiteral("line 50"));
    EXPECT_EQ(text->document()->lastBlock().text(), QStringLiteral("line 2049"));
    // Guards the next check, which would hold trivially if everything fitted and the maximum were
    // 0.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "follows new lines";

    // Scrolled up to read: the view stays where the user put it.
    bar->setValue(bar->maximum() / 2);
    const int reading = bar->value();
    // The document is already full, so this line also pushes out the oldest one, and the bar must
    // still not move.
    console.appendLine(QStringLiteral("while reading"), false);
    EXPECT_EQ(bar->value(), reading);
    EXPECT_LT(bar->value(), bar->maximum());

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    console.appendLine(QStringLiteral("next"), true);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(text->document()->lastBlock().text(), QStringLiteral("next"));
    EXPECT_EQ(text->document()->blockCount(), 2000);
}

namespace {

// The current device and machine for one test, put back afterwards.
struct ConsoleMachine
{
    // The old pointers are saved before the body replaces them, and the dummy and the device are
    // already built by then as they are members.
    ConsoleMachine() : heldProtocol(CurrentProtocol), heldDevice(CurrentDevice)
    {
        CurrentProtocol = &dummy;
        CurrentDevice = &device;
    }
    // The body runs before the members are destroyed, so the globals never point at a dead dummy
    // or device. Declare this object ahead of the console in a test, so that the console goes
    // first.
    ~ConsoleMachine()
    {
        CurrentProtocol = heldProtocol;
        CurrentDevice = heldDevice;
    }
    QString stored(const char *key) const
    {
        // Starts empty, so a key that was never stored reads as an empty text.
        QString v;
        device.GetString(key, v);
        return v;
    }

    RecordingDummy dummy;
    DeviceProfile device;
    Protocol *heldProtocol;
    DeviceProfile *heldDevice;
};

// Answers the macro dialog that the next right-click opens.
void answerMacroDialog(const QString &label, const QString &contents, bool accept, QString *shownLabel = nullptr,
                       QString *shownContents = nullptr)
{
    // The dialog blocks its caller, so the answer is scheduled first and runs from the dialog's
    // own event loop. Call this before the right-click. The texts are captured by value because
    // this function has returned by then; what the two pointers refer to must live until the
    // dialog closes.
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<ConsoleMacro *>(QApplication::activeModalWidget());
        // Inside the lambda a failing ASSERT leaves only the lambda, not the test that scheduled
        // it.
        ASSERT_TRUE(d);
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("leButtonLabel"));
        auto *text = d->findChild<QPlainTextEdit *>(QStringLiteral("teMacro"));
        // What the dialog offered is read before the new texts overwrite it.
        if (shownLabel)
            *shownLabel = edit->text();
        if (shownContents)
            *shownContents = text->toPlainText();
        edit->setText(label);
        text->setPlainText(contents);
        auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // The click closes the dialog, which lets the waiting right-click return.
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

void rightClick(ConsoleWidget &console, QWidget *target)
{
    const QPoint at = target->mapTo(&console, target->rect().center());
    // Used only for its global position, which the forwarded event below takes over.
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->rect().center(), target->mapToGlobal(target->rect().center()));
    // Delivered as the button passes it on: to the console, in its own coordinates.
    QContextMenuEvent forwarded(QContextMenuEvent::Mouse, at, event.globalPos());
    // sendEvent delivers at once, so when this returns the dialog has been opened, answered and
    // closed.
    QApplication::sendEvent(&console, &forwarded);
}

} // namespace

TEST(ConsoleLineEdit, UpAndDownWalkTheNewestThirtyThreeLines)
{
    ConsoleLineEdit entry;
    // Forty lines with room for 33 leave cmd 8 to cmd 40, since 40 - 33 = 7 are dropped.
    for (int i = 1; i <= 40; ++i) {
        entry.setText(QStringLiteral("cmd %1").arg(i));
        QTest::keyClick(&entry, Qt::Key_Return);
    }
    EXPECT_EQ(entry.history().size(), 33);
    QTest::keyClick(&entry, Qt::Key_Up);
    EXPECT_EQ(entry.text(), QStringLiteral("cmd 40")) << "newest first";
    EXPECT_EQ(entry.cursorPosition(), entry.text().size());
    // Far more presses than there are lines: the walk must stop at the oldest and not wrap round
    // to the newest.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&entry, Qt::Key_Up);
    EXPECT_EQ(entry.text(), QStringLiteral("cmd 8")) << "the 33rd newest at most";
    QTest::keyClick(&entry, Qt::Key_Down);
    EXPECT_EQ(entry.text(), QStringLiteral("cmd 9"));

    // Down from the newest empties the line; further Downs change nothing.
    ConsoleLineEdit fresh;
    // The empty line and the second "a" would show any filtering of the history.
    for (const char *line : {"a", "", "a"}) {
        fresh.setText(QLatin1String(line));
        QTest::keyClick(&fresh, Qt::Key_Return);
    }
    EXPECT_EQ(fresh.history(), (QStringList{"a", "", "a"})) << "empty and repeated lines are kept";
    fresh.setText(QStringLiteral("typing"));
    QTest::keyClick(&fresh, Qt::Key_Down);
    EXPECT_EQ(fresh.text(), QStringLiteral("typing")) << "no history line shown: nothing to go down to";
    // The half-typed text is replaced by the newest line, and going down again gives an empty
    // entry, not the typed text.
    QTest::keyClick(&fresh, Qt::Key_Up);
    EXPECT_EQ(fresh.text(), QStringLiteral("a"));
    QTest::keyClick(&fresh, Qt::Key_Down);
    EXPECT_TRUE(fresh.text().isEmpty());
}

TEST(ConsoleMacros, AMacroGoesThroughTheQueueOrAsACommandBlock)
{
    // Contents starting with '$' go to the queue of a G-code machine and are dropped without a
    // word on another kind. Other text becomes a job, where the 1 means option 0 sent as commands.
    // Empty contents send nothing and say nothing.
    const struct
    {
        const char *name;
        const char *contents;
        bool gcode, connected, busy;
        QList<QPair<QByteArray, int>> jobs;
        QList<QByteArray> queued;
        const char *said = nullptr; // a refusal, in the console and the status line
    } cases[] = {
            {"controller command", "$H\n", true, true, false, {}, {QByteArray("$H\n")}},
            {"G-code", "G28\n", true, true, false, {{QByteArray("G28\n"), 1}}, {}},
            {"'$' to a machine of another kind", "$H\n", false, true, false, {}, {}},
            {"not connected", "G28\n", true, false, false, {}, {}, "The machine did not take this command"},
            {"busy", "G28\n", true, true, true, {}, {},
             "The machine is busy and did not take this command: wait until it is done, or press Stop"},
            {"no contents", "", true, true, false, {}, {}},
            {"outside Latin-1", "G0 X1 \u2013\n", true, true, false, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleMachine m;
        m.dummy.gcode = c.gcode;
        m.dummy.connected = c.connected;
        m.dummy.busy = c.busy;
        // Stored under the number of the button clicked below: pbMacro_2 runs Macro2.
        m.device.SetString("Macro2_Content", QString::fromUtf8(c.contents));
        Messages messages;
        ConsoleWidget console(&messages);
        QString status;
        console.showStatus = [&status](const QString &text) { status = text; };
        console.findChild<QPushButton *>(QStringLiteral("pbMacro_2"))->click();
        EXPECT_EQ(m.dummy.jobs, c.jobs);
        EXPECT_EQ(m.dummy.queued, c.queued);
        // Macros must not use the raw way, which is for typed lines.
        EXPECT_TRUE(m.dummy.sent.isEmpty());
        const bool refused = !ConsoleWidget::isSendable(QString::fromUtf8(c.contents));
        // One message is due if the text cannot be sent or a refusal is listed. The row with the
        // dash has no listed text but still gives one message, while its status line stays empty.
        EXPECT_EQ(messages.lines.size(), refused || c.said ? 1 : 0);
        EXPECT_EQ(status, QString::fromUtf8(c.said ? c.said : ""));
        if (c.said && !messages.lines.isEmpty())
            EXPECT_EQ(messages.lines.first().first, QString::fromUtf8(c.said));
    }
    // Without a device nothing is read or sent.
    ConsoleMachine m;
    m.device.SetString("Macro0_Content", QStringLiteral("G28\n"));
    // The machine stays connected and only the device is missing, so this is the one thing that
    // can stop the macro. The destructor of m puts the previous device back.
    CurrentDevice = nullptr;
    ConsoleWidget console(nullptr);
    console.runMacro(QStringLiteral("Macro0"));
    EXPECT_TRUE(m.dummy.jobs.isEmpty());
}

TEST(ConsoleMacros, LabelsComeFromTheDeviceAndARightClickEditsThem)
{
    ConsoleMachine m;
    // Stored before the console is built, so the label is there when the buttons are first named.
    m.device.SetString("Macro1_Label", QStringLiteral("Home"));
    ConsoleWidget console(nullptr);
    console.resize(400, 300);
    console.show();
    // Buttons with no stored label show the macro's own name; only the second one has been
    // labelled.
    EXPECT_EQ(console.macroLabels(), (QStringList{"Macro0", "Home", "Macro2", "Macro3", "Macro4", "Macro5"}));
    auto *button = console.findChild<QPushButton *>(QStringLiteral("pbMacro_1"));
    EXPECT_EQ(button->text(), QStringLiteral("Home"));

    // Edited: the dialog starts from the stored label, contents get their line end.
    QString shownLabel, shownContents;
    // Both results are filled in while the right-click on the next line runs, so they can be read
    // only after it.
    answerMacroDialog(QStringLiteral("Frame"), QStringLiteral("G0 X0 Y0"), true, &shownLabel, &shownContents);
    rightClick(console, button);
    EXPECT_EQ(shownLabel, QStringLiteral("Home"));
    EXPECT_TRUE(shownContents.isEmpty());
    EXPECT_EQ(m.stored("Macro1_Label"), QStringLiteral("Frame"));
    // The text was entered without a line end, and the console adds it when storing.
    EXPECT_EQ(m.stored("Macro1_Content"), QStringLiteral("G0 X0 Y0\n"));
    EXPECT_EQ(button->text(), QStringLiteral("Frame"));

    // An emptied label keeps the old one; emptied contents are stored as a line end.
    answerMacroDialog(QString(), QString(), true);
    rightClick(console, button);
    EXPECT_EQ(m.stored("Macro1_Label"), QStringLiteral("Frame"));
    EXPECT_EQ(m.stored("Macro1_Content"), QStringLiteral("\n"));
    // A lone line end is not the same as empty contents: the button now sends a job, whereas a
    // macro with nothing stored sends none.
    button->click();
    EXPECT_EQ(m.dummy.jobs, (QList<QPair<QByteArray, int>>{{QByteArray("\n"), 1}}));

    // Cancel changes nothing; a new macro starts from its own name.
    answerMacroDialog(QStringLiteral("Other"), QStringLiteral("M5"), false, &shownLabel);
    rightClick(console, console.findChild<QPushButton *>(QStringLiteral("pbMacro_4")));
    EXPECT_EQ(shownLabel, QStringLiteral("Macro4"));
    EXPECT_EQ(m.stored("Macro4_Label"), QString());

    // A right-click beside the buttons opens nothing (an open dialog would fail the next test).
    rightClick(console, console.findChild<QWidget *>(QStringLiteral("cbVerbose")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ConsoleWidget, TheTextMenuCopiesSelectsAndClears)
{
    ConsoleWidget console(nullptr);
    console.appendLine(QStringLiteral("<b>ok</b> & more"), true);
    QPlainTextEdit *text = console.consoleText();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("<b>ok</b> & more")) << "a highlighted line stays text";
    // Finds an entry by its visible text and gives null if there is none. The cast makes both
    // returns the same type, which the lambda needs to deduce its result.
    const auto action = [&](QMenu &menu, const char *name) {
        for (QAction *a : menu.actions())
            if (a->text() == QLatin1String(name))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    auto menu = console.consoleMenu();
    ASSERT_TRUE(action(*menu, "Copy") && action(*menu, "Select All") && action(*menu, "Clear Console"));
    EXPECT_FALSE(action(*menu, "Copy")->isEnabled()) << "nothing selected";
    action(*menu, "Select All")->trigger();
    EXPECT_TRUE(text->textCursor().hasSelection());
    // A second menu, built after the selection was made, is asked here; the first one was checked
    // when nothing was selected.
    EXPECT_TRUE(action(*console.consoleMenu(), "Copy")->isEnabled());
    action(*menu, "Clear Console")->trigger();
    EXPECT_TRUE(text->toPlainText().isEmpty());
}

TEST(ConsoleWidget, ShowAllSwitchesTheMachinesEchoAndTheContainerTurnsAllOff)
{
    ConsoleMachine m;
    ConsoleWidget console(nullptr);
    auto *verbose = console.findChild<QCheckBox *>(QStringLiteral("cbVerbose"));
    // The echo starts off, so it can only be on here because of the box.
    verbose->setChecked(true);
    EXPECT_TRUE(m.dummy.echo);
    verbose->setChecked(false);
    EXPECT_FALSE(m.dummy.echo);
    // The first and the last macro button stand for the row, next to the text, the entry and the
    // box.
    console.setInputEnabled(false);
    for (const char *name : {"teConsole", "leCommand", "cbVerbose", "pbMacro_0", "pbMacro_5"})
        EXPECT_FALSE(console.findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;
}
