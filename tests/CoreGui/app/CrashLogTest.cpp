/*
 * Starts a helper program that crashes in a temporary home, then checks what it leaves there: the
 * crash log, the debug log and the marker file behind the message for the next start. CrashRun
 * prepares the home, runs the child to its end and reads the files back. One test blocks the log's
 * path beforehand, so that the message must admit the failure. The last two tests call the
 * formatting functions directly, without a child process.
 */
#include "CrashLog.h"
#include "UndoManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The home directory is deleted with this object, so the files must be read while it lives.
// Members are destroyed in reverse order: the child goes before its directory.
struct CrashRun {
    QTemporaryDir home;
    QProcess child;

    QString path(const QString &rel) const { return home.path() + QLatin1Char('/') + rel; }

    void run(const QString &how)
    {
        // mkpath also succeeds on a folder that exists, so a test may fill Desktop before calling
        // run().
        QDir(home.path()).mkpath(QStringLiteral("Desktop"));
        QDir(home.path()).mkpath(QStringLiteral("prefs"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral(".config")));
        env.insert(QStringLiteral("ZT_SETTINGSFOLDER"), path(QStringLiteral("prefs")));
        // The program's own handlers must see the signal, not the sanitizer's.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                  "handle_abort=0:detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(ZENTREL_CRASH_CHILD), {how});
        // A fatal assertion returns only from run(); the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(child.waitForFinished(60000));
    }

    QByteArray read(const QString &rel) const
    {
        // A file that is missing or can't be opened reads as empty, so the caller has to check for
        // that.
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

class CrashLogTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(CrashLogTest, LogHoldsStackHistoryAndTheDebugLogItsLastLine)
{
    CrashRun run;
    run.run(QLatin1String(GetParam()));
    // A child killed by the signal itself would report CrashExit; the guard has to turn both
    // faults into an ordinary exit with code 1.
    EXPECT_EQ(run.child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.child.exitCode(), 1);

    const QByteArray log = run.read(QStringLiteral("Desktop/Zentrel_Crash_Log.txt"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.startsWith("Crash Log Stack Trace for Zentrel v1.7.00:\n\n ")) << log.constData();
    const int undoAt = log.indexOf("\n\nUndo Stack:\n");
    const int redoAt = log.indexOf("\n\nRedo Stack:\n");
    // indexOf gives -1 for a missing heading, so these two assertions prove that both headings
    // exist and stand in order before mid() uses the positions.
    ASSERT_GT(undoAt, 0);
    ASSERT_GT(redoAt, undoAt);
    // The first step stays on the undo list, the undone one is on the redo list.
    EXPECT_EQ(log.mid(undoAt, redoAt - undoAt), QByteArray("\n\nUndo Stack:\n\nMove Shapes Ümlaut"));
    EXPECT_TRUE(log.mid(redoAt).startsWith("\n\nRedo Stack:\n\nDelete Shapes"));
    // At least one frame between the heading and the history.
    const QByteArray frames = log.mid(0, undoAt);
    EXPECT_GE(frames.count('\n'), 4) << frames.constData();
    // Named frames up to the program's "main", where the trace ends.
    EXPECT_TRUE(frames.contains("RunMainGuarded")) << frames.constData();
    const QList<QByteArray> lines = frames.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.last().isEmpty()) << "each frame ends its line";
    // Text ending in a line break splits into a final empty piece: "a\nb\n" gives "a", "b" and "",
    // so the last frame is the last but one.
    const QByteArray last = lines.at(lines.size() - 2);
    // The two forms of a trace line, without and with a line number; a bare prefix test for "main"
    // would also accept a longer function name.
    EXPECT_TRUE(last == "main" || last.startsWith("main  (")) << frames.constData();

    const QByteArray debug = run.read(QStringLiteral("Documents/ZentrelLog.txt"));
    EXPECT_TRUE(debug.contains("last line before the fault")) << debug.constData();
    EXPECT_TRUE(debug.contains("Crash: ")) << debug.constData();

    const QString marker = run.path(QStringLiteral("prefs/LastCrash.txt"));
    // Taking the message also removes the marker, which is why a second call comes back empty.
    const QString message = TakeEarlierCrashMessage(marker);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Zentrel has crashed and a crash log has been written to\n")
                                   + run.path(QStringLiteral("Desktop/Zentrel_Crash_Log.txt"))))
        << message.toStdString();
    // Shown once.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(TakeEarlierCrashMessage(marker).isEmpty());
}

TEST(CrashLogMessage, ALogThatCannotBeWrittenIsNotClaimed)
{
    const struct {
        const char *what;
        const char *fault;
        bool fullDisk; // else a folder stands where the log would go
    } rows[] = {
        {"open fails", "signal", false},
        {"writes fail", "signal", true},
        {"writes fail after terminate", "terminate", true},
    };
    for (const auto &r : rows) {
        CrashRun run;
        const QString log = run.path(QStringLiteral("Desktop/Zentrel_Crash_Log.txt"));
        QDir(run.home.path()).mkpath(QStringLiteral("Desktop"));
        // Opening /dev/full works but writing to it fails for lack of space, while a folder at the
        // log's path already makes the open fail.
        if (r.fullDisk)
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log));
        else
            QDir().mkpath(log);
        run.run(QLatin1String(r.fault));
        EXPECT_EQ(run.child.exitCode(), 1) << r.what;
        // The marker lies in prefs, away from the blocked path, so the message can still be
        // delivered.
        const QString message = TakeEarlierCrashMessage(run.path(QStringLiteral("prefs/LastCrash.txt")));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Zentrel has crashed, but the crash log could not be written to\n")))
            << r.what << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("has been written"))) << r.what;
    }
}

TEST(CrashTraceLine, NamesLinesAndPlaceholders)
{
    // Only supplies an address that isn't null; the expected texts don't depend on its value.
    int somewhere = 0;
    const struct {
        const char *what;
        const void *address;
        const char *name;
        // Zero stands for an unknown line and leaves out the parenthesis.
        std::size_t line;
        QByteArray expected;
    } rows[] = {
        {"name and line", &somewhere, "childMain(int, char**)", 42, "childMain(int, char**)  (42)\n"},
        {"name without line", &somewhere, "main", 0, "main\n"},
        {"no name", &somewhere, "", 7, "<couldn't map PC to fn name>  (7)\n"},
        {"no address", nullptr, "main", 3, "(No Symbols: PC == 0)"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(CrashTraceLine(r.address, r.name, r.line), r.expected) << r.what;
}

TEST(CrashLogTail, EmptyHistoryKeepsBothHeadingsAndNoSupportSection)
{
    UndoManager empty;
    // An empty support text drops its whole section, heading included; otherwise it follows the
    // redo list and ends with a blank line.
    EXPECT_EQ(CrashLogTail(empty, QString()), QByteArray("\n\nUndo Stack:\n\n\nRedo Stack:\n"));
    EXPECT_EQ(CrashLogTail(empty, QStringLiteral("units: 0")),
              QByteArray("\n\nUndo Stack:\n\n\nRedo Stack:\n\n\nSupport Data:\nunits: 0\n\n"));
}

// Each value becomes the child's first argument, so the whole check runs once per kind of fault.
INSTANTIATE_TEST_SUITE_P(Faults, CrashLogTest, ::testing::Values("signal", "terminate"));

} // namespace
