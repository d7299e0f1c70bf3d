// The running instance's marker and the datagram that hands it a file.
#include "NamedMutex.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(HandOffDatagram, IsAbsoluteUtf8Path)
{
    // The path travels as UTF-8 whatever the locale: the one character U+00E4 becomes the two
    // bytes C3 A4. The space is sent as it is, without quotes or escapes.
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/Schild \u00e4.ztrl2")), QByteArray("LOADFILE:/p/Schild \xc3\xa4.ztrl2"));
    // Dot parts are resolved before sending: "/p/./a/../b.ztrl" loses "./" and then "a/..", which
    // leaves "/p/b.ztrl".
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/./a/../b.ztrl")), QByteArray("LOADFILE:/p/b.ztrl"));
    const QByteArray relative = HandOffDatagram(QStringLiteral("job.ztrl"));
    // A relative path is completed with the sender's current folder, since the receiving process
    // may be running in another one.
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
    // Both holders went out of scope with the block, so their destructors have released the locks
    // without a call to close.
    EXPECT_FALSE(RunningInstanceExists(folder.path()));
}

namespace {

// The assertion returns from this helper only; a caller goes on after a failed open, with the
// failure recorded.
void writeRecordFile(const QString &folder, const QString &name, const QByteArray &text)
{
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// The record second starts read: written and removed by its process, read only while that
// process runs and only when it is what its name says.
TEST(InstanceRecords, LiveOnesAreReadAndEndedOnesTidiedAway)
{
    QTemporaryDir folder;
    EXPECT_TRUE(LiveInstanceRecords(folder.path()).isEmpty());
    ASSERT_TRUE(WriteInstanceRecord(19840, QStringLiteral("/prefs/a"), folder.path()));
    // The process id is part of the file name, so several instances can keep their records in one
    // folder without overwriting each other.
    const QString own = folder.filePath(QStringLiteral("ZentrelMutex.%1.instance").arg(::getpid()));
    // The record tells where the instance listens and keeps its settings, so neither the group nor
    // others may read it.
    EXPECT_EQ(QFile(own).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    // Reaping matters here: until it is waited for, an ended child still occupies its process id
    // and could pass for a running one.
    waitpid(ended, nullptr, 0);
    const QString endedName = QStringLiteral("ZentrelMutex.%1.instance").arg(ended);
    // Well formed and matching its name, so the ended process is the one reason to leave this
    // record out.
    writeRecordFile(folder.path(), endedName, QStringLiteral("{\"pid\":%1,\"port\":5}").arg(ended).toUtf8());
    // Records that are not what their names say, or not records at all.
    writeRecordFile(folder.path(), QStringLiteral("ZentrelMutex.1.instance"), "{\"pid\":2,\"port\":6}");
    // Here the part between the dots is no number, although the content is a proper record.
    writeRecordFile(folder.path(), QStringLiteral("ZentrelMutex.1x.instance"), "{\"pid\":1,\"port\":7}");
    // Name and content agree on process 2, but 70000 does not fit a port, whose highest value is
    // 65535.
    writeRecordFile(folder.path(), QStringLiteral("ZentrelMutex.2.instance"), "{\"pid\":2,\"port\":70000}");
    writeRecordFile(folder.path(), QStringLiteral("ZentrelMutex.3.instance"), "not json");

    const QVector<InstanceRecord> live = LiveInstanceRecords(folder.path());
    // Of the six files only the test's own record passes every check.
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.at(0).pid, qint64(::getpid()));
    EXPECT_EQ(live.at(0).port, 19840);
    EXPECT_EQ(live.at(0).prefsDir, QStringLiteral("/prefs/a"));
    EXPECT_FALSE(QFile::exists(folder.filePath(endedName))) << "an ended process's record is tidied away";

    // Rewritten, not added: one record a process.
    ASSERT_TRUE(WriteInstanceRecord(0, QStringLiteral("/prefs/a"), folder.path()));
    ASSERT_EQ(LiveInstanceRecords(folder.path()).size(), 1);
    // Port 0 is a valid record: it stands for an instance that runs without a command port.
    EXPECT_EQ(LiveInstanceRecords(folder.path()).at(0).port, 0);
    RemoveInstanceRecord(folder.path());
    EXPECT_FALSE(QFile::exists(own));
}

TEST(InstanceRecords, TheTargetOfASecondStart)
{
    const struct
    {
        const char *what;
        const char *recordFolder; // nullptr: no record
        quint16 port;
        const char *startFolder;
        // Folders are compared by meaning, not by text: "/prefs/a/" and "/prefs/./a" both come
        // down to "/prefs/a". An empty folder on either side matches any other.
        HandOffTarget::Kind kind;
    } cases[] = {
        {"none yet", nullptr, 0, "/prefs/a", HandOffTarget::NotYet},
        {"same folder, with port", "/prefs/a", 19840, "/prefs/a", HandOffTarget::Port},
        {"same folder, written otherwise", "/prefs/a/", 19840, "/prefs/./a", HandOffTarget::Port},
        {"same folder, no port", "/prefs/a", 0, "/prefs/a", HandOffTarget::NoPort},
        {"another folder", "/prefs/b", 19840, "/prefs/a", HandOffTarget::OtherFolder},
        {"a start of any folder", "/prefs/b", 19840, "", HandOffTarget::Port},
        {"a record of any folder", "", 19840, "/prefs/a", HandOffTarget::Port},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new folder, so no record of an earlier row can be found.
        QTemporaryDir folder;
        if (c.recordFolder)
            ASSERT_TRUE(WriteInstanceRecord(c.port, QLatin1String(c.recordFolder), folder.path()));
        const HandOffTarget target = FindHandOffTarget(QLatin1String(c.startFolder), folder.path());
        EXPECT_EQ(target.kind, c.kind);
        // The port is filled in only for the kind Port. In the row "another folder" the record
        // holds 19840, yet the target must report 0, so that nobody sends to an instance that was
        // not meant.
        EXPECT_EQ(target.port, c.kind == HandOffTarget::Port ? c.port : 0);
        RemoveInstanceRecord(folder.path());
    }
}
