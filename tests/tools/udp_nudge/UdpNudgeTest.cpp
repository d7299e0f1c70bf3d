// The built UdpNudge program against the real command port, and its start of the program when
// none runs. The running instance is a held mutex in a private runtime folder.
#include "CommandPort.h"
#include "NamedMutex.h"
#include "WaitFor.h"

#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The window side of the port: records what it is asked to open.
class RecordingHost : public CommandPort::Host
{
public:
    bool dialogOpen() override { return false; }
    bool openProject(const QString &path, bool, bool, bool) override
    {
        opened.append(path);
        return true;
    }
    bool importFile(const QString &) override { return false; }
    bool projectModified() override { return false; }
    void clearModified() override {}
    bool writeRestoreCopy() override { return false; }
    bool forceOpenProject(const QString &) override { return false; }
    bool libraryModified() override { return false; }
    bool writeLibraryRestoreCopy() override { return false; }
    bool closeWindows() override { return false; }
    void quit() override {}
    bool deviceActive() override { return false; }
    bool deviceBusy() override { return false; }
    bool startJob() override { return false; }
    QStringList opened;
};

struct Result
{
    int exitCode = 1000;
    QByteArray out;
};

struct Nudge
{
    Nudge()
    {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // pump runs while the nudge does: the port answers only senders whose socket it still finds,
    // so it is read as the window's tick reads it, not after the nudge has ended.
    Result run(const QString &program, const QStringList &arguments, quint16 port = 0,
               const std::function<void()> &pump = std::function<void()>())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(port ? port : 1));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(program, arguments);
        Result r;
        QElapsedTimer clock;
        clock.start();
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(20) && clock.elapsed() < 60000) {
            if (pump)
                pump();
        }
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        return r;
    }

    // A datagram of our own after the nudge has ended: everything the nudge sent is read before it.
    QStringList openedUpToMarker(CommandPort &port, RecordingHost &host)
    {
        QUdpSocket marker;
        marker.writeDatagram(QByteArray("LOADFILE:/marker"), QHostAddress(QHostAddress::LocalHost), port.port());
        EXPECT_TRUE(waitFor([&] {
            port.readPending();
            return host.opened.contains(QStringLiteral("/marker"));
        }));
        QStringList before = host.opened;
        before.removeAll(QStringLiteral("/marker"));
        host.opened.clear();
        return before;
    }

    QTemporaryDir runtime;
    QTemporaryDir work;
};

const QString Program = QStringLiteral(UDPNUDGE_PROGRAM);

} // namespace

TEST(UdpNudge, AnInstanceRunningTakesTheAbsolutePath)
{
    Nudge n;
    NamedMutex held{QStringLiteral("ZentrelMutex"), n.runtime.path()};
    ASSERT_TRUE(held.create());
    RecordingHost host;
    CommandPort port(&host);
    ASSERT_TRUE(port.bind(0));
    port.publishRecord(QString(), n.runtime.path());

    const QString longest = QStringLiteral("/") + QString(4096 - 9 - 1, QLatin1Char('a'));
    const struct {
        const char *what;
        QStringList arguments;
        int exitCode;
        QStringList opened;
        const char *out;
    } rows[] = {
        {"relative, with blanks", {QStringLiteral("my job \u00e4.ztrl")}, 2, {n.work.filePath(QStringLiteral("my job \u00e4.ztrl"))}, ""},
        {"only the first argument", {QStringLiteral("/p/a.ztrl"), QStringLiteral("/p/b.ztrl")}, 2, {QStringLiteral("/p/a.ztrl")}, ""},
        {"no argument", {}, 1, {}, ""},
        {"the receiver's 4096 bytes", {longest}, 2, {longest}, ""},
        {"one byte more is refused, never cut", {longest + QLatin1Char('b')}, 253, {},
         "sendto refused: the datagram of 4097 bytes is longer than the 4096 bytes the program reads\n"},
    };
    for (const auto &r : rows) {
        const Result got = n.run(Program, r.arguments, port.port(), [&] { port.readPending(); });
        EXPECT_EQ(got.exitCode, r.exitCode) << r.what;
        EXPECT_EQ(got.out, QByteArray(r.out)) << r.what;
        EXPECT_EQ(n.openedUpToMarker(port, host), r.opened) << r.what;
    }
}

TEST(UdpNudge, NobodyListeningIsNoFailure)
{
    Nudge n;
    NamedMutex held{QStringLiteral("ZentrelMutex"), n.runtime.path()};
    ASSERT_TRUE(held.create());
    quint16 free = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        free = probe.localPort();
    }
    ASSERT_TRUE(WriteInstanceRecord(free, QString(), n.runtime.path()));
    EXPECT_EQ(n.run(Program, {QStringLiteral("/p/a.ztrl")}, free).exitCode, 2);
    RemoveInstanceRecord(n.runtime.path());
}

// The nudge talks only to a port its user's running program holds: an instance without the port
// (another user's program has it) is not handed the file through that port.
TEST(UdpNudge, AnInstanceWithoutThePortIsNotHandedTheFileThroughIt)
{
    Nudge n;
    NamedMutex held{QStringLiteral("ZentrelMutex"), n.runtime.path()};
    ASSERT_TRUE(held.create());
    RecordingHost host;
    CommandPort elsewhere(&host);
    ASSERT_TRUE(elsewhere.bind(0));
    ASSERT_TRUE(WriteInstanceRecord(0, QString(), n.runtime.path()));
    const Result got = n.run(Program, {QStringLiteral("/p/a.ztrl")}, elsewhere.port(), [&] { elsewhere.readPending(); });
    EXPECT_EQ(got.exitCode, 253);
    EXPECT_EQ(got.out, QByteArray("sendto refused: the running program has no command port (another user or program "
                                  "holds it)\n"));
    EXPECT_TRUE(host.opened.isEmpty());
    RemoveInstanceRecord(n.runtime.path());
}

TEST(UdpNudge, WithoutAnInstanceItStartsTheProgramBesideIt)
{
    Nudge n;
    QTemporaryDir bin;
    const QString copy = bin.filePath(QStringLiteral("UdpNudge"));
    ASSERT_TRUE(QFile::copy(Program, copy));
    const QString recorded = bin.filePath(QStringLiteral("args.txt"));
    {
        QFile script(bin.filePath(QStringLiteral("Zentrel")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                     "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const Result got = n.run(copy, {QStringLiteral("my job.ztrl")});
    EXPECT_EQ(got.exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(recorded); }));
    QFile args(recorded);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "1\n" + n.work.filePath(QStringLiteral("my job.ztrl")).toUtf8() + "\n")
        << "one argument, the absolute path";
}

TEST(UdpNudge, AStartThatFailsIsReported)
{
    if (QFile::exists(QStringLiteral("/opt/Zentrel/Zentrel")))
        GTEST_SKIP() << "an installed program would be started";
    Nudge n;
    QTemporaryDir bin;
    const QString copy = bin.filePath(QStringLiteral("UdpNudge"));
    ASSERT_TRUE(QFile::copy(Program, copy));
    const Result got = n.run(copy, {QStringLiteral("/p/a.ztrl")});
    EXPECT_EQ(got.exitCode, 251);
    EXPECT_EQ(got.out, QByteArray("could not start /opt/Zentrel/Zentrel\n"));
}
