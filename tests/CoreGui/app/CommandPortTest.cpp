// The main window's local command socket, and a real first instance taking a second one's file.
#include "DebugLog.h"
#include "MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

QStringList capturedLines;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLines.append(text);
}

// The main window loads and saves preferences: keep them, and the log, out of the real home.
void isolateHome()
{
    static QTemporaryDir home;
    static const bool done = [] {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
        qputenv("ZT_SETTINGSFOLDER", QFile::encodeName(home.path() + QStringLiteral("/prefs")));
        return true;
    }();
    (void)done;
}

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// The window's status tick reads the port: a PING is logged and answered one port above.
TEST(CommandPort, TheStatusTickAnswersAndLogs)
{
    isolateHome();
    quint16 port = 0;
    QUdpSocket replies;
    for (int attempt = 0; attempt < 50 && !port; ++attempt) {
        const quint16 p = freePort();
        if (p < 65535 && replies.bind(QHostAddress(QHostAddress::LocalHost), quint16(p + 1)))
            port = p;
    }
    ASSERT_NE(port, 0);
    qputenv("ZT_COMMAND_PORT", QByteArray::number(port));
    ASSERT_TRUE(SetDebugLogging(true));
    capturedLines.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureHandler);
    QByteArray reply;
    {
        MainWindow window;
        EXPECT_EQ(window.commandPort(), port);
        QUdpSocket sender;
        sender.writeDatagram(QByteArray("PING"), QHostAddress(QHostAddress::LocalHost), port);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !replies.hasPendingDatagrams())
            QTest::qWait(20);
        if (replies.hasPendingDatagrams())
            reply = replies.receiveDatagram().data();
    }
    qInstallMessageHandler(previous);
    SetDebugLogging(false);
    qunsetenv("ZT_COMMAND_PORT");
    EXPECT_EQ(reply, QByteArray("OK"));
    EXPECT_TRUE(capturedLines.contains(QStringLiteral("DGRec:PING")));
}

TEST(CommandPort, PortTakenElsewhereLeavesWindowWorking)
{
    isolateHome();
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress(QHostAddress::LocalHost), 0));
    qputenv("ZT_COMMAND_PORT", QByteArray::number(taken.localPort()));
    {
        MainWindow window;
        EXPECT_EQ(window.commandPort(), 0);
    }
    qunsetenv("ZT_COMMAND_PORT");
}

// Two real program processes. The first is a new user's first start: it shows the device
// prompt, a modal dialog. The second used to be told "!" for 10 s and then opened the file
// itself: two programs on one machine. The first now keeps the file for when the dialog closes,
// and the second ends at once.
TEST(TwoPrograms, ASecondStartLeavesItsFileWithTheFirstWhileItShowsADialog)
{
    QTemporaryDir home;
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(freePort()));

    auto reader = [](QProcess &process, QString &seen) {
        return [&process, &seen](const QString &line) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 40000 && !seen.contains(line) && process.state() == QProcess::Running) {
                process.waitForReadyRead(50);
                seen += QString::fromLocal8Bit(process.readAllStandardError());
            }
            seen += QString::fromLocal8Bit(process.readAllStandardError());
            return seen.contains(line);
        };
    };
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ZENTREL_PROGRAM), {QStringLiteral("-d")});
    ASSERT_TRUE(first.waitForStarted(10000));
    QString firstErrors;
    auto waitFirst = reader(first, firstErrors);
    ASSERT_TRUE(waitFirst(QStringLiteral("Main window shown"))) << firstErrors.toStdString();

    const QString project = home.filePath(QStringLiteral("Sign 1.ztrl2"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
               "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    file.close();
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ZENTREL_PROGRAM), {QStringLiteral("-x"), QStringLiteral("-d"), project});
    ASSERT_TRUE(second.waitForStarted(10000));
    QString secondErrors;
    auto waitSecond = reader(second, secondErrors);
    EXPECT_TRUE(waitFirst(QStringLiteral("DGRec:LOADFILE:") + project)) << firstErrors.toStdString();
    EXPECT_TRUE(waitFirst(QStringLiteral("Queued until the dialog closes: ") + project)) << firstErrors.toStdString();
    EXPECT_TRUE(waitSecond(QStringLiteral("2nd instance detected"))) << secondErrors.toStdString();
    // waitForFinished answers false for a process that has already ended.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    secondErrors += QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_FALSE(secondErrors.contains(QLatin1String("Main window created"))) << "no second program";
    EXPECT_FALSE(firstErrors.contains(QLatin1String("Window title: Sign 1"))) << "not while the dialog is up";

    second.kill();
    second.waitForFinished(5000);
    first.kill();
    first.waitForFinished(5000);
}

} // namespace
