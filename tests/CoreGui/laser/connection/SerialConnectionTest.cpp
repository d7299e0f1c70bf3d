#include "Connection_Serial_Async.h"
#include "Connection_Serial_Sync.h"
#include "FakeSerialIdentities.h"
#include "LogWatch.h"
#include "PtyPair.h"
#include "ThreadSlices.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <atomic>
#include <thread>

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct PortNameCase
{
    const char *text;
    QVector<quint32> ids;
    const char *name;
};

TEST(SerialPortSelection, SetPortName)
{
    const PortNameCase cases[] = {
        {"/dev/ttyUSB3", {}, "/dev/ttyUSB3"},
        {"22336:1155", {0x04835740}, "previous"},
        {"22336:1155,24597:7504", {0x04835740, 0x1D506015}, "previous"},
        {"70000:1,1:2:3,abc:1,", {}, "previous"},
        {"-1:5", {0x0005FFFF}, "previous"},
    };
    for (const PortNameCase &c : cases) {
        Connection_Serial_Sync s;
        s.PortName = QStringLiteral("previous");
        s.AllowedIds = {42};
        s.SetPortName(QString::fromLatin1(c.text));
        EXPECT_EQ(s.AllowedIds, c.ids) << c.text;
        EXPECT_EQ(s.PortName, QString::fromLatin1(c.name)) << c.text;
    }
}

TEST(SerialPortSelection, PortMatches)
{
    SerialPortInfo usb;
    usb.portName = QStringLiteral("/dev/ttyUSB0");
    usb.vendorId = 0x1D50;
    usb.productId = 0x6015;
    SerialPortInfo other = usb;
    other.portName = QStringLiteral("ttyUSB0");
    EXPECT_TRUE(Connection_Serial::PortMatches(usb, 0));
    EXPECT_FALSE(Connection_Serial::PortMatches(other, 0));
    EXPECT_TRUE(Connection_Serial::PortMatches(usb, 0x1D500000));
    EXPECT_TRUE(Connection_Serial::PortMatches(usb, 0x1D506015));
    EXPECT_FALSE(Connection_Serial::PortMatches(usb, 0x1D506016));
    EXPECT_FALSE(Connection_Serial::PortMatches(usb, 0x04830000));
}

TEST(SerialPortSelection, ExcludeFileIsTakenOnceAndSetAside)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("PortExclude.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/dev/ttyUSB7\nttyACM2\n\n/dev/ttyUSB7\n");
    }
    {
        // The preferences that named the list are gone before the serial worker reads it.
        const auto prefsList = std::make_unique<QStringList>(QStringList{QStringLiteral("/dev/ttyS9")});
        Connection_Serial::SetPortExclusion(dir.path(), *prefsList);
    }
    std::thread([] { Connection_Serial::AvailablePorts(); }).join();
    const QStringList expected{QStringLiteral("/dev/ttyS9"), QStringLiteral("/dev/ttyUSB7"),
                               QStringLiteral("ttyACM2")};
    EXPECT_EQ(Connection_Serial::ExcludedPorts(), expected);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("PortExclude.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("PortExclude.txt.old"))));
    Connection_Serial::AvailablePorts();
    EXPECT_EQ(Connection_Serial::ExcludedPorts(), expected);
    Connection_Serial::SetPortExclusion(QString(), QStringList());
    EXPECT_TRUE(Connection_Serial::ExcludedPorts().isEmpty());
}

class SyncSerial : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        serial.SetPortName(pty.path);
        serial.EnableDTR = true; // skips the settle second; the pty refuses DTR harmlessly
        // A pseudo-terminal number freed by another test process may still carry its lock
        // file for a moment; a real port in that state is retried the same way.
        for (int attempt = 0; attempt < 20 && !serial.Open(1000); ++attempt)
            QThread::msleep(50);
        ASSERT_TRUE(serial.IsOpen());
    }
    PtyPair pty;
    Connection_Serial_Sync serial;
};

// A pseudo-terminal hands written bytes to the other side a moment later, and a read that finds
// nothing yet answers false at once.
bool readLineWithin(Connection &connection, QByteArray &line, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!connection.ReadLine(line)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

TEST_F(SyncSerial, WritesAndReadsLines)
{
    EXPECT_EQ(serial.Write("G0 X1\n", 6), 6);
    EXPECT_EQ(pty.receive(6), QByteArray("G0 X1\n"));
    pty.send("ok\r\nerror:2\n");
    QByteArray line;
    EXPECT_TRUE(readLineWithin(serial, line, 10000));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    line.clear();
    EXPECT_TRUE(readLineWithin(serial, line, 10000));
    EXPECT_EQ(line, QByteArray("error:2\n"));
    line.clear();
    EXPECT_FALSE(serial.ReadLine(line));
}

TEST_F(SyncSerial, ReadAppendsAndLineTimeoutGivesPartialLine)
{
    pty.send("abc");
    QByteArray data = "xy";
    QElapsedTimer timer;
    timer.start();
    while (data.size() < 5 && timer.elapsed() < 10000)
        serial.Read(data);
    EXPECT_EQ(data, QByteArray("xyabc"));
    pty.send("par");
    QByteArray line;
    // On a busy machine the bytes may come after a first wait has ended with nothing.
    timer.restart();
    while (!serial.ReadLineTimeout(line, 100) && timer.elapsed() < 10000) {
    }
    EXPECT_EQ(line, QByteArray("par"));
}

TEST_F(SyncSerial, UnfinishedLineIsKeptNotHandedOut)
{
    pty.send("<Idle|MPos:1");
    QThread::msleep(20);
    QByteArray line;
    EXPECT_FALSE(serial.ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
    pty.send(",2,3>\r\n");
    QElapsedTimer timer;
    timer.start();
    while (!serial.ReadLine(line) && timer.elapsed() < 10000) {
    }
    EXPECT_EQ(line, QByteArray("<Idle|MPos:1,2,3>\r\n"));
}

TEST_F(SyncSerial, VanishedPortIsReportedLostWithoutHanging)
{
    pty.closeMaster();
    QElapsedTimer timer;
    timer.start();
    QByteArray data;
    for (int i = 0; i < 50 && serial.IsOpen(); ++i) {
        serial.Read(data);
        serial.Write("x", 1);
    }
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(serial.Write("x", 1), 0);
    EXPECT_FALSE(serial.ReadLine(data));
}

TEST_F(SyncSerial, PortVanishingDuringWritesIsReportedLost)
{
    const QByteArray chunk(4096, 'w');
    EXPECT_EQ(serial.Write(chunk), chunk.size());
    pty.closeMaster();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20 && serial.IsOpen(); ++i)
        serial.Write(chunk);
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(SyncSerialOpen, LinkOutsideDevOpensItsPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("laser0"));
    ASSERT_TRUE(QFile::link(pty.path, link));
    Connection_Serial_Sync serial;
    serial.SetPortName(link);
    serial.EnableDTR = true;
    for (int attempt = 0; attempt < 20 && !serial.Open(1000); ++attempt)
        QThread::msleep(50);
    ASSERT_TRUE(serial.IsOpen());
    EXPECT_FALSE(serial.NamedPortMissing());
    EXPECT_EQ(serial.Write("M5\n", 3), 3);
    char buf[8] = {};
    QElapsedTimer timer;
    timer.start();
    ssize_t n = 0;
    while (n <= 0 && timer.elapsed() < 5000) {
        n = ::read(pty.master, buf, sizeof buf);
        if (n <= 0)
            QThread::msleep(2);
    }
    EXPECT_EQ(QByteArray(buf, int(std::max<ssize_t>(n, 0))), QByteArray("M5\n"));

    // A link to a file that is no character device is no port.
    const QString plain = dir.filePath(QStringLiteral("notes"));
    QFile notes(plain);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString fileLink = dir.filePath(QStringLiteral("laser1"));
    ASSERT_TRUE(QFile::link(plain, fileLink));
    Connection_Serial_Sync other;
    other.SetPortName(fileLink);
    EXPECT_FALSE(other.Open(100));
    EXPECT_TRUE(other.NamedPortMissing());
}

TEST(SyncSerialOpen, MissingPortFailsCleanly)
{
    Connection_Serial_Sync serial;
    serial.SetPortName(QStringLiteral("/dev/pts/98765"));
    EXPECT_FALSE(serial.Open(100));
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_TRUE(serial.NamedPortMissing());
    EXPECT_EQ(serial.NamedPortPath(), QStringLiteral("/dev/pts/98765"));
    QByteArray data;
    EXPECT_FALSE(serial.Read(data));
    EXPECT_EQ(serial.Write("x", 1), 0);
}

TEST(AsyncSerialBuffers, WriteFillsTheSendRingOnly)
{
    Connection_Serial_Async serial;
    const QByteArray big(9000, 'a');
    EXPECT_EQ(serial.Write(big.constData(), big.size()), 8192);
    EXPECT_EQ(serial.Write(big.constData(), big.size()), 0);
    EXPECT_EQ(serial.Write(big.constData(), 0), 0);
}

TEST(AsyncSerialBuffers, ReadKeepsWhatTheArrayHeld)
{
    Connection_Serial_Async serial;
    serial.input.Put("ok\nab", 5);
    QByteArray line;
    EXPECT_TRUE(serial.ReadLine(line));
    EXPECT_EQ(line, QByteArray("ok\n"));
    EXPECT_FALSE(serial.ReadLineTimeout(line, 30));
    EXPECT_TRUE(line.isEmpty());
    QByteArray data = "12";
    EXPECT_TRUE(serial.Read(data));
    EXPECT_EQ(data, QByteArray("12ab"));
    EXPECT_FALSE(serial.Read(data));
}

TEST(AsyncSerialBuffers, DrainAndWaitWithoutThreadReturnAtOnce)
{
    Connection_Serial_Async serial;
    QElapsedTimer timer;
    timer.start();
    serial.Drain(-5000);
    serial.Drain(5000);
    serial.Wait(100000);
    // Well under the shortest wait asked for.
    EXPECT_LT(timer.elapsed(), 4000);
}

class AsyncSerial : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        serial.SetPortName(pty.path);
        serial.EnableDTR = true;
        // The thread retries every 250 ms when the port is briefly locked by another process.
        serial.Open(20000);
        ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    }
    PtyPair pty;
    Connection_Serial_Async serial;
};

TEST_F(AsyncSerial, StreamsInOrderThroughTheRings)
{
    QByteArray job;
    for (int i = 0; i < 2000; ++i)
        job += "G1 X" + QByteArray::number(i) + "\n";
    // The controller reads while the job goes out: a pseudo-terminal nobody reads holds only a
    // few kilobytes, less than the job beyond the rings.
    QByteArray received;
    std::thread controller([&] { received = pty.receive(job.size(), 10000); });
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    while (sent < job.size() && timer.elapsed() < 10000) {
        const int n = qMin(500, job.size() - sent);
        serial.Wait(n);
        sent += serial.Write(job.constData() + sent, n);
    }
    controller.join();
    EXPECT_EQ(received, job);
    serial.Drain(1000);
    pty.send("ok\r\nok\n");
    QByteArray line;
    ASSERT_TRUE(serial.ReadLineTimeout(line, 1000));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    ASSERT_TRUE(serial.ReadLineTimeout(line, 1000));
    EXPECT_EQ(line, QByteArray("ok\n"));
}

// The port's thread acts on replies (the input listener): on a busy machine it must run as soon
// as a reply wakes it, not after another thread's time slice.
TEST_F(AsyncSerial, ThePortsThreadRunsWithAShortTimeSlice)
{
    if (!slicesOfChoice())
        GTEST_SKIP() << "the kernel grants no time slice of choice";
    const QList<std::int64_t> slices = threadSlicesNamed("SerialThread");
    ASSERT_FALSE(slices.isEmpty());
    for (const std::int64_t slice : slices)
        EXPECT_EQ(slice, 100000);
}

// A line written to an idle port goes out from the writer's own thread, without waiting for
// the port's thread to be scheduled.
TEST_F(AsyncSerial, ALineToAnIdlePortGoesOutDirectly)
{
    EXPECT_EQ(serial.Write("G1 X1\n", 6), 6);
    EXPECT_EQ(serial.BytesWrittenDirectly(), 6);
    EXPECT_EQ(pty.receive(6), QByteArray("G1 X1\n"));
}

// Writes too large for one piece go through the send ring; those that follow while it still
// holds bytes must queue behind them, not overtake them on the port.
TEST_F(AsyncSerial, DirectAndQueuedWritesKeepTheirOrder)
{
    QByteArray job;
    QList<int> pieces;
    for (int i = 0; i < 60; ++i) {
        const int size = i % 6 == 5 ? 5000 : 1 + (i * 37) % 90;
        QByteArray piece;
        while (piece.size() < size)
            piece += QByteArray::number(i) + ':' + QByteArray::number(piece.size()) + ' ';
        piece.truncate(size);
        job += piece;
        pieces.append(size);
    }
    QByteArray received;
    std::thread controller([&] { received = pty.receive(job.size(), 10000); });
    int sent = 0;
    for (const int size : pieces) {
        int done = 0;
        QElapsedTimer timer;
        timer.start();
        while (done < size && timer.elapsed() < 10000) {
            serial.Wait(size - done);
            done += serial.Write(job.constData() + sent + done, size - done);
        }
        sent += done;
    }
    controller.join();
    EXPECT_EQ(sent, job.size());
    EXPECT_EQ(received, job);
    // Both ways were taken: the first small piece went straight out, the large ones queued.
    EXPECT_GT(serial.BytesWrittenDirectly(), 0);
    EXPECT_LE(serial.BytesWrittenDirectly(), job.size() - 5000 * 10);
}

TEST_F(AsyncSerial, AReplyEndsTheWaitForInput)
{
    EXPECT_EQ(serial.Write("?", 1), 1);
    EXPECT_EQ(pty.receive(1), QByteArray("?"));
    QElapsedTimer timer;
    timer.start();
    std::thread controller([this] {
        QThread::msleep(20);
        pty.send("<Idle>\r\n");
    });
    EXPECT_TRUE(serial.WaitForInput(10000));
    EXPECT_LT(timer.elapsed(), 5000);
    controller.join();
    QByteArray line;
    ASSERT_TRUE(serial.ReadLineTimeout(line, 1000));
    EXPECT_EQ(line, QByteArray("<Idle>\r\n"));
    EXPECT_FALSE(serial.WaitForInput(0));
}

// With a listener the waiting thread reads the port itself when it wakes first; either way
// every byte arrives once, in order, and the listener hears of it. Once the listener is taken
// away it is not called again.
TEST_F(AsyncSerial, AListenedWaitReadsThePortAlongsideItsThreadInOrder)
{
    std::atomic<int> calls{0};
    ASSERT_TRUE(serial.SetInputListener([&] { ++calls; }));
    QByteArray replies;
    for (int i = 0; i < 3000; ++i)
        replies += "ok " + QByteArray::number(i) + "\r\n";
    std::thread controller([&] {
        for (int at = 0; at < replies.size(); at += 70) {
            pty.send(replies.mid(at, 70));
            if (at % 700 == 0)
                QThread::usleep(200);
        }
    });
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    while (received.size() < replies.size() && timer.elapsed() < 20000) {
        serial.WaitForInput(1);
        serial.Read(received);
    }
    controller.join();
    EXPECT_EQ(received, replies);
    EXPECT_GT(calls.load(), 0);

    ASSERT_TRUE(serial.SetInputListener({}));
    const int before = calls.load();
    pty.send("ok\r\n");
    QByteArray line;
    ASSERT_TRUE(serial.ReadLineTimeout(line, 5000));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    EXPECT_EQ(calls.load(), before);
}

TEST_F(AsyncSerial, CloseAfterDrainLetsPendingOutputOut)
{
    const QByteArray tail(3000, 'z');
    EXPECT_EQ(serial.Write(tail), tail.size());
    serial.CloseAfterDrain();
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(pty.receive(tail.size(), 10000), tail);
}

// A port path the test can point at another device, as a udev rule or socat makes one.
class PortLink
{
public:
    explicit PortLink(const QString &target) { pointAt(target); }
    void pointAt(const QString &target)
    {
        const QString fresh = dir.filePath(QStringLiteral("next"));
        QFile::remove(fresh);
        ASSERT_TRUE(QFile::link(target, fresh));
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("laser0"));
};

const QString lostLine = QStringLiteral("Serial device became unavailable");
const QString readErrorLine = QStringLiteral("Serial read error");

// A pseudo-terminal's number is handed out again at once, to whoever asks next: the port's
// thread must not take another program's terminal for the one that vanished, nor send it the
// bytes meant for the machine. The user's next connect opens what the path now names.
TEST(AsyncSerialLoss, VanishedPseudoTerminalIsLostAndNotReopenedByItsName)
{
    LogWatch log;
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->valid());
    PortLink link(first->path);
    Connection_Serial_Async serial;
    serial.SetPortName(link.path);
    serial.EnableDTR = true;
    ASSERT_TRUE(serial.Open(20000));
    first->closeMaster();
    ASSERT_TRUE(log.waitFor(QStringLiteral("is a pseudo-terminal")));
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(log.count(lostLine), 1);

    PtyPair other;
    ASSERT_TRUE(other.valid());
    link.pointAt(other.path);
    // It has given up: no search is running that might still open the new terminal.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(serial.Open(20000));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(serial.Write("x", 1), 1);
    serial.Wait(8192);
    EXPECT_TRUE(other.receive(1, 100).isEmpty());
    timer.restart();
    serial.Close();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(log.count(QStringLiteral("is a pseudo-terminal")), 1);

    ASSERT_TRUE(serial.Open(20000));
    EXPECT_EQ(serial.Write("M5\n", 3), 3);
    EXPECT_EQ(other.receive(3, 10000), QByteArray("M5\n"));
}

// A USB adapter lost by its device: the read error of the hang-up is said once, the loss once;
// another adapter at its path is not opened, while the same one, plugged back, is.
TEST(AsyncSerialLoss, ALostAdapterReconnectsOnlyToItself)
{
    FakeSerialIdentities identities;
    LogWatch log;
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->valid());
    identities.adapter(first->path, 0x1A86, 0x7523, QStringLiteral("A1"));
    PortLink link(first->path);
    Connection_Serial_Async serial;
    serial.SetPortName(link.path);
    serial.EnableDTR = true;
    ASSERT_TRUE(serial.Open(20000));
    const std::int64_t cpuBefore = threadCpuMsNamed("SerialThread");
    QElapsedTimer lostFor;
    lostFor.start();
    first->closeMaster();
    ASSERT_TRUE(log.waitFor(lostLine));
    EXPECT_FALSE(serial.IsOpen());

    PtyPair other;
    ASSERT_TRUE(other.valid());
    identities.adapter(other.path, 0x1A86, 0x7523, QStringLiteral("B2"));
    link.pointAt(other.path);
    // Several searches found the other adapter and left it alone.
    ASSERT_TRUE(waitUntil([&] { return identities.looks(other.path) >= 3; }, 20000));
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_TRUE(other.receive(1, 0).isEmpty());

    PtyPair back;
    ASSERT_TRUE(back.valid());
    identities.adapter(back.path, 0x1A86, 0x7523, QStringLiteral("A1"));
    link.pointAt(back.path);
    ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    const qint64 wall = lostFor.elapsed();
    const std::int64_t cpu = threadCpuMsNamed("SerialThread") - cpuBefore;
    EXPECT_EQ(serial.Write("M5\n", 3), 3);
    EXPECT_EQ(back.receive(3, 10000), QByteArray("M5\n"));
    EXPECT_TRUE(other.receive(1, 0).isEmpty());

    // The hang-up may be seen by the look at the node before any read fails.
    EXPECT_LE(log.count(readErrorLine), 1);
    EXPECT_EQ(log.count(lostLine), 1);
    EXPECT_EQ(log.count(QStringLiteral("another device")), 1);
    // The user is told once too, that the search goes on.
    const QString notice = serial.TakeLossNotice();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Laser lost: it connects again once back, or choose its port in "
                                                 "the port box.")))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("(Port ") + link.path)) << notice.toStdString();
    EXPECT_TRUE(serial.TakeLossNotice().isEmpty());
    // The thread rested while it was lost: a loop that spins uses a processor for all of it.
    EXPECT_LT(cpu, wall / 4 + 100) << cpu << " ms of processor time in " << wall << " ms";
}

// A pseudo-terminal that stands for a USB adapter, opened through the port's thread, with the
// log watched.
struct AdapterOnPty
{
    bool open()
    {
        if (!pty.valid())
            return false;
        identities.adapter(pty.path, 0x1A86, 0x7523, QString());
        serial.SetPortName(pty.path);
        serial.EnableDTR = true;
        return serial.Open(20000);
    }

    FakeSerialIdentities identities;
    LogWatch log;
    PtyPair pty;
    Connection_Serial_Async serial;
};

// A port whose every read fails while its device stays (a second program on it, an adapter in
// an error state): the error is said once, the port is lost once after the error came back,
// the thread does not spin, and the same device, still there, is opened again.
TEST(AsyncSerialLoss, ReadErrorsThatDoNotClearLoseThePortOnce)
{
    AdapterOnPty rig;
    ASSERT_TRUE(rig.open());
    LogWatch &log = rig.log;
    PtyPair &pty = rig.pty;
    Connection_Serial_Async &serial = rig.serial;
    // A hung-up terminal: every read on the open descriptor ends at once with nothing, which
    // the serial port reports as a read error; its node stays, and so does the master.
    const int slave = ::open(QFile::encodeName(pty.path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    const std::int64_t cpuBefore = threadCpuMsNamed("SerialThread");
    QElapsedTimer lostFor;
    lostFor.start();
    const int hungUp = ::ioctl(slave, TIOCVHANGUP);
    const int hangUpError = errno;
    ::close(slave);
    if (hungUp != 0)
        GTEST_SKIP() << "hanging up a terminal is not permitted here: " << strerror(hangUpError);
    ASSERT_TRUE(log.waitFor(lostLine));
    ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    const qint64 wall = lostFor.elapsed();
    const std::int64_t cpu = threadCpuMsNamed("SerialThread") - cpuBefore;
    EXPECT_EQ(serial.Write("M5\n", 3), 3);
    EXPECT_EQ(pty.receive(3, 10000), QByteArray("M5\n"));
    EXPECT_EQ(log.count(readErrorLine), 1);
    EXPECT_EQ(log.count(lostLine), 1);
    EXPECT_LT(cpu, wall / 4 + 100) << cpu << " ms of processor time in " << wall << " ms";
    EXPECT_FALSE(serial.TakeLossNotice().isEmpty());
    EXPECT_TRUE(serial.TakeLossNotice().isEmpty()) << "said once";
}

// Hangs up every descriptor open on the terminal; its node and its master stay.
bool hangUp(const PtyPair &pty, std::string &why)
{
    const int slave = ::open(QFile::encodeName(pty.path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        why = strerror(errno);
        return false;
    }
    const int hungUp = ::ioctl(slave, TIOCVHANGUP);
    why = strerror(errno);
    ::close(slave);
    return hungUp == 0;
}

// A port that fails again as soon as it is opened again belongs to the streak that lost it:
// the log and the window say the loss once, not at every reopen. Bytes that arrive end the
// streak, and a loss after them is said anew.
TEST(AsyncSerialLoss, APortThatFailsAgainAfterItsReopenIsSaidLostOncePerStreak)
{
    AdapterOnPty rig;
    ASSERT_TRUE(rig.open());
    FakeSerialIdentities &identities = rig.identities;
    LogWatch &log = rig.log;
    PtyPair &pty = rig.pty;
    Connection_Serial_Async &serial = rig.serial;
    std::string why;
    if (!hangUp(pty, why))
        GTEST_SKIP() << "hanging up a terminal is not permitted here: " << why;
    ASSERT_TRUE(log.waitFor(lostLine));
    ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    EXPECT_FALSE(serial.TakeLossNotice().isEmpty());

    // Each reopen after a loss looks at the device once: a new look and an open port mean the
    // hang-up lost the port and the search found it again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int looks = identities.looks(pty.path);
        ASSERT_TRUE(hangUp(pty, why)) << why;
        ASSERT_TRUE(waitUntil([&] { return identities.looks(pty.path) > looks && serial.IsOpen(); }, 20000));
        EXPECT_EQ(log.count(lostLine), 1);
        EXPECT_EQ(log.count(readErrorLine), 1);
        EXPECT_TRUE(serial.TakeLossNotice().isEmpty());
    }

    pty.send("ok");
    ASSERT_TRUE(waitUntil([&] { return serial.input.Count() >= 2; }, 20000));
    const int said = log.count(lostLine);
    const int readErrorsSaid = log.count(readErrorLine);
    ASSERT_TRUE(hangUp(pty, why)) << why;
    ASSERT_TRUE(log.waitFor(lostLine, said + 1));
    ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    EXPECT_EQ(log.count(readErrorLine), readErrorsSaid + 1);
    EXPECT_FALSE(serial.TakeLossNotice().isEmpty());
    EXPECT_EQ(serial.Write("M5\n", 3), 3);
    EXPECT_EQ(pty.receive(3, 10000), QByteArray("M5\n"));
}

TEST_F(AsyncSerial, PortVanishingMidStreamIsReportedLost)
{
    const QByteArray chunk(8000, 's');
    EXPECT_EQ(serial.Write(chunk), chunk.size());
    pty.receive(100, 200);
    pty.closeMaster();
    QElapsedTimer timer;
    timer.start();
    while (serial.IsOpen() && timer.elapsed() < 20000) {
        serial.Wait(1000);
        serial.Write(chunk.constData(), 1000);
    }
    EXPECT_FALSE(serial.IsOpen());
    timer.restart();
    serial.Drain(5000);
    serial.CloseAfterDrain();
    EXPECT_LT(timer.elapsed(), 2500);
}

// The port is closed for only as long as the search for it takes, which a poll of IsOpen misses
// on a busy machine; the bytes received before are dropped with the closed port, and stay gone.
TEST_F(AsyncSerial, ReopenReconnectsTheSamePort)
{
    pty.send("<Idle>");
    ASSERT_TRUE(waitUntil([&] { return serial.input.Count() == 6; }, 20000));
    serial.Reopen();
    ASSERT_TRUE(waitUntil([&] { return serial.input.Count() == 0; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return serial.IsOpen(); }, 20000));
    serial.Write("M5\n", 3);
    EXPECT_EQ(pty.receive(3), QByteArray("M5\n"));
}

TEST(AsyncSerialOpen, MissingPortGivesUpQuickly)
{
    Connection_Serial_Async serial;
    serial.SetPortName(QStringLiteral("/dev/pts/98765"));
    QElapsedTimer timer;
    timer.start();
    // Gives up after one search, long before the time it was given.
    EXPECT_FALSE(serial.Open(30000));
    EXPECT_LT(timer.elapsed(), 15000);
}

}
