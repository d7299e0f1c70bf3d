// The real program driven as a new user would drive it, for the auto-save road. "work" imports
// ZT_E2E_SVG through File > Import, saves it as ZT_E2E_PROJECT, moves a shape, lets an auto-save
// run and then dies by SIGKILL. "restore" answers the restore question with Yes, reports what
// came back and saves. "forced" does the same work, edits the material library too, and then
// hands its own command port (ZT_COMMAND_PORT) "FORCELOAD:" with ZT_E2E_BROKEN and with
// ZT_E2E_OTHER, and "FORCECLOSE". "forcedrestore" answers both restore questions with Yes and
// reports the project and the library that came back. Each step is printed on standard output.
#include "AutoSave.h"
#include "CutLibrary.h"
#include "CutSetting.h"
#include "DialogScript.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "Startup.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString centreOfFirst()
{
    Shape *s = CurrentDocument ? CurrentDocument->firstShape() : nullptr;
    if (!s)
        return QStringLiteral("none");
    const Point2 c = s->boundingBox().center();
    return QStringLiteral("%1 %2").arg(double(c.x), 0, 'f', 3).arg(double(c.y), 0, 'f', 3);
}

void trigger(MainWindow &window, const char *name)
{
    if (auto *a = window.findChild<QAction *>(QLatin1String(name)))
        a->trigger();
    else
        say(QStringLiteral("NOACTION %1").arg(QLatin1String(name)));
}

QString state()
{
    return QStringLiteral("%1 %2 %3").arg(CurrentDocument ? CurrentDocument->filePath : QStringLiteral("none"),
                                          CurrentDocument && CurrentDocument->modified ? QStringLiteral("modified")
                                                                                     : QStringLiteral("clean"),
                                          centreOfFirst());
}

// A datagram to the program's own command port, as another program would send it; the answer
// comes to the port above it, read by the window's status tick.
QByteArray command(const QByteArray &datagram)
{
    const quint16 port = quint16(qEnvironmentVariableIntValue("ZT_COMMAND_PORT"));
    QUdpSocket replies;
    if (!replies.bind(QHostAddress(QHostAddress::LocalHost), quint16(port + 1)))
        return "unbound";
    QUdpSocket sender;
    sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port);
    QElapsedTimer waited;
    waited.start();
    while (!replies.hasPendingDatagrams() && waited.elapsed() < 30000)
        QTest::qWait(20);
    return replies.hasPendingDatagrams() ? replies.receiveDatagram().data() : QByteArray("none");
}

void makeUnsavedWork(MainWindow &window);

void work(MainWindow &window)
{
    makeUnsavedWork(window);
    // The interval has passed: the next tick of the timer makes the copy.
    AutoSave *saver = window.autoSave();
    saver->setStartSecs(saver->startSecs() - 100000);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(saver->restoreFilePath()) && waited.elapsed() < 60000)
        QTest::qWait(100);
    saver->waitForWrite();
    say(QStringLiteral("AUTOSAVED %1").arg(QFile::exists(saver->restoreFilePath()) ? 1 : 0));
    std::raise(SIGKILL);
}

void forced(MainWindow &window)
{
    makeUnsavedWork(window);
    CutSetting setting;
    LoadedCutLibrary().addEntry(QStringLiteral("Birch"), 3.0f, QStringLiteral("Kept"), QString(), setting, false);
    LoadedCutLibrary().modified = true;
    const QByteArray broken = qgetenv("ZT_E2E_BROKEN");
    say(QStringLiteral("REPLY1 %1").arg(QString::fromUtf8(command("FORCELOAD:" + broken))));
    say(QStringLiteral("STATE1 %1").arg(state()));
    say(QStringLiteral("UNDO1 %1").arg(GlobalUndoManager.canUndo() ? 1 : 0));
    const QByteArray other = qgetenv("ZT_E2E_OTHER");
    say(QStringLiteral("REPLY2 %1").arg(QString::fromUtf8(command("FORCELOAD:" + other))));
    say(QStringLiteral("STATE2 %1").arg(state()));
    // The answer comes first; the program then ends through its normal tear-down.
    say(QStringLiteral("REPLY3 %1").arg(QString::fromUtf8(command("FORCECLOSE"))));
}

void makeUnsavedWork(MainWindow &window)
{
    trigger(window, "actionImport");
    say(QStringLiteral("IMPORTED %1").arg(CurrentDocument ? CurrentDocument->shapeCount() : -1));
    trigger(window, "action_Save");
    say(QStringLiteral("SAVED %1").arg(CurrentDocument && !CurrentDocument->modified ? 1 : 0));
    if (Shape *s = CurrentDocument ? CurrentDocument->firstShape() : nullptr)
        GlobalUndoManager.addUndo(new UndoMoveShapes(s, Point2(7, 3)));
    QCoreApplication::processEvents();
    say(QStringLiteral("MOVED %1").arg(centreOfFirst()));
}

void restore(MainWindow &window)
{
    QElapsedTimer waited;
    waited.start();
    while ((!CurrentDocument || CurrentDocument->isEmpty()) && waited.elapsed() < 30000)
        QTest::qWait(50);
    say(QStringLiteral("RESTORED %1 %2").arg(CurrentDocument ? CurrentDocument->filePath : QString(),
                                             CurrentDocument && CurrentDocument->modified ? QStringLiteral("modified")
                                                                                        : QStringLiteral("clean")));
    say(QStringLiteral("CENTRE %1").arg(centreOfFirst()));
    const CutLibrary &library = LoadedCutLibrary();
    say(QStringLiteral("LIBRARY %1 %2").arg(library.paths().join(QLatin1Char(',')),
                                            library.modified ? QStringLiteral("modified") : QStringLiteral("clean")));
    trigger(window, "action_Save");
    say(QStringLiteral("SAVED %1").arg(CurrentDocument && !CurrentDocument->modified ? 1 : 0));
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    const bool restoring = mode == QLatin1String("restore") || mode == QLatin1String("forcedrestore");
    DialogScript script;
    script.onUnexpected = [](const DialogScript::Question &q) {
        say(QStringLiteral("UNEXPECTED %1: %2").arg(q.kind, q.title));
    };
    if (restoring) {
        script.answerMessage(true);
        if (mode == QLatin1String("forcedrestore"))
            script.answerMessage(true);
    } else {
        script.answerFiles({QString::fromLocal8Bit(qgetenv("ZT_E2E_SVG"))});
        script.answerFiles({QString::fromLocal8Bit(qgetenv("ZT_E2E_PROJECT"))});
    }
    // The mode word is not the program's own argument.
    for (int k = 1; k + 1 < argc; ++k)
        argv[k] = argv[k + 1];
    --argc;
    argv[argc] = nullptr;
    return RunZentrel(argc, argv, [&](MainWindow &window) {
        // After the first show's questions, which come 10 ms after the window.
        QTimer::singleShot(500, &window, [&window, restoring, mode] {
            if (restoring)
                restore(window);
            else if (mode == QLatin1String("forced"))
                forced(window);
            else
                work(window);
        });
    });
}
