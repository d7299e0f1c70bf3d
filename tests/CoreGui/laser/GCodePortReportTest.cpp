// A G-code controller named by a path: a link outside /dev connects, and a port that is not
// there is reported once instead of waiting silently for ever.

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "connection/PtyPair.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

namespace {

class Lines : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override
    {
        QMutexLocker locker(&mutex);
        lines.append({kind, text});
    }
    int count(int kind, const QString &text)
    {
        QMutexLocker locker(&mutex);
        return int(lines.count({kind, text}));
    }

private:
    QMutex mutex;
    QList<QPair<int, QString>> lines;
};

class PortGrbl : public Protocol_GRBL
{
public:
    using Protocol_GRBL::StopThread;
};

template <class Predicate>
bool waitUntil(Predicate done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

TEST(GCodePortByPath, LinkOutsideDevConnects)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder responder(pty.master, 128);
    responder.start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("grbl"));
    ASSERT_TRUE(QFile::link(pty.path, link));

    Lines lines;
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    PortGrbl grbl;
    grbl.msgCallback = &lines;
    grbl.SetDeviceProfile(&profile);
    Connection_Serial_Async serial;
    serial.SetPortName(link);
    grbl.SetConnection(&serial);
    ASSERT_TRUE(grbl.Start());
    EXPECT_TRUE(waitUntil([&] { return grbl.IsConnected() && !grbl.IsBusy(); }));
    grbl.StopThread();
    responder.stop();
    serial.Close();
}

TEST(GCodePortByPath, MissingPortIsReportedOnceInConsoleAndStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-port"));
    Lines lines;
    DeviceProfile profile;
    PortGrbl grbl;
    grbl.msgCallback = &lines;
    grbl.SetDeviceProfile(&profile);
    Connection_Serial_Async serial;
    serial.SetPortName(missing);
    grbl.SetConnection(&serial);
    ASSERT_TRUE(grbl.Start());
    const QString text = QStringLiteral("Port %1 not found").arg(missing);
    EXPECT_TRUE(waitUntil([&] { return lines.count(ProtocolMsgCallback::MsgStatus, text) > 0; }));
    // The search goes on; the report does not repeat.
    QThread::msleep(1500);
    EXPECT_EQ(lines.count(ProtocolMsgCallback::MsgNormal, text), 1);
    EXPECT_EQ(lines.count(ProtocolMsgCallback::MsgStatus, text), 1);
    EXPECT_FALSE(grbl.IsConnected());
    grbl.StopThread();
    serial.Close();
}
