/*
 * Checks that a named lock counts as taken only while somebody holds it, and that the
 * first-instance flag follows its setter. The tests that take a lock do so in a temporary folder,
 * so a running program's lock cannot disturb them. They ask through the static exists call, which
 * needs no holder object.
 */
#include "InstanceFlag.h"
#include "NamedMutex.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(NamedMutex, ExistsOnlyWhileHeld)
{
    QTemporaryDir dir;
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), dir.path()));
    {
        NamedMutex m(QStringLiteral("ZentrelMutex"), dir.path());
        ASSERT_TRUE(m.create());
        EXPECT_TRUE(m.isHeld());
        EXPECT_TRUE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), dir.path()));
        // A second holder (an instance started with --forcenew) can hold it at the same time.
        NamedMutex second(QStringLiteral("ZentrelMutex"), dir.path());
        EXPECT_TRUE(second.create());
        // The first holder lets go while the second still holds, so the name must go on counting
        // as taken.
        m.close();
        EXPECT_TRUE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), dir.path()));
    }
    // The lock file stays behind; without a holder it means nothing.
    EXPECT_TRUE(QFile::exists(NamedMutex::lockPath(QStringLiteral("ZentrelMutex"), dir.path())));
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), dir.path()));
}

TEST(NamedMutex, KilledHolderInAnotherProcessLeavesItFree)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex m(QStringLiteral("ZentrelMutex"), folder);
        const char ok = m.create() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), folder));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been reaped by now, so the kernel has already closed its files; asking
    // straight after the kill could still find the lock held.
    EXPECT_FALSE(NamedMutex::exists(QStringLiteral("ZentrelMutex"), folder));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(NamedMutex, NamesCannotLeaveTheFolder)
{
    const QString p = NamedMutex::lockPath(QStringLiteral("../../etc/x"), QStringLiteral("/run/user/1"));
    // Each slash of the name turns into an underscore, so the dots no longer climb out of the
    // folder.
    EXPECT_EQ(p, QStringLiteral("/run/user/1/.._.._etc_x.lock"));
}

TEST(InstanceFlag, StartsTrueAndFollowsSetter)
{
    EXPECT_TRUE(IsFirstInstance());
    SetFirstInstance(false);
    EXPECT_FALSE(IsFirstInstance());
    // The flag is shared by the whole process, so its starting value is put back for later tests.
    SetFirstInstance(true);
}

} // namespace
