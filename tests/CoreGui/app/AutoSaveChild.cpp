// The real program driven as a new user would drive it, for the auto-save road. "work" imports
// ZT_E2E_SVG through File > Import, saves it as ZT_E2E_PROJECT, moves a shape, lets an auto-save
// run and then dies by SIGKILL. "restore" answers the restore question with Yes, reports what
// came back and saves. Each step is printed on standard output.
#include "AutoSave.h"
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
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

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

void work(MainWindow &window)
{
    trigger(window, "actionImport");
    say(QStringLiteral("IMPORTED %1").arg(CurrentDocument ? CurrentDocument->shapeCount() : -1));
    trigger(window, "action_Save");
    say(QStringLiteral("SAVED %1").arg(CurrentDocument && !CurrentDocument->modified ? 1 : 0));
    if (Shape *s = CurrentDocument ? CurrentDocument->firstShape() : nullptr)
        GlobalUndoManager.addUndo(new UndoMoveShapes(s, Point2(7, 3)));
    QCoreApplication::processEvents();
    say(QStringLiteral("MOVED %1").arg(centreOfFirst()));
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
    trigger(window, "action_Save");
    say(QStringLiteral("SAVED %1").arg(CurrentDocument && !CurrentDocument->modified ? 1 : 0));
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    const bool restoring = argc > 1 && std::strcmp(argv[1], "restore") == 0;
    DialogScript script;
    script.onUnexpected = [](const DialogScript::Question &q) {
        say(QStringLiteral("UNEXPECTED %1: %2").arg(q.kind, q.title));
    };
    if (restoring) {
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
        QTimer::singleShot(500, &window, [&window, restoring] {
            if (restoring)
                restore(window);
            else
                work(window);
        });
    });
}
