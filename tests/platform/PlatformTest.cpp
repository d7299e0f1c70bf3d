/*
 * Exercises the desktop services: the recent-documents list, the timer and sleep holds, the
 * display notification and the command port setting. The list tests write to a temporary folder or
 * to memory, so the user's own list stays as it is. The power functions and the port setting work
 * on state of the whole process, so those tests end by releasing what they took or putting the old
 * value back.
 */
#include "LocalCommandPort.h"
#include "Platform.h"
#include "SystemPower.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <vector>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so callers that look for content fail on it as
// well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RecentDocuments, CreatesListWithEntry)
{
    QTemporaryDir dir;
    // The share folder does not exist yet, so the call has to create it before it can write the
    // list.
    const QString list = dir.filePath(QStringLiteral("share/recently-used.xbel"));
    ASSERT_TRUE(Platform::addToRecentDocuments(QStringLiteral("/tmp/My Project.ztrl2"), list));
    const QByteArray xml = readAll(list);
    EXPECT_TRUE(xml.contains("href=\"file:///tmp/My%20Project.ztrl2\""));
    EXPECT_TRUE(xml.contains("application/x-zentrel-project"));
    EXPECT_TRUE(xml.contains("name=\"Zentrel\""));
}

TEST(RecentDocuments, KeepsOtherEntriesAndReplacesOwnOnce)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("recently-used.xbel"));
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "<bookmark href=\"file:///home/u/other.txt\" added=\"2020-01-01T00:00:00Z\"><info><metadata "
                "owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/></metadata></info></bookmark>\n"
                "</xbel>\n");
    }
    ASSERT_TRUE(Platform::addToRecentDocuments(QStringLiteral("/p/a.ztrl"), list));
    // The same path is added a second time on purpose: the new entry must take the place of the
    // first, which the count of 1 below shows.
    ASSERT_TRUE(Platform::addToRecentDocuments(QStringLiteral("/p/a.ztrl"), list));
    const QByteArray xml = readAll(list);
    EXPECT_TRUE(xml.contains("file:///home/u/other.txt"));
    EXPECT_TRUE(xml.contains("2020-01-01T00:00:00Z"));
    EXPECT_EQ(xml.count("file:///p/a.ztrl"), 1);
}

TEST(RecentDocuments, BrokenListIsLeftAlone)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("recently-used.xbel"));
    // Ends in the middle of an attribute, so no parser can read it to the end. The call must then
    // give up without writing, or the user's other entries would be lost.
    const QByteArray broken = "<xbel version=\"1.0\"><bookmark href=";
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(broken);
    }
    EXPECT_FALSE(Platform::addToRecentDocuments(QStringLiteral("/p/a.ztrl"), list));
    EXPECT_EQ(readAll(list), broken);
}

TEST(RecentDocuments, ListThatWouldCopyForbiddenCharactersIsLeftAlone)
{
    // A list found by the fuzzer: declared UTF-7, it reads, but what the writer copies of it
    // would not read back.
    const QByteArray old(
        "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"
        "<xbel vk=\"ktop-b/w\">\n"
        "8bookmark href=\"fiu/+++++++++++++++++++++++++2+++++++++++++++++++++++++++++++++++++++++++a.txtk>5Z\"/>:ap\x97lica\x03\x01ons><boication name=\"s00:0=0:00Z\"/>\n"
        "</xbel>\n");
    // Filled beforehand, so that finding it empty proves the failed call cleared it and did not
    // merely leave it alone.
    QByteArray out("untouched");
    EXPECT_FALSE(Platform::updateRecentList(old, QStringLiteral("/p/a.ztrl"), &out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(SystemPower, HoldCountIsBalancedAcrossThreads)
{
    LinkTimerFunctions();
    std::vector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread makes 1000 balanced pairs. If the count were changed without protection,
        // updates of the four threads could overwrite each other and leave a total other than 0.
        threads.push_back(QThread::create([]() {
            for (int k = 0; k < 1000; ++k) {
                HoldTimerResolution(true);
                HoldTimerResolution(false);
            }
        }));
        threads.back()->start();
    }
    for (QThread *t : threads) {
        // A QThread must have finished before it is deleted; destroying a running one aborts the
        // program.
        t->wait();
        delete t;
    }
    EXPECT_EQ(TimerResolutionHoldCount(), 0);
    HoldTimerResolution(false);
    EXPECT_EQ(TimerResolutionHoldCount(), 0) << "an unmatched release must not go negative";
    EXPECT_FALSE(TimerPeriodRaised());
    UnlinkTimerFunctions();
    EXPECT_FALSE(TimerFunctionsLinked());
}

TEST(SystemPower, SleepInhibitorIsReleased)
{
    AllowSystemSleep(false);
    AllowSystemSleep(false);
    // One permission ends two earlier inhibitions: unlike the timer holds above, these calls are
    // not counted.
    AllowSystemSleep(true);
    EXPECT_FALSE(SystemSleepInhibited());
}

TEST(SystemPower, DisplayRegistrationKeepsFirst)
{
    QObject a, b;
    RegisterDisplayStateNotification(&a);
    RegisterDisplayStateNotification(&b);
    EXPECT_TRUE(DisplayStateNotificationRegistered());
    // A single call ends the registration, although two objects asked for it.
    UnregisterDisplayStateNotification();
    EXPECT_FALSE(DisplayStateNotificationRegistered());
}

} // namespace

namespace {

TEST(LocalCommandPort, DefaultsTo19840AndTakesOnlyValidOverride)
{
    const QByteArray saved = qgetenv("ZT_COMMAND_PORT");
    qunsetenv("ZT_COMMAND_PORT");
    EXPECT_EQ(LocalCommandPort(), 19840);
    // A port must lie between 1 and 65535, and anything else gives the default. 70000 has to be
    // turned down before it is narrowed: cut to 16 bits it would pass as 4464.
    const std::pair<const char *, quint16> cases[] = {
        {"23456", 23456}, {"0", 19840}, {"70000", 19840}, {"-5", 19840}, {"abc", 19840}, {"", 19840}};
    for (const auto &c : cases) {
        qputenv("ZT_COMMAND_PORT", c.first);
        EXPECT_EQ(LocalCommandPort(), c.second) << c.first;
    }
    // A null value means the variable was not set at all, so it is removed again instead of being
    // left behind empty.
    if (saved.isNull())
        qunsetenv("ZT_COMMAND_PORT");
    else
        qputenv("ZT_COMMAND_PORT", saved);
}

} // namespace
