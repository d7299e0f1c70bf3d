/*
 * Checks the debug log from both ends: the text of a formatted line, the on and off switch,
 * logging from several threads, and what the file holds after the logging process dies. The
 * fixture puts captureHandler beneath the log handler, so a test can look at what was passed on,
 * in captured, and at what was written, through logLines(). The usual course is to switch logging
 * on, emit Qt messages, switch it off and read the file back. The two tests about a dying process
 * log from a child and read the file in the parent.
 */
#include "DebugLog.h"
#include "GlobalTables.h"
#include "TestHome.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QMutex capturedMutex;
QStringList captured;

// Stands for Qt's own output: the handler the log handler passes messages on to.
void captureHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // Qt can call a message handler from several threads at once, and QStringList does not guard
    // itself against concurrent appends.
    QMutexLocker lock(&capturedMutex);
    captured << text;
}

class DebugLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestHome::path();
        QFile::remove(DebugLogPath());
        captured.clear();
        // captureHandler must be in place before InstallLogMessageHandler(), so that the log
        // handler finds it as the one to pass messages on to. In the reverse order it would sit on
        // top and messages would not reach the log.
        previous = qInstallMessageHandler(captureHandler);
        InstallLogMessageHandler();
    }
    void TearDown() override
    {
        // Also runs after a failed ASSERT has left a test early, so logging does not stay on into
        // the next test.
        SetDebugLogging(false);
        // The test program's own handler, not Qt's default: it fails a test on thread warnings.
        qInstallMessageHandler(previous);
    }
    QtMessageHandler previous = nullptr;

    static QStringList logLines()
    {
        QFile f(DebugLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the final newline, so "a\nb\n" counts as two
        // lines and the tests can compare exact sizes.
        return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

const QRegularExpression LinePattern(
    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  [DWCFI]: .*$"));

} // namespace

TEST(DebugLogFormat, ShortAndLongLines)
{
    const QMessageLogContext none;
    EXPECT_EQ(FormatLogLine(QtWarningMsg, none, QStringLiteral("port gone"), 9, 5, 3, 7),
              QByteArray("09:05:03.007  W: port gone"));
    const QMessageLogContext located("file.cpp", 42, "void f()", "default");
    EXPECT_EQ(FormatLogLine(QtDebugMsg, located, QStringLiteral("x"), 23, 59, 59, 999),
              QByteArray("23:59:59.999  D: x (void f():42)"));
    struct Row { QtMsgType type; char letter; };
    // The time "00:00:00.000" fills indexes 0 to 11 and two spaces follow, so the letter is at
    // index 14.
    for (const Row &row : {Row{QtDebugMsg, 'D'}, Row{QtWarningMsg, 'W'}, Row{QtCriticalMsg, 'C'},
                           Row{QtFatalMsg, 'F'}, Row{QtInfoMsg, 'I'}})
        EXPECT_EQ(FormatLogLine(row.type, none, QString(), 0, 0, 0, 0).at(14), row.letter);
}

TEST_F(DebugLogTest, OffPassesMessagesOnWithoutWritingThem)
{
    qWarning("while off");
    EXPECT_TRUE(captured.contains(QStringLiteral("while off")));
    EXPECT_FALSE(QFile::exists(DebugLogPath()));
    EXPECT_FALSE(DebugLogging());
}

TEST_F(DebugLogTest, OnWritesHeaderAndLinesAndPassesThemOn)
{
    ProgramDisplayName = QStringLiteral("Zentrel 1.7.00");
    ASSERT_TRUE(SetDebugLogging(true));
    EXPECT_TRUE(DebugLogging());
    qWarning("port %s vanished", "ttyUSB0");
    SetDebugLogging(false);
    // Cleared before the first ASSERT, which could return from the test and leave the name set for
    // later ones.
    ProgramDisplayName.clear();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("  D: \"Zentrel 1.7.00\" \"")));
    EXPECT_TRUE(LinePattern.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("  W: port ttyUSB0 vanished")));
    EXPECT_TRUE(captured.contains(QStringLiteral("port ttyUSB0 vanished")));
}

TEST_F(DebugLogTest, SwitchingOnTwiceAppendsASecondHeader)
{
    ASSERT_TRUE(SetDebugLogging(true));
    ASSERT_TRUE(SetDebugLogging(true));
    qDebug("one line");
    SetDebugLogging(false);
    ASSERT_TRUE(SetDebugLogging(true));
    SetDebugLogging(false);
    // The file should hold header, header, message, header, which puts the message at index 2.
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 4) << "three headers and the line, never truncated";
    EXPECT_TRUE(lines[2].contains(QStringLiteral("one line")));
}

TEST_F(DebugLogTest, UnopenableFileLeavesLoggingOff)
{
    QDir().mkpath(DebugLogPath()); // a folder where the file should be
    EXPECT_FALSE(SetDebugLogging(true));
    EXPECT_FALSE(DebugLogging());
    // SetUp's QFile::remove() does not delete a folder, so one left here would make later tests
    // fail to open the log.
    QDir().rmdir(DebugLogPath());
}

TEST_F(DebugLogTest, LinesFromSeveralThreadsNeverInterleave)
{
    ASSERT_TRUE(SetDebugLogging(true));
    constexpr int Threads = 6, Lines = 400;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([t] {
            // Thread 0 fills its lines with 'a', thread 5 with 'f', so each letter identifies its
            // writer.
            const QString filler(200, QChar('a' + t));
            for (int i = 0; i < Lines; ++i)
                qDebug("thread %d line %d %s", t, i, qPrintable(filler));
        });
    }
    for (auto &w : workers)
        w.join();
    SetDebugLogging(false);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1 + Threads * Lines);
    // One captured letter plus 199 repeats of it accounts for the whole 200-character filler. The
    // optional tail allows for the function and line number that a message context may add.
    const QRegularExpression body(QStringLiteral("D: thread (\\d) line \\d+ ([a-f])\\2{199}( \\(.*:\\d+\\))?$"));
    for (int i = 1; i < lines.size(); ++i) {
        ASSERT_TRUE(LinePattern.match(lines[i]).hasMatch()) << lines[i].toStdString();
        const auto m = body.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        // Number and letter must come from the same thread: 3 goes with 'd', as 'd' - 'a' is 3. A
        // mix of two threads' text fails here even if its shape fits.
        EXPECT_EQ(m.captured(1).toInt(), m.captured(2).at(0).unicode() - 'a');
    }
}

TEST_F(DebugLogTest, SwitchingOffWhileAnotherThreadLogsIsSafe)
{
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        while (!stop)
            qDebug("busy writer line");
    });
    for (int i = 0; i < 200; ++i) {
        SetDebugLogging(true);
        SetDebugLogging(false);
    }
    // The writer loops until it sees this flag, so it must be set before join(), which would
    // otherwise never return.
    stop = true;
    writer.join();
    for (const QString &line : logLines())
        EXPECT_TRUE(LinePattern.match(line).hasMatch()) << line.toStdString();
}

TEST_F(DebugLogTest, FatalIsWrittenFlushedAndEndsTheProcess)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The "threadsafe" style runs this test again in a new process, SetUp included. Installing
    // nullptr there brings back Qt's default handler beneath the log handler, so the fatal text
    // reaches stderr, where EXPECT_DEATH looks for it; captureHandler would only store it.
    EXPECT_DEATH(
        {
            qInstallMessageHandler(nullptr);
            InstallLogMessageHandler();
            SetDebugLogging(true);
            qFatal("controller on fire");
        },
        "controller on fire");
    bool found = false;
    for (const QString &line : logLines())
        found |= line.contains(QStringLiteral("  F: controller on fire"));
    EXPECT_TRUE(found);
}

TEST_F(DebugLogTest, LineOfAKilledProcessIsInTheFile)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // _exit() ends the child at once, without returning into the test runner it was forked
        // from.
        if (!SetDebugLogging(true))
            _exit(1);
        qWarning("last words before the kill");
        const char byte = 'x';
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child exits without
    // sending its byte; otherwise it would block forever.
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so the child gets no chance to flush anything: the line must have
    // left the process before the byte was sent. The child is killed and reaped before got is
    // checked, so a failure leaves no process behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child never logged";
    ASSERT_TRUE(WIFSIGNALED(status));
    bool found = false;
    for (const QString &line : logLines())
        found |= line.contains(QStringLiteral("  W: last words before the kill"));
    EXPECT_TRUE(found);
}
