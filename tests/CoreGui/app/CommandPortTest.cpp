// The main window's local command socket, and a real first instance taking a second one's file.
#include "DebugLog.h"
#include "MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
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

// Two real program processes: the first runs, the second hands it a file and exits.
TEST(TwoPrograms, SecondHandsFileToFirst)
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

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(ZENTREL_PROGRAM), {QStringLiteral("-d")});
    ASSERT_TRUE(first.waitForStarted(10000));
    QString firstErrors;
    auto waitFirst = [&](const QString &line) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !firstErrors.contains(line) && first.state() == QProcess::Running) {
            first.waitForReadyRead(50);
            firstErrors += QString::fromLocal8Bit(first.readAllStandardError());
        }
        return firstErrors.contains(line);
    };
    ASSERT_TRUE(waitFirst(QStringLiteral("Main window shown"))) << firstErrors.toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(ZENTREL_PROGRAM), {QStringLiteral("/projects/Sign 1.ztrl2")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFirst(QStringLiteral("LOADFILE:/projects/Sign 1.ztrl2"))) << firstErrors.toStdString();

    first.kill();
    first.waitForFinished(5000);
}

} // namespace
