// The running instance's marker and the datagram that hands it a file.
#include "NamedMutex.h"
#include "SingleInstance.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HandOffDatagram, IsAbsoluteUtf8Path)
{
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/Schild \u00e4.ztrl2")), QByteArray("LOADFILE:/p/Schild \xc3\xa4.ztrl2"));
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/./a/../b.ztrl")), QByteArray("LOADFILE:/p/b.ztrl"));
    const QByteArray relative = HandOffDatagram(QStringLiteral("job.ztrl"));
    EXPECT_EQ(relative, "LOADFILE:" + QDir::current().filePath(QStringLiteral("job.ztrl")).toUtf8());
}

TEST(RunningInstance, ExistsWhileTheProgramsMutexIsHeld)
{
    QTemporaryDir folder;
    EXPECT_FALSE(RunningInstanceExists(folder.path()));
    {
        NamedMutex held{QStringLiteral("ZentrelMutex"), folder.path()};
        ASSERT_TRUE(held.create());
        EXPECT_TRUE(RunningInstanceExists(folder.path()));
        // Another name is another program.
        NamedMutex other{QStringLiteral("ZentrelMutex2"), folder.path()};
        ASSERT_TRUE(other.create());
    }
    EXPECT_FALSE(RunningInstanceExists(folder.path()));
}
