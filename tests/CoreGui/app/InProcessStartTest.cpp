// The program's real start-up run inside the test process, the test acting once the window is shown.
#include "MainWindow.h"
#include "ProgramSandbox.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Spins the event loop until ready() holds; false after a generous deadline.
template <typename F>
bool waitFor(F ready, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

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
