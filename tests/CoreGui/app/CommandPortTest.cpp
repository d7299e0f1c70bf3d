// The main window's local command socket, and a real first instance taking a second one's file.
#include "DebugLog.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "PortSender.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

// The window's command port is `port` while this lives; then the port the test program had (its
// own, which keeps later windows off the user's 19840).
class CommandPortOverride
{
public:
    explicit CommandPortOverride(quint16 port) : m_saved(qgetenv("ZT_COMMAND_PORT"))
    {
        qputenv("ZT_COMMAND_PORT", QByteArray::number(port));
    }
    ~CommandPortOverride()
    {
        if (m_saved.isNull())
            qunsetenv("ZT_COMMAND_PORT");
        else
            qputenv("ZT_COMMAND_PORT", m_saved);
    }
    CommandPortOverride(const CommandPortOverride &) = delete;
    CommandPortOverride &operator=(const CommandPortOverride &) = delete;

private:
    QByteArray m_saved;
};

// The window's status tick reads the port: a PING is logged and answered one port above.
TEST(CommandPort, TheStatusTickAnswersAndLogs)
{
    isolateHome();
    PortSender port;
    ASSERT_TRUE(port.bind());
    const CommandPortOverride own(port.port);
    ASSERT_TRUE(SetDebugLogging(true));
    capturedLines.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureHandler);
    QByteArray reply;
    {
        MainWindow window;
        EXPECT_EQ(window.commandPort(), port.port);
        reply = port.ask("PING");
    }
    qInstallMessageHandler(previous);
    SetDebugLogging(false);
    EXPECT_EQ(reply, QByteArray("OK"));
    EXPECT_TRUE(capturedLines.contains(QStringLiteral("DGRec:PING")));
}

// A window of the suite, without a port of the test's own, starts on the port the test program
// has: the user's program beside the suite keeps 19840, and no second start hands its file to a
// test's window.
TEST(CommandPort, AWindowOfTheSuiteKeepsOffTheUsersPort)
{
    isolateHome();
    bool ok = false;
    const int own = qEnvironmentVariableIntValue("ZT_COMMAND_PORT", &ok);
    ASSERT_TRUE(ok);
    MainWindow window;
    EXPECT_NE(window.commandPort(), 19840);
    EXPECT_EQ(window.commandPort(), own);
}

TEST(CommandPort, PortTakenElsewhereLeavesWindowWorking)
{
    isolateHome();
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const CommandPortOverride own(taken.localPort());
    {
        MainWindow window;
        EXPECT_EQ(window.commandPort(), 0);
    }
}

// What the port had answered once the next message box was up, what it answered while the box
// was up, and the box's title and text.
struct WhileTheBoxIsUp
{
    QString title;
    QString text;
    QByteArray before;
    QByteArray ping;
    QByteArray command;
};

// The box runs its own loop inside the window's: the answers are read and asked from within it,
// and then act closes the box.
void whileNextBox(PortSender &port, const QByteArray &command, WhileTheBoxIsUp &seen,
                  std::function<void(QMessageBox *)> act)
{
    onNextModal<QMessageBox>([&port, command, &seen, act](QMessageBox *box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.before = port.answer(5000);
        seen.ping = port.ask("PING");
        seen.command = port.ask(command);
        act(box);
    });
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A handed-over file is answered before the open asks anything or reports a failure; while that
// box is up the port goes on answering: "!" to a command, "OK" to PING. The answer used to wait
// for the box, and a second start gave up after 2 s although the file was taken.
TEST(CommandPort, AHandOffIsAnsweredBeforeTheOpenAsksOrFails)
{
    isolateHome();
    PortSender port;
    ASSERT_TRUE(port.bind());
    const CommandPortOverride own(port.port);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.ztrl2"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString broken = writeFile(dir, QStringLiteral("broken.ztrl2"), "<?xml version=\"1.0\"?>\n<ZentrelProject");
    const QByteArray project = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                               "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n";
    const QString first = writeFile(dir, QStringLiteral("Front panel.ztrl2"), project);
    const QString second = writeFile(dir, QStringLiteral("Back panel.ztrl2"), project);
    const QString art = writeFile(dir, QStringLiteral("dot.svg"),
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" "
                                  "viewBox=\"0 0 10 10\"><rect x=\"2\" y=\"2\" width=\"5\" height=\"5\"/></svg>");
    {
        MainWindow window;
        ASSERT_EQ(window.commandPort(), port.port);
        const struct
        {
            const char *what;
            QString path;
            QString text; // in the box that reports it
        } failing[] = {
            {"a pipe", fifo, QStringLiteral("is not a file")},
            {"a project that does not read", broken, QStringLiteral("could not be opened")},
        };
        for (const auto &row : failing) {
            SCOPED_TRACE(row.what);
            WhileTheBoxIsUp seen;
            whileNextBox(port, "STATUS", seen, [](QMessageBox *box) { box->accept(); });
            port.send("LOADFILE:" + row.path.toUtf8());
            ASSERT_TRUE(waitFor([&] { return !seen.text.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
            EXPECT_EQ(seen.before, QByteArray("OK")) << "the hand-off was answered before the box came up";
            EXPECT_TRUE(seen.text.contains(row.text)) << seen.text.toStdString();
            EXPECT_EQ(seen.ping, QByteArray("OK"));
            EXPECT_EQ(seen.command, QByteArray("!")) << "answered while the box is up";
        }

        // A modified project: the next file asks whether to save it first.
        EXPECT_EQ(port.ask("LOADFILE:" + first.toUtf8()), QByteArray("OK"));
        ASSERT_TRUE(waitFor([&] { return window.windowTitle().contains(QStringLiteral("Front panel")); }))
                << window.windowTitle().toStdString();
        EXPECT_EQ(port.ask("IMPORT:" + art.toUtf8()), QByteArray("OK"));
        WhileTheBoxIsUp seen;
        whileNextBox(port, "START", seen, [](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("&Discard")) {
                    b->click();
                    return;
                }
            box->reject();
        });
        port.send("LOADFILE:" + second.toUtf8());
        ASSERT_TRUE(waitFor([&] { return !seen.title.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
        EXPECT_EQ(seen.before, QByteArray("OK")) << "the hand-off was answered before the question";
        EXPECT_EQ(seen.title, QStringLiteral("Save Project?"));
        EXPECT_EQ(seen.ping, QByteArray("OK"));
        EXPECT_EQ(seen.command, QByteArray("!"));
        EXPECT_TRUE(waitFor([&] { return window.windowTitle().contains(QStringLiteral("Back panel")); }))
                << window.windowTitle().toStdString();
    }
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
