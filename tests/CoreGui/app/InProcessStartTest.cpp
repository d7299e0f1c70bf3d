// The program's real start-up run inside the test process, the test acting once the window is shown.
#include "DialogScript.h"
#include "MainWindow.h"
#include "ProgramSandbox.h"
#include "Startup.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray SmallProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n";

} // namespace

// A new user: no preferences yet, a project named on the command line. The window comes up
// titled with the project, and the program ends through its own event loop.
TEST(InProcessStart, NewUserSeesTheProjectInTheTitle)
{
    ProgramSandbox box;
    ASSERT_TRUE(box.writeFile(QStringLiteral("First Job.ztrl2"), SmallProject));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                            box.path(QStringLiteral("fresh prefs")), box.path(QStringLiteral("First Job.ztrl2"))});
    bool hookRan = false;
    QString title;
    const int result = RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        hookRan = true;
        waitFor([&] { return window.windowTitle().startsWith(QLatin1String("First Job")); });
        title = window.windowTitle();
        QCoreApplication::quit();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(title.startsWith(QLatin1String("First Job"))) << title.toStdString();
}

// A crash of the previous run is told once, at the next start, with the log's real path.
TEST(InProcessStart, AnEarlierCrashIsToldAtTheNextStart)
{
    ProgramSandbox box;
    const QString prefs = box.path(QStringLiteral("prefs"));
    const QString log = box.path(QStringLiteral("Desktop/Zentrel_Crash_Log.txt"));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/LastCrash.txt"), "1\n" + QFile::encodeName(log)));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs});
    DialogScript script;
    const int result = RunZentrel(box.argc(), argv, [](MainWindow &) { QCoreApplication::quit(); });
    EXPECT_EQ(result, 0);
    int told = 0;
    for (const DialogScript::Question &q : script.questions())
        if (q.title == QLatin1String("Zentrel Stack Trace")) {
            ++told;
            EXPECT_TRUE(q.text.startsWith(QStringLiteral("Zentrel has crashed and a crash log has been written to\n") + log))
                << q.text.toStdString();
        }
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(QFile::exists(prefs + QStringLiteral("/LastCrash.txt")));
}
