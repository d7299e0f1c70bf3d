// The console's command line: echoed, sent with a line end, kept without a machine, refused
// when it holds characters the controller cannot receive.
#include "ConsoleWidget.h"

#include "MainWindow.h"

#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_Dummy.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Messages : ProtocolMsgCallback
{
    QList<QPair<QString, int>> lines;
    void PostMessage(const QString &text, int kind) override { lines.append({text, kind}); }
};

struct RecordingDummy : Protocol_Dummy
{
    // A machine with a console talks text: its lines go to the console.
    bool IsGCodeBased() override { return true; }
    QList<QByteArray> sent;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override
    {
        EXPECT_FALSE(waitForReply);
        sent.append(command);
        return true;
    }
};

} // namespace

TEST(ConsoleWidget, ReturnEchoesAndSendsTheLine)
{
    const struct {
        const char *typed;
        bool protocol;
        QList<QByteArray> sent;
        const char *left; // the entry afterwards
    } rows[] = {
        {"", true, {QByteArray("\n")}, ""},
        {"$H", true, {QByteArray("$H\n")}, ""},
        {"G0 X\xc3\xa9", true, {QByteArray("G0 X\xe9\n")}, ""}, // é is Latin-1
        {"$H", false, {}, "$H"},
    };
    for (const auto &r : rows) {
        Messages messages;
        RecordingDummy dummy;
        Protocol *held = CurrentProtocol;
        CurrentProtocol = r.protocol ? &dummy : nullptr;
        ConsoleWidget console(&messages);
        QLineEdit *entry = console.findChild<QLineEdit *>(QStringLiteral("leCommand"));
        ASSERT_TRUE(entry);
        entry->setText(QString::fromUtf8(r.typed));
        QTest::keyClick(entry, Qt::Key_Return);
        CurrentProtocol = held;
        ASSERT_EQ(messages.lines.size(), 1) << r.typed;
        EXPECT_EQ(messages.lines.first().first, QString::fromUtf8(r.typed));
        EXPECT_EQ(messages.lines.first().second, ProtocolMsgCallback::MsgNormal);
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
    const QString typed = QStringLiteral("G1 X10 \u2013 F300"); // an en dash would become '?'
    console.commandEntry()->setText(typed);
    console.sendCommandLine();
    CurrentProtocol = held;
    EXPECT_TRUE(dummy.sent.isEmpty());
    ASSERT_EQ(messages.lines.size(), 1);
    EXPECT_EQ(messages.lines.first().second, ProtocolMsgCallback::MsgError);
    EXPECT_TRUE(messages.lines.first().first.startsWith(QStringLiteral("Not sent:")));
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
    dock->setEnabled(true);
    RecordingDummy dummy;
    Protocol *held = CurrentProtocol;
    CurrentProtocol = &dummy;
    entry->setText(QStringLiteral("$H"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(dummy.sent, QList<QByteArray>{QByteArray("$H\n")});
    EXPECT_TRUE(entry->text().isEmpty());
    // The echo arrives with the window's next heartbeat, which drains the active machine's lines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->toPlainText().contains(QStringLiteral("$H")); }, 10000));
    CurrentProtocol = held;
}

TEST(ConsoleWidget, KeepsTheLastTenThousandLinesAndFollowsUnlessScrolledUp)
{
    ConsoleWidget console(nullptr);
    console.resize(300, 200);
    console.show();
    QPlainTextEdit *text = console.consoleText();
    QScrollBar *bar = text->verticalScrollBar();
    for (int i = 0; i < ConsoleWidget::MaxLines + 50; ++i)
        console.appendLine(QStringLiteral("line %1").arg(i), i % 7 == 0);
    EXPECT_EQ(text->document()->blockCount(), 10000);
    EXPECT_EQ(text->document()->firstBlock().text(), QStringLiteral("line 50"));
    EXPECT_EQ(text->document()->lastBlock().text(), QStringLiteral("line 10049"));
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "follows new lines";

    // Scrolled up to read: the view stays where the user put it.
    bar->setValue(bar->maximum() / 2);
    const int reading = bar->value();
    console.appendLine(QStringLiteral("while reading"), false);
    EXPECT_EQ(bar->value(), reading);
    EXPECT_LT(bar->value(), bar->maximum());

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    console.appendLine(QStringLiteral("next"), true);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(text->document()->lastBlock().text(), QStringLiteral("next"));
    EXPECT_EQ(text->document()->blockCount(), 10000);
}
