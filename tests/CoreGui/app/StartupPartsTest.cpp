#include "AnsweringPeer.h"
#include "InstanceHandOff.h"
#include "NamedMutex.h"
#include "SingleInstance.h"
#include "Resources.h"
#include "SplashPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QFile>

#include <tuple>

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>

namespace {

TEST(HandOff, NothingToHandOverWithoutFileOrWithSwitchFirst)
{
    char prog[] = "Zentrel", d[] = "-d", l[] = "-l", p[] = "-p", file[] = "/x.ztrl";
    char *none[] = {prog};
    EXPECT_EQ(HandOffToRunningInstance(1, none), HandOff::NotHandedOver);
    for (char *sw : {d, l, p}) {
        char *args[] = {prog, sw, file};
        EXPECT_EQ(HandOffToRunningInstance(3, args), HandOff::NotHandedOver) << sw;
    }
}

TEST(HandOff, NoRunningInstanceSendsNothing)
{
    QTemporaryDir empty;
    AnsweringPeer peer({QByteArray("OK")});
    ASSERT_TRUE(peer.listening());
    char prog[] = "Zentrel", file[] = "/x.ztrl";
    char *args[] = {prog, file};
    HandOffOptions options;
    options.mutexFolder = empty.path();
    options.port = peer.port();
    EXPECT_EQ(HandOffToRunningInstance(2, args, options), HandOff::NotHandedOver);
    EXPECT_TRUE(peer.received().isEmpty());
}

// A running instance (the mutex held here) whose command port answers as scripted.
class HandOffAnswers : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(held.create()); }
    HandOff handOff(quint16 port, const HandOffOptions &base = HandOffOptions())
    {
        HandOffOptions options = base;
        options.mutexFolder = runtime.path();
        options.port = port;
        // The running instance's record: it holds this port, for any preferences folder.
        if (withRecord)
            WriteInstanceRecord(port, QString(), runtime.path());
        char prog[] = "Zentrel", file[] = "/p/Sign 1.ztrl2";
        char *args[] = {prog, file};
        why.clear();
        clock.start();
        const HandOff result = HandOffToRunningInstance(2, args, options, &why);
        elapsed = clock.elapsed();
        return result;
    }
    QTemporaryDir runtime;
    NamedMutex held{QStringLiteral("ZentrelMutex"), runtime.path()};
    // Another process's record, written by hand.
    void writeRecord(qint64 pid, quint16 port, const QString &prefsDir)
    {
        QFile file(runtime.filePath(QStringLiteral("ZentrelMutex.%1.instance").arg(pid)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"pid\":%1,\"port\":%2,\"prefsDir\":\"%3\"}").arg(pid).arg(port).arg(prefsDir).toUtf8());
    }
    QString why;
    QElapsedTimer clock;
    qint64 elapsed = 0;
    bool withRecord = true;
};

// Short waits (1 s for an answer, 3 s of busy answers) keep the table quick; the real waits
// have a test of their own below. An empty answer is silence.
TEST_F(HandOffAnswers, EachAnswerHasItsOutcome)
{
    const QByteArray sent("LOADFILE:/p/Sign 1.ztrl2");
    const struct
    {
        const char *what;
        QList<QByteArray> script;
        HandOff result;
        int datagrams; // -1: more than one
        const char *told; // part of the line for standard error; empty: none
    } rows[] = {
        {"taken", {"OK"}, HandOff::HandedOver, 1, ""},
        {"busy, then taken", {"!", "!", "OK"}, HandOff::HandedOver, 3, ""},
        {"a path it cannot take", {"?"}, HandOff::NotHandedOver, 1, "(it answered \"?\"); opening it here."},
        {"an answer of another kind", {"OK\n"}, HandOff::NotHandedOver, 1, "(it answered \"OK%0A\")"},
        {"no answer", {""}, HandOff::Failed, 1, "did not answer within 1 s; it may still open"},
        {"busy, then no answer", {"!", ""}, HandOff::Failed, 2, "did not answer within 1 s"},
        {"busy all the time: no second program", {"!"}, HandOff::Failed, -1, "stayed busy for 3 s and did not take"},
    };
    HandOffOptions quick;
    quick.answerMs = 1000;
    quick.busyRetryMs = 3000;
    quick.busyPauseMs = 200;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        AnsweringPeer peer(row.script);
        ASSERT_TRUE(peer.listening());
        EXPECT_EQ(handOff(peer.port(), quick), row.result);
        const QList<QByteArray> received = peer.received();
        if (row.datagrams >= 0)
            EXPECT_EQ(received.size(), row.datagrams);
        else
            EXPECT_GT(received.size(), 1);
        for (const QByteArray &d : received)
            EXPECT_EQ(d, sent) << "every asking sends the same request";
        if (*row.told)
            EXPECT_TRUE(why.contains(QString::fromUtf8(row.told))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        if (*row.told)
            EXPECT_TRUE(why.contains(QStringLiteral("/p/Sign 1.ztrl2"))) << "the line names the file";
    }
}

// The waits a user meets: 2 s for an answer, and up to 10 s of asking a busy instance again.
TEST_F(HandOffAnswers, TheRealWaits)
{
    {
        AnsweringPeer silent({QByteArray()});
        ASSERT_TRUE(silent.listening());
        EXPECT_EQ(handOff(silent.port()), HandOff::Failed);
        EXPECT_GE(elapsed, 2000);
        EXPECT_TRUE(why.contains(QStringLiteral("within 2 s")));
    }
    {
        AnsweringPeer busy({QByteArray("!")});
        ASSERT_TRUE(busy.listening());
        EXPECT_EQ(handOff(busy.port()), HandOff::Failed);
        // Asked every half second until the next asking would pass 10 s.
        EXPECT_GE(elapsed, 9500);
        EXPECT_LT(elapsed, 12000);
        EXPECT_GE(busy.received().size(), 15);
        EXPECT_TRUE(why.contains(QStringLiteral("stayed busy for 10 s")));
    }
}

// With two users, or two preferences folders, one instance runs without the command port: the
// file of a second start went to the other user's window. Only the instance of this start's
// folder that holds the port is asked; a start that cannot hand its file over says why.
TEST_F(HandOffAnswers, OnlyTheInstanceOfThisFolderHoldingThePortIsAsked)
{
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const struct
    {
        const char *what;
        QList<std::tuple<qint64, int, const char *>> records; // pid (0: this process), port (-1: the peer's), folder
        HandOff result;
        bool sent;
        const char *told;
    } rows[] = {
        {"ours holds the port", {{0, -1, "/prefs/mine"}}, HandOff::HandedOver, true, ""},
        {"ours has no port", {{0, 0, "/prefs/mine"}}, HandOff::Failed, false, "has no command port"},
        {"only another folder's", {{1, -1, "/prefs/other"}}, HandOff::NotHandedOver, false, ""},
        {"another folder's holds it, ours has none", {{1, -1, "/prefs/other"}, {0, 0, "/prefs/mine"}}, HandOff::Failed,
         false, "has no command port"},
        {"a record of an ended process is none", {{qint64(ended), -1, "/prefs/mine"}}, HandOff::Failed, false,
         "has not opened its command port within 0.6 s"},
        {"none yet", {}, HandOff::Failed, false, "has not opened its command port within 0.6 s"},
    };
    HandOffOptions quick;
    quick.prefsDir = QStringLiteral("/prefs/mine");
    quick.answerMs = 1000;
    quick.busyRetryMs = 600;
    quick.busyPauseMs = 100;
    withRecord = false;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        for (const QString &name : QDir(runtime.path()).entryList({QStringLiteral("*.instance")}, QDir::Files))
            QFile::remove(runtime.filePath(name));
        AnsweringPeer peer({QByteArray("OK")});
        ASSERT_TRUE(peer.listening());
        for (const auto &r : row.records) {
            const quint16 port = std::get<1>(r) < 0 ? peer.port() : quint16(std::get<1>(r));
            if (std::get<0>(r) == 0)
                ASSERT_TRUE(WriteInstanceRecord(port, QLatin1String(std::get<2>(r)), runtime.path()));
            else
                writeRecord(std::get<0>(r), port, QLatin1String(std::get<2>(r)));
        }
        HandOffOptions options = quick;
        options.port = 0;
        char prog[] = "Zentrel", file[] = "/p/Sign 1.ztrl2";
        char *args[] = {prog, file};
        why.clear();
        options.mutexFolder = runtime.path();
        EXPECT_EQ(HandOffToRunningInstance(2, args, options, &why), row.result);
        EXPECT_EQ(!peer.received().isEmpty(), row.sent);
        if (*row.told)
            EXPECT_TRUE(why.contains(QString::fromUtf8(row.told))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

// A port that the record names but another user's process holds is not talked to.
TEST_F(HandOffAnswers, APortOfAnotherUserIsNotTalkedTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold a port as another user (uid nobody)";
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(2);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            _exit(3);
        const quint16 port = ntohs(a.sin_port);
        if (::write(pipeFds[1], &port, sizeof port) != sizeof port)
            _exit(4);
        // Counts what reaches it until the parent ends it.
        char buffer[64];
        for (;;) {
            if (::recv(fd, buffer, sizeof buffer, 0) > 0)
                _exit(5);
        }
    }
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    quint16 port = 0;
    ASSERT_EQ(::read(pipeFds[0], &port, sizeof port), ssize_t(sizeof port));
    ::close(pipeFds[0]);
    EXPECT_EQ(handOff(port), HandOff::Failed);
    EXPECT_TRUE(why.contains(QStringLiteral("the command port %1 belongs to another user").arg(port))) << why.toStdString();
    QThread::msleep(100);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the other user's process received the file";
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Only the command port's own answer counts: an "OK" from another sender is not one.
TEST_F(HandOffAnswers, AnAnswerFromAnotherSenderIsNotTheAnswer)
{
    AnsweringPeer peer({QByteArray("OK")});
    ASSERT_TRUE(peer.listening());
    peer.answerFromElsewhere();
    HandOffOptions quick;
    quick.answerMs = 1000;
    EXPECT_EQ(handOff(peer.port(), quick), HandOff::Failed);
    EXPECT_EQ(peer.received().size(), 1);
}

TEST_F(HandOffAnswers, NobodyOnTheCommandPortLeavesTheFileHere)
{
    quint16 port = 0;
    {
        AnsweringPeer gone({QByteArray("OK")});
        ASSERT_TRUE(gone.listening());
        port = gone.port();
    }
    EXPECT_EQ(handOff(port), HandOff::NotHandedOver);
    EXPECT_LT(elapsed, 2000) << "a refused port is known at once, not after the answer wait";
    EXPECT_TRUE(why.isEmpty());
}

// Another start holds the answer port: nothing is sent, since the answer could not be heard.
// This start used to open the file itself, a second program on the machine the running one
// holds; it says why and ends.
TEST_F(HandOffAnswers, AnAnswerPortInUseSendsNothing)
{
    AnsweringPeer peer({QByteArray("OK")});
    ASSERT_TRUE(peer.listening());
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), quint16(peer.port() + 1)));
    HandOffOptions options;
    options.busyRetryMs = 1000;
    EXPECT_EQ(handOff(peer.port(), options), HandOff::Failed);
    EXPECT_TRUE(peer.received().isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("answer port %1 is in use").arg(peer.port() + 1)));
}

struct VendorCase
{
    const char *text;
    const char *word;
};

TEST(VendorWord, FirstListedVendorWins)
{
    const VendorCase cases[] = {
        {"", ""},
        {"nobody", ""},
        {"Ystrom", "Ystrom"},
        {"UmbrixLabs HalvickLaser", "HalvickLaser"},
        {"OndrellLaser\nVantrelLaser\n", "VantrelLaser"},
        {"ystrom", ""},
    };
    for (const VendorCase &c : cases)
        EXPECT_EQ(VendorWord(QString::fromLatin1(c.text)), QString::fromLatin1(c.word)) << c.text;
}

TEST(SplashPicture, VendorPictureIsPaintedIntoItsArea)
{
    QImage splash(1640, 924, QImage::Format_RGB32);
    splash.fill(Qt::white);
    splash.setPixel(700, 300, qRgb(255, 0, 0)); // a mark inside the block that moves up
    QImage vendor(100, 50, QImage::Format_RGB32);
    vendor.fill(qRgb(0, 0, 255));
    PaintVendorPicture(splash, vendor);
    EXPECT_EQ(splash.pixel(700, 200), qRgb(255, 0, 0)) << "moved up by 100";
    EXPECT_EQ(splash.pixel(700, 450), qRgb(255, 255, 255)) << "the old place is white";
    EXPECT_EQ(splash.pixel(600, 475), qRgb(0, 0, 0)) << "a rule under a low vendor picture";
    EXPECT_EQ(splash.pixel(720, 570), qRgb(0, 0, 255));
    EXPECT_EQ(splash.pixel(670, 545), qRgb(0, 0, 255)) << "top-left at the centre minus half the size";
    EXPECT_EQ(splash.pixel(669, 545), qRgb(255, 255, 255));

    QImage tall(10, 300, QImage::Format_RGB32);
    tall.fill(qRgb(0, 255, 0));
    QImage plain(1640, 924, QImage::Format_RGB32);
    plain.fill(Qt::white);
    PaintVendorPicture(plain, tall);
    EXPECT_EQ(plain.pixel(600, 475), qRgb(255, 255, 255)) << "no rule under a tall picture";
}

TEST(SplashPicture, MissingVendorPictureGivesPlainSplash)
{
    RegisterResources();
    const QImage plain = BuildSplashPicture(QString());
    EXPECT_EQ(plain.size(), QSize(820, 462));
    EXPECT_EQ(BuildSplashPicture(QStringLiteral("Ystrom")), plain);
}

} // namespace
