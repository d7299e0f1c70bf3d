// Real processes of the program against a running instance played by this test: the test
// holds the single-instance mutex in a private runtime folder and answers on the command port.
#include "AnsweringPeer.h"
#include "AutoLaunchSetting.h"
#include "NamedMutex.h"
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Sandbox
{
public:
    Sandbox()
    {
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("ZT_SETTINGSFOLDER"));
        answerWith({QByteArray("OK")});
    }
    // A new command port that answers so; the program started next asks it.
    void answerWith(const QList<QByteArray> &script)
    {
        peer = std::make_unique<AnsweringPeer>(script);
        taken = 0;
        env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(peer->port()));
        // The record a running instance leaves: it holds this port, for any preferences folder.
        WriteInstanceRecord(peer->port(), QString(), runtimeDir());
    }
    ~Sandbox()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    QString runtimeDir() const { return home.path() + QStringLiteral("/runtime"); }

    void start(const QStringList &args)
    {
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(ZENTREL_PROGRAM), args);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Waits for a diagnostic line on the program's error output; the time it was seen, or -1.
    qint64 waitForLine(const QString &line, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            program.waitForReadyRead(50);
            errors += QString::fromLocal8Bit(program.readAllStandardError());
            if (errors.contains(line))
                return clock.elapsed();
            if (program.state() == QProcess::NotRunning)
                return -1;
        }
        return -1;
    }

    QByteArray takeDatagram(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QList<QByteArray> received = peer ? peer->received() : QList<QByteArray>();
            if (received.size() > taken)
                return received.at(taken++);
            QTest::qWait(20);
        }
        return QByteArray();
    }
    int pending() { return peer ? peer->received().size() - taken : 0; }

    QTemporaryDir home;
    std::unique_ptr<AnsweringPeer> peer;
    int taken = 0;
    QProcessEnvironment env;
    QProcess program;
    QString errors;
    QElapsedTimer clock;
};

class RunningInstance : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.peer->listening());
        ASSERT_TRUE(held.create());
        box.clock.start();
    }
    Sandbox box;
    NamedMutex held{QStringLiteral("ZentrelMutex"), box.runtimeDir()};
};

TEST_F(RunningInstance, FileIsHandedOverAndSecondInstanceExits)
{
    box.start({QStringLiteral("sub dir/My Job.ztrl2")});
    ASSERT_TRUE(box.program.waitForFinished(30000));
    EXPECT_EQ(box.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(box.program.exitCode(), 0);
    const QByteArray expected = "LOADFILE:" + QDir(box.home.path()).filePath(QStringLiteral("sub dir/My Job.ztrl2")).toUtf8();
    EXPECT_EQ(box.takeDatagram(5000), expected);
    EXPECT_EQ(box.pending(), 0) << "exactly one datagram";
}

// The running instance shows a dialog at first: the file is asked again until it is taken.
TEST_F(RunningInstance, ABusyInstanceIsAskedAgain)
{
    box.answerWith({QByteArray("!"), QByteArray("!"), QByteArray("OK")});
    box.start({QStringLiteral("/abs/job.ztrl")});
    ASSERT_TRUE(box.program.waitForFinished(30000));
    EXPECT_EQ(box.program.exitCode(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(box.takeDatagram(5000), QByteArray("LOADFILE:/abs/job.ztrl")) << k;
    EXPECT_EQ(box.pending(), 0);
}

// "?" (a path the running instance cannot take): this start opens the file itself, and says so.
TEST_F(RunningInstance, AFileTheInstanceDoesNotTakeOpensHere)
{
    box.answerWith({QByteArray("?")});
    box.start({QStringLiteral("-x"), QStringLiteral("-d"), QStringLiteral("/abs/job.ztrl")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
    EXPECT_TRUE(box.errors.contains(QLatin1String("did not take \"/abs/job.ztrl\" (it answered \"?\")")))
            << box.errors.toStdString();
    EXPECT_TRUE(box.errors.contains(QLatin1String("No 2nd instance detected")));
}

// An instance that takes the file but never answers may still open it: this start opens
// nothing, says why and ends non-zero rather than report a hand-off it cannot confirm.
TEST_F(RunningInstance, NoAnswerEndsNonZeroAndSaysWhy)
{
    box.answerWith({QByteArray()});
    box.start({QStringLiteral("-x"), QStringLiteral("-d"), QStringLiteral("/abs/job.ztrl")});
    ASSERT_TRUE(box.program.waitForFinished(30000));
    EXPECT_EQ(box.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(box.program.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(box.program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QLatin1String("did not answer within 2 s; it may still open \"/abs/job.ztrl\"")))
            << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("Main window created")));
    EXPECT_EQ(box.takeDatagram(5000), QByteArray("LOADFILE:/abs/job.ztrl"));
}

TEST_F(RunningInstance, LastArgumentIsTheFileHandedOver)
{
    box.start({QStringLiteral("-x"), QStringLiteral("/abs/first.ztrl"), QStringLiteral("/abs/last.ztrl")});
    ASSERT_TRUE(box.program.waitForFinished(30000));
    EXPECT_EQ(box.program.exitCode(), 0);
    EXPECT_EQ(box.takeDatagram(5000), QByteArray("LOADFILE:/abs/last.ztrl"));
}

TEST_F(RunningInstance, DebugFirstStartsSecondInstanceWithSplashMinimum)
{
    box.start({QStringLiteral("-d"), QStringLiteral("/abs/job.ztrl")});
    const qint64 beforeSplash = box.waitForLine(QStringLiteral("File associations set"), 30000);
    ASSERT_GE(beforeSplash, 0) << box.errors.toStdString();
    const qint64 shown = box.waitForLine(QStringLiteral("Main window shown"), 30000);
    ASSERT_GE(shown, 0) << box.errors.toStdString();
    EXPECT_GE(shown - beforeSplash, 1200) << "the splash stays up at least 1.25 s";
    EXPECT_TRUE(box.errors.contains(QLatin1String("No 2nd instance detected")));
    EXPECT_TRUE(box.takeDatagram(200).isEmpty());
    EXPECT_EQ(box.program.state(), QProcess::Running);
}

TEST_F(RunningInstance, ForceNewStartsSecondInstance)
{
    box.start({QStringLiteral("--forcenew"), QStringLiteral("-d"), QStringLiteral("/abs/job.ztrl")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
    EXPECT_TRUE(box.takeDatagram(200).isEmpty());
}

TEST_F(RunningInstance, NoArgumentStartsSecondInstance)
{
    box.start({});
    // Said once it has found the port taken and goes on beside the copy that holds it.
    ASSERT_GE(box.waitForLine(QStringLiteral("command port 127.0.0.1:"), 30000), 0) << box.errors.toStdString();
    EXPECT_EQ(box.program.state(), QProcess::Running);
    EXPECT_TRUE(box.takeDatagram(200).isEmpty());
}

TEST_F(RunningInstance, NobodyListeningMeansNoHandOff)
{
    // The mutex is held but nothing takes commands: the file must not be dropped.
    box.peer.reset();
    box.start({QStringLiteral("/abs/job.ztrl"), QStringLiteral("-d")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
    EXPECT_TRUE(box.errors.contains(QLatin1String("sendto failed with error:")));
    EXPECT_TRUE(box.errors.contains(QLatin1String("No 2nd instance detected")));
}

// The auto-launch setting of the start's preferences folder decides whether a file given to a
// second start goes to the running copy or opens in a copy of its own.
TEST_F(RunningInstance, AutoLaunchSettingDecidesTheHandOff)
{
    const struct
    {
        const char *what;
        bool on;
        bool handedOver;
    } rows[] = {
        {"on", true, true},
        {"off", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        box.answerWith({QByteArray("OK")});
        box.errors.clear();
        const QString prefs = box.home.filePath(QStringLiteral("prefs-%1").arg(QLatin1String(row.what)));
        ASSERT_TRUE(QDir().mkpath(prefs));
        ASSERT_TRUE(AutoLaunchSetting::store(prefs, row.on));
        box.start({QStringLiteral("--prefsdir"), prefs, QStringLiteral("-x"), QStringLiteral("-d"),
                   QStringLiteral("/abs/job.ztrl")});
        if (row.handedOver) {
            ASSERT_TRUE(box.program.waitForFinished(30000));
            EXPECT_EQ(box.program.exitCode(), 0);
            EXPECT_EQ(box.takeDatagram(5000), QByteArray("LOADFILE:/abs/job.ztrl"));
        } else {
            ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
            EXPECT_TRUE(box.errors.contains(QLatin1String("No 2nd instance detected")));
            EXPECT_TRUE(box.takeDatagram(200).isEmpty());
            box.program.kill();
            box.program.waitForFinished(5000);
        }
    }
}

TEST(NoRunningInstance, FileArgumentStartsFirstInstance)
{
    Sandbox box;
    box.clock.start();
    box.start({QStringLiteral("/abs/job.ztrl"), QStringLiteral("-d")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
    EXPECT_TRUE(box.errors.contains(QLatin1String("Mutex created")));
    EXPECT_TRUE(box.takeDatagram(200).isEmpty());
    EXPECT_TRUE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), box.runtimeDir()));
    // Nothing of the program lands outside its sandbox home.
    EXPECT_TRUE(QFile::exists(box.home.path() + QStringLiteral("/.local/share/applications/zentrel.desktop")));
}

// A port of the loopback address that nobody holds just now.
quint16 freeLoopbackPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

// The user starts the program a second time, without a file, while the first copy runs on the
// same preferences folder: the second copy cannot bind the command port, and says that this
// user's own copy holds it, not "another user or program".
TEST(TwoCopies, ASecondStartWithoutAFileSaysTheUsersOwnCopyHoldsThePort)
{
    Sandbox box;
    box.peer.reset(); // the first copy is a real one
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    box.env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(port));
    // The record the sandbox left for its peer goes with it: only the first copy's counts.
    for (const QString &name : QDir(box.runtimeDir()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(box.runtimeDir() + QLatin1Char('/') + name);
    // Both copies on one preferences folder, named where a start without arguments reads it.
    const QString prefs = box.home.filePath(QStringLiteral("shared prefs"));
    ASSERT_TRUE(QDir().mkpath(prefs));
    box.env.insert(QStringLiteral("ZT_SETTINGSFOLDER"), prefs);
    box.clock.start();
    box.start({QStringLiteral("-d")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 60000), 0) << box.errors.toStdString();
    EXPECT_FALSE(box.errors.contains(QLatin1String("is held by"))) << box.errors.toStdString();

    QProcess second;
    second.setProcessEnvironment(box.env);
    second.setWorkingDirectory(box.home.path());
    second.start(QStringLiteral(ZENTREL_PROGRAM), QStringList());
    ASSERT_TRUE(second.waitForStarted(10000));
    const QString said = QStringLiteral("Zentrel is already running for this user (process %1): that copy holds the "
                                        "local command port 127.0.0.1:%2")
                             .arg(box.program.processId())
                             .arg(port);
    QString errors;
    QElapsedTimer waited;
    waited.start();
    while (!errors.contains(said) && second.state() == QProcess::Running && waited.elapsed() < 60000) {
        second.waitForReadyRead(50);
        errors += QString::fromLocal8Bit(second.readAllStandardError());
    }
    second.kill();
    second.waitForFinished(5000);
    errors += QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(errors.contains(said)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("another user or program"))) << errors.toStdString();
}

void writeProfileList(Sandbox &box, const QByteArray &text)
{
    const QString dir = box.home.path() + QStringLiteral("/.config/Zentrel");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/profiles.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(StartupProfiles, ChooserRunsBeforeMainWindowWhenAsked)
{
    Sandbox box;
    box.clock.start();
    writeProfileList(box, R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_1"}, "**ShowAtStart**": true})");
    box.start({QStringLiteral("-d")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Using the core prefs dir"), 30000), 0) << box.errors.toStdString();
    EXPECT_LT(box.waitForLine(QStringLiteral("Main window created"), 3000), 0) << "the chooser waits for a choice";
    EXPECT_EQ(box.program.state(), QProcess::Running);
}

TEST(StartupProfiles, BrokenListSkipsChooser)
{
    Sandbox box;
    box.clock.start();
    const QByteArray broken = R"({"ABCDEFGH": {"name": "Laser"}, "**ShowAtStart**": tru)";
    writeProfileList(box, broken);
    box.start({QStringLiteral("-d")});
    ASSERT_GE(box.waitForLine(QStringLiteral("Main window shown"), 30000), 0) << box.errors.toStdString();
    EXPECT_TRUE(box.errors.contains(QLatin1String("Error loading profiles:")));
    QFile f(box.home.path() + QStringLiteral("/.config/Zentrel/profiles.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), broken);
}

} // namespace

// A new user: no preferences yet, a project named on the command line. The window comes up
// titled with the project.
TEST(NewUser, ProjectOnTheCommandLineTitlesTheWindow)
{
    Sandbox box;
    box.clock.start();
    const QString project = box.home.filePath(QStringLiteral("First Job.ztrl2"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
               "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    file.close();
    const QString prefs = box.home.filePath(QStringLiteral("fresh prefs"));
    box.start({QStringLiteral("-d"), QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs, project});
    ASSERT_GE(box.waitForLine(QStringLiteral("Window title: First Job"), 60000), 0)
        << box.errors.toStdString();
    EXPECT_FALSE(box.errors.contains(QLatin1String("Project not found")));
    EXPECT_EQ(box.program.state(), QProcess::Running);
}
