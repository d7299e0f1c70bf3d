// The local command port: the datagram parser on its own, then the port on loopback sockets with
// a recording window, read tick by tick as the window's heartbeat reads it.
#include "CommandPort.h"
#include "Heartbeat.h"
#include "ForeignSender.h"
#include "LocalCommand.h"
#include "SingleInstance.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(LocalCommand, ParsesExactBytes)
{
    struct Row
    {
        QByteArray datagram;
        LocalCommand::Kind kind;
        QString path;
    } rows[] = {
        {"", LocalCommand::Empty, {}},
        {"PING", LocalCommand::Ping, {}},
        {"STATUS", LocalCommand::Status, {}},
        {"START", LocalCommand::Start, {}},
        {"CLOSE", LocalCommand::Close, {}},
        {"FORCECLOSE", LocalCommand::ForceClose, {}},
        {"CLOSE\n", LocalCommand::Unknown, {}},
        {"ping", LocalCommand::Unknown, {}},
        {" PING", LocalCommand::Unknown, {}},
        {"LOADFILE", LocalCommand::Unknown, {}},
        {"load", LocalCommand::Unknown, {}},
        {"LOADFILE:/p/job.ztrl", LocalCommand::LoadFile, QStringLiteral("/p/job.ztrl")},
        {"LOADFILE: /p/a b.svg \n", LocalCommand::LoadFile, QStringLiteral(" /p/a b.svg \n")},
        {"FORCELOAD:/p/job.ztrl2", LocalCommand::ForceLoad, QStringLiteral("/p/job.ztrl2")},
        {"IMPORT:", LocalCommand::Import, QString()},
        {"IMPORT:/p/\xc3\xa9t\xc3\xa9.svg", LocalCommand::Import, QStringLiteral("/p/\u00e9t\u00e9.svg")},
        {"LOADFILE:/p/\xff.ztrl", LocalCommand::Unknown, {}},
        {"LOADFILE:/p/\xe2\x82", LocalCommand::Unknown, {}}, // a character cut short
        {"LOADFILE:/p/\xc0\xaf", LocalCommand::Unknown, {}}, // an over-long '/'
        {QByteArray("IMPORT:/p/a\0b.svg", 17), LocalCommand::Unknown, {}},
        {"LOADFILE:" + QByteArray(4096 - 9, 'a'), LocalCommand::LoadFile, QString(4096 - 9, QLatin1Char('a'))},
        {"LOADFILE:" + QByteArray(4096 - 8, 'a'), LocalCommand::Unknown, {}},
    };
    for (const Row &row : rows) {
        const LocalCommand c = LocalCommand::parse(row.datagram);
        EXPECT_EQ(c.kind, row.kind) << row.datagram.left(40).toStdString();
        EXPECT_EQ(c.path, row.path) << row.datagram.left(40).toStdString();
    }
}

class CommandHost : public CommandPort::Host
{
public:
    bool dialogOpen() override { return dialog; }
    void activateWindow() override { calls << QStringLiteral("activate"); }
    bool openProject(const QString &path, bool remember, bool notes, bool silent) override
    {
        calls << QStringLiteral("open %1 %2%3%4").arg(path).arg(remember).arg(notes).arg(silent);
        return opens;
    }
    bool importFile(const QString &path) override
    {
        // An import is real work for the window; the flood test gives it its time.
        if (importMicros > 0) {
            ::usleep(useconds_t(importMicros));
            return true;
        }
        calls << QStringLiteral("import %1").arg(path);
        return !path.isEmpty();
    }
    bool projectModified() override { return modified; }
    void clearModified() override
    {
        calls << QStringLiteral("clearModified");
        modified = false;
    }
    bool writeRestoreCopy() override
    {
        calls << QStringLiteral("restoreCopy");
        return restoreCopyWritten;
    }
    bool forceOpenProject(const QString &path) override
    {
        calls << QStringLiteral("forceOpen %1").arg(path);
        return opens;
    }
    bool libraryModified() override { return libraryEdited; }
    bool writeLibraryRestoreCopy() override
    {
        calls << QStringLiteral("libraryCopy");
        return libraryCopyWritten;
    }
    bool closeWindows() override
    {
        calls << QStringLiteral("close");
        return closeAccepted;
    }
    void quit() override { calls << QStringLiteral("quit"); }
    bool deviceActive() override { return device; }
    bool deviceBusy() override { return busy; }
    bool startJob() override
    {
        calls << QStringLiteral("start");
        return jobTaken;
    }

    QStringList calls;
    bool dialog = false;
    bool opens = true;
    bool modified = false;
    bool restoreCopyWritten = false;
    bool libraryEdited = false;
    bool libraryCopyWritten = false;
    bool closeAccepted = true;
    bool device = true;
    bool busy = false;
    bool jobTaken = true;
    int importMicros = 0;
};

// A sender on 127.0.0.1 that reads its answers on the port above the command port.
class CommandPortTest : public testing::Test
{
protected:
    void SetUp() override
    {
        port = std::make_unique<CommandPort>(&window);
        // A free pair: the command port and the reply port above it.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QUdpSocket probe;
            probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
            const quint16 p = probe.localPort();
            probe.close();
            if (p == 65535 || !port->bind(p))
                continue;
            if (replies.bind(QHostAddress(QHostAddress::LocalHost), quint16(p + 1)))
                break;
            port = std::make_unique<CommandPort>(&window);
        }
        ASSERT_NE(port->port(), 0);
        ASSERT_EQ(replies.localPort(), port->replyPort());
    }

    void send(const QByteArray &datagram)
    {
        sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port->port());
    }
    // Loopback delivers at once; the wait only covers a slow machine.
    void sendAll(const QList<QByteArray> &datagrams)
    {
        for (const QByteArray &d : datagrams)
            send(d);
        QElapsedTimer t;
        t.start();
        while (!port->socket()->hasPendingDatagrams() && t.elapsed() < 10000)
            QTest::qWait(10);
        QTest::qWait(20);
    }
    QList<QByteArray> takeReplies(int count)
    {
        QList<QByteArray> out;
        QElapsedTimer t;
        t.start();
        while (out.size() < count && t.elapsed() < 10000) {
            while (replies.hasPendingDatagrams())
                out << replies.receiveDatagram().data();
            if (out.size() < count)
                QTest::qWait(10);
        }
        QTest::qWait(30);
        while (replies.hasPendingDatagrams())
            out << replies.receiveDatagram().data();
        return out;
    }

    CommandHost window;
    std::unique_ptr<CommandPort> port;
    QUdpSocket sender;
    QUdpSocket replies;
};

} // namespace

TEST_F(CommandPortTest, ListensOnLoopbackOnly)
{
    EXPECT_EQ(port->socket()->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(port->replyPort(), port->port() + 1);
}

TEST_F(CommandPortTest, AnotherAddressDoesNotReachIt)
{
    sender.writeDatagram("PING", QHostAddress(QStringLiteral("127.0.0.2")), port->port());
    QTest::qWait(100);
    EXPECT_FALSE(port->socket()->hasPendingDatagrams());
}

TEST_F(CommandPortTest, TwoPingsAnsweredInOneTick)
{
    sendAll({"PING", "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(2), (QList<QByteArray>{"OK", "OK"}));
}

TEST_F(CommandPortTest, AFloodIsReadThirtyTwoDatagramsATick)
{
    QList<QByteArray> pings;
    for (int i = 0; i < 70; ++i)
        pings << "PING";
    sendAll(pings);
    // 32, 32 and the 6 left, one tick each.
    for (int expected : {32, 32, 6}) {
        port->readPending();
        EXPECT_EQ(takeReplies(expected).size(), expected);
    }
    port->readPending();
    EXPECT_TRUE(takeReplies(0).isEmpty());
}

namespace {

// Notes how long each repaint took to come after another thread asked for it: a window held
// by its own thread cannot even see the request, so the time runs from the asking.
class PaintProbe : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override
    {
        const qint64 asked = askedAt.exchange(0);
        if (asked != 0)
            latencies.append((clock.nsecsElapsed() - asked) / 1000000);
    }
    // From any thread.
    void ask()
    {
        qint64 none = 0;
        if (askedAt.compare_exchange_strong(none, clock.nsecsElapsed()))
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    }
    QElapsedTimer clock;
    std::atomic<qint64> askedAt{0};
    QVector<qint64> latencies;
};

} // namespace

TEST_F(CommandPortTest, TheWindowKeepsRepaintingUnderAFlood)
{
    // A sender that never stops, faster than the window can import: a port that drained every
    // datagram in one tick would not return to the event loop while the flood lasts.
    window.importMicros = 200;
    std::atomic<bool> flooding{true};
    std::atomic<long> sent{0};
    const quint16 target = port->port();
    std::thread flood([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(target);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Ends by itself too, so a port that never returns fails the test rather than hangs it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (flooding && std::chrono::steady_clock::now() < end) {
            static const char command[] = "IMPORT:/p/a.svg";
            if (::sendto(fd, command, sizeof command - 1, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) > 0)
                ++sent;
        }
        ::close(fd);
    });
    PaintProbe probe;
    probe.clock.start();
    probe.resize(200, 100);
    probe.show();
    // The window's status tick, which reads the port.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [this] { port->readPending(); });
    tick.start(Heartbeat::StatusTickMs);
    // Repaints asked for every 25 ms from outside while the ticks work through the flood.
    std::atomic<bool> asking{true};
    std::thread asker([&] {
        while (asking) {
            probe.ask();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    QElapsedTimer t;
    t.start();
    while (probe.latencies.size() < 20 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const bool stillFlooding = flooding && sent > 0;
    asking = false;
    asker.join();
    flooding = false;
    flood.join();
    tick.stop();
    EXPECT_TRUE(stillFlooding);
    ASSERT_EQ(probe.latencies.size(), 20);
    // A port that drained the whole flood in one tick would hold the paint for the flood's 20 s;
    // five seconds leave room for a loaded machine (1.05 s seen beside two full builds and suites).
    EXPECT_LT(*std::max_element(probe.latencies.begin(), probe.latencies.end()), 5000)
        << "ms from a repaint request to the paint";
}

TEST_F(CommandPortTest, AnUnknownCommandStopsTheReadingUntilTheNextTick)
{
    sendAll({"XYZ", "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"?"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"});
}

TEST_F(CommandPortTest, EmptyDatagramsGetNoAnswer)
{
    sendAll({"", "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"});
}

// A second start's file used to get "!" while a dialog was open, and the second start then
// opened it itself: a second program on the same machine. It is kept and opened once the dialog
// has closed; every other command but PING still waits.
TEST_F(CommandPortTest, WhileADialogIsOpenAFileIsKeptForLater)
{
    window.dialog = true;
    sendAll({"PING", "CLOSE", "LOADFILE:/p/a.ztrl", "IMPORT:/p/b.svg", "FORCELOAD:/p/c.ztrl", "LOADFILE:/p/d.svg"});
    port->readPending();
    EXPECT_EQ(takeReplies(6), (QList<QByteArray>{"OK", "!", "OK", "!", "!", "OK"}));
    EXPECT_TRUE(window.calls.isEmpty()) << "nothing is opened while the dialog is up";
    EXPECT_EQ(port->queued(), (QStringList{QStringLiteral("/p/a.ztrl"), QStringLiteral("/p/d.svg")}));
    port->readPending();
    EXPECT_TRUE(window.calls.isEmpty());

    // Closed: one file a tick, opened from the event loop after the tick, as a LOADFILE would.
    window.dialog = false;
    port->readPending();
    EXPECT_TRUE(window.calls.isEmpty()) << "not inside the tick";
    EXPECT_TRUE(waitFor([&] { return window.calls.size() == 2; }, 10000));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("activate"), QStringLiteral("open /p/a.ztrl 110")}));
    window.calls.clear();
    // A file waits while the machine works.
    window.busy = true;
    port->readPending();
    QTest::qWait(50);
    EXPECT_TRUE(window.calls.isEmpty());
    window.busy = false;
    port->readPending();
    EXPECT_TRUE(waitFor([&] { return window.calls.size() == 2; }, 10000));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("activate"), QStringLiteral("open /p/d.svg 010")}));
    EXPECT_TRUE(port->queued().isEmpty());
}

TEST_F(CommandPortTest, TheFilesKeptForLaterAreFew)
{
    window.dialog = true;
    QList<QByteArray> loads;
    for (int k = 0; k < CommandPort::MaxQueued + 2; ++k)
        loads << "LOADFILE:/p/" + QByteArray::number(k) + ".ztrl";
    sendAll(loads);
    port->readPending();
    const QList<QByteArray> got = takeReplies(loads.size());
    EXPECT_EQ(got.count("OK"), CommandPort::MaxQueued);
    EXPECT_EQ(got.mid(CommandPort::MaxQueued), (QList<QByteArray>{"!", "!"}));
    EXPECT_EQ(port->queued().size(), CommandPort::MaxQueued);
}

// A file replaced or joined the design of a running job: no file command while the machine works.
TEST_F(CommandPortTest, FileCommandsWaitWhileTheMachineWorks)
{
    window.busy = true;
    sendAll({"LOADFILE:/p/a.ztrl", "FORCELOAD:/p/a.ztrl", "IMPORT:/p/a.svg", "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(4), (QList<QByteArray>{"!", "!", "!", "OK"}));
    EXPECT_TRUE(window.calls.isEmpty());
    // Without an active device nothing works: the files are taken.
    window.device = false;
    sendAll({"LOADFILE:/p/a.ztrl"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"});
}

// Any local process could hand the window a file and START the laser; only the user's own get an
// answer. The owner of the sending socket is looked up by its port.
TEST_F(CommandPortTest, OnlyTheUsersOwnProcessesAreAnswered)
{
    const struct
    {
        const char *what;
        LocalSocketOwner::Owner owner;
        bool answered;
    } cases[] = {
        {"own process", LocalSocketOwner::OwnUser, true},
        {"no socket table on this system", LocalSocketOwner::Unchecked, true},
        {"another user's process", LocalSocketOwner::OtherUser, false},
        {"a sender that has gone", LocalSocketOwner::NoSocket, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        quint16 asked = 0;
        port->setSenderCheck([&](quint16 senderPort) {
            asked = senderPort;
            return c.owner;
        });
        window.calls.clear();
        sendAll({"LOADFILE:/p/a.ztrl", "START"});
        port->readPending();
        EXPECT_EQ(takeReplies(c.answered ? 2 : 0), c.answered ? (QList<QByteArray>{"OK", "OK"}) : QList<QByteArray>());
        EXPECT_EQ(window.calls.isEmpty(), !c.answered);
        EXPECT_EQ(asked, sender.localPort());
    }
}

namespace {

QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("Local command from port")))
        warnings.append(text);
}

void keepPortWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The local command port")))
        warnings.append(text);
}

} // namespace

TEST_F(CommandPortTest, AnotherUsersProcessGetsNoAnswerAndIsLogged)
{
    if (!ForeignSender::possible())
        GTEST_SKIP() << "needs root and a user nobody to send as another user";
    ForeignSender other;
    ASSERT_TRUE(other.send(port->port(), {"LOADFILE:/p/a.ztrl", "START"}));
    QElapsedTimer t;
    t.start();
    while (!port->socket()->hasPendingDatagrams() && t.elapsed() < 10000)
        QTest::qWait(10);
    QTest::qWait(20);
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    port->readPending();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(takeReplies(0).isEmpty());
    EXPECT_TRUE(window.calls.isEmpty()) << "neither opened nor started";
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("its sender belongs to another user"))) << warnings.at(0).toStdString();

    // The user's own process is still answered.
    sendAll({"PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"});
}

TEST_F(CommandPortTest, LoadFileRemembersProjectsByTheirLowerCasedExtension)
{
    sendAll({"LOADFILE:/p/JOB.ZTRL2", "LOADFILE:/p/art.svg"});
    port->readPending();
    EXPECT_EQ(takeReplies(2), (QList<QByteArray>{"OK", "OK"}));
    // One file an opening; the second waits for the next tick.
    port->readPending();
    EXPECT_TRUE(waitFor([&] { return window.calls.size() == 4; }, 10000));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("activate"), QStringLiteral("open /p/JOB.ZTRL2 110"),
                                         QStringLiteral("activate"), QStringLiteral("open /p/art.svg 010")}));
}

// The hand-off is answered before the file is opened: a second start waits for the answer, not
// for the questions or the error box of the open, which the user answers in this window.
TEST_F(CommandPortTest, LoadFileIsAnsweredBeforeItIsOpened)
{
    window.opens = false;
    sendAll({"LOADFILE:/p/missing.ztrl"});
    port->readPending();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"});
    EXPECT_TRUE(waitFor([&] { return window.calls.size() == 2; }, 10000));
    EXPECT_EQ(window.calls.last(), QStringLiteral("open /p/missing.ztrl 110"));
}

TEST_F(CommandPortTest, ImportAnswersByTheOutcome)
{
    sendAll({"IMPORT:/p/a.svg", "IMPORT:"});
    port->readPending();
    EXPECT_EQ(takeReplies(2), (QList<QByteArray>{"OK", "!"}));
}

TEST_F(CommandPortTest, ForcedCommandsKeepUnsavedWorkFirst)
{
    struct Row
    {
        const char *name;
        QByteArray datagram;
        bool modified, restoreWritten, libraryEdited, libraryWritten, busy, opens;
        QByteArray reply;
        const char *calls;
    } rows[] = {
        {"force load, unmodified", "FORCELOAD:/p/b.ztrl", false, false, false, false, false, true, "OK",
         "activate,forceOpen /p/b.ztrl"},
        {"force load, modified, no restore copy", "FORCELOAD:/p/b.ztrl", true, false, false, false, false, true, "!",
         "restoreCopy"},
        {"force load, modified, copy written", "FORCELOAD:/p/b.ztrl", true, true, false, false, false, true, "OK",
         "restoreCopy,activate,forceOpen /p/b.ztrl"},
        {"force load of a file that does not open", "FORCELOAD:/p/b.ztrl", true, true, false, false, false, false,
         "!", "restoreCopy,activate,forceOpen /p/b.ztrl"},
        {"force close", "FORCECLOSE", false, false, false, false, false, true, "OK", "quit"},
        {"force close mid-job", "FORCECLOSE", false, false, false, false, true, true, "!", ""},
        {"force close, modified, no copy", "FORCECLOSE", true, false, false, false, false, true, "!", "restoreCopy"},
        {"force close, modified, copy written", "FORCECLOSE", true, true, false, false, false, true, "OK",
         "restoreCopy,clearModified,quit"},
        {"force close, library edited, copy written", "FORCECLOSE", false, false, true, true, false, true, "OK",
         "libraryCopy,quit"},
        {"force close, library edited, no copy", "FORCECLOSE", false, false, true, false, false, true, "!",
         "libraryCopy"},
        {"force close, both edited", "FORCECLOSE", true, true, true, true, false, true, "OK",
         "restoreCopy,libraryCopy,clearModified,quit"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.calls.clear();
        window.modified = row.modified;
        window.restoreCopyWritten = row.restoreWritten;
        window.libraryEdited = row.libraryEdited;
        window.libraryCopyWritten = row.libraryWritten;
        window.busy = row.busy;
        window.opens = row.opens;
        sendAll({row.datagram});
        port->readPending();
        EXPECT_EQ(takeReplies(1), QList<QByteArray>{row.reply});
        EXPECT_EQ(window.calls.join(QLatin1Char(',')), QLatin1String(row.calls));
    }
}

TEST_F(CommandPortTest, CloseAnswersWhetherTheWindowClosed)
{
    sendAll({"CLOSE", "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"OK"}) << "the reading stops after CLOSE";
    window.closeAccepted = false;
    port->readPending(); // the PING
    sendAll({"CLOSE"});
    port->readPending();
    EXPECT_EQ(takeReplies(2), (QList<QByteArray>{"OK", "!"}));
}

TEST_F(CommandPortTest, StartAndStatusNeedAnIdleDevice)
{
    struct Row
    {
        const char *name;
        bool device, busy, taken;
        QList<QByteArray> replies; // START, STATUS, then the PING behind them
        int reads;
    } rows[] = {
        {"idle device, job taken", true, false, true, {"OK", "OK", "OK"}, 1},
        {"the machine refused the job", true, false, false, {"!", "OK", "OK"}, 2},
        {"busy", true, true, true, {"!", "!", "OK"}, 3},
        {"no device", false, false, true, {"!", "!", "OK"}, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.device = row.device;
        window.busy = row.busy;
        window.jobTaken = row.taken;
        sendAll({"START", "STATUS", "PING"});
        QList<QByteArray> got;
        for (int k = 0; k < row.reads; ++k) {
            port->readPending();
            got << takeReplies(1);
        }
        EXPECT_EQ(got, row.replies) << "a refusal leaves the rest for the next tick";
    }
}

TEST_F(CommandPortTest, OverLongDatagramIsUnknown)
{
    sendAll({"LOADFILE:" + QByteArray(5000, 'x'), "PING"});
    port->readPending();
    EXPECT_EQ(takeReplies(1), QList<QByteArray>{"?"});
    EXPECT_TRUE(window.calls.isEmpty());
}

// A program that cannot bind the port says so once, and who holds it (here a socket of this
// user's, with no running copy's record for it), and its record tells its second starts that it
// has no port, so that they do not talk to a port it does not own.
TEST_F(CommandPortTest, APortTakenIsSaidOnceAndRecorded)
{
    QTemporaryDir runtime;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepPortWarnings);
    {
        CommandPort second(&window);
        EXPECT_FALSE(second.bind(port->port()));
        second.publishRecord(QStringLiteral("/prefs/b"), runtime.path());
        for (int k = 0; k < 3; ++k)
            second.readPending();
        const QVector<InstanceRecord> records = LiveInstanceRecords(runtime.path());
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.at(0).port, 0);
        EXPECT_EQ(records.at(0).prefsDir, QStringLiteral("/prefs/b"));
        EXPECT_EQ(FindHandOffTarget(QStringLiteral("/prefs/b"), runtime.path()).kind, HandOffTarget::NoPort);
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("127.0.0.1:%1 is held by another program of this user").arg(port->port())))
        << warnings.at(0).toStdString();
    EXPECT_TRUE(LiveInstanceRecords(runtime.path()).isEmpty()) << "the record goes with the port";

    // The port that is bound says so in its record.
    port->publishRecord(QStringLiteral("/prefs/a"), runtime.path());
    const HandOffTarget target = FindHandOffTarget(QStringLiteral("/prefs/a"), runtime.path());
    EXPECT_EQ(target.kind, HandOffTarget::Port);
    EXPECT_EQ(target.port, port->port());
}

TEST_F(CommandPortTest, APortTakenLeavesNoSocket)
{
    CommandPort second(&window);
    EXPECT_FALSE(second.bind(port->port()));
    EXPECT_EQ(second.port(), 0);
    second.readPending(); // harmless
}
