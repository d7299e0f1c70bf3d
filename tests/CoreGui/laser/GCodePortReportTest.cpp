// A G-code controller named by a path: a link outside /dev connects, and a port that is not
// there is reported once instead of waiting silently for ever.

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "connection/PtyPair.h"
#include "RecordedMessages.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The using declaration makes StopThread callable from the tests, which have to end the thread
// themselves.
class PortGrbl : public Protocol_GRBL
{
public:
    using Protocol_GRBL::StopThread;
};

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
    // The responder answers on the master side, while the protocol is given only this link to the
    // other side, whose path lies in a temporary folder.
    ASSERT_TRUE(QFile::link(pty.path, link));

    RecordedMessages lines;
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
    // The thread is stopped before the responder and the port go away. The connection is declared
    // after the protocol and so destroyed before it, which would otherwise leave the thread with a
    // dead connection.
    grbl.StopThread();
    responder.stop();
    serial.Close();
}

TEST(GCodePortByPath, MissingPortIsReportedOnceInConsoleAndStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-such-port"));
    RecordedMessages lines;
    DeviceProfile profile;
    PortGrbl grbl;
    grbl.msgCallback = &lines;
    grbl.SetDeviceProfile(&profile);
    Connection_Serial_Async serial;
    serial.SetPortName(missing);
    grbl.SetConnection(&serial);
    // Start succeeds although the port is missing, because the search runs on in the thread; the
    // failure shows only in the messages.
    ASSERT_TRUE(grbl.Start());
    const QString text = QStringLiteral("Port %1 not found").arg(missing);
    EXPECT_TRUE(waitUntil([&] { return lines.count(ProtocolMsgCallback::MsgStatus, text) > 0; }));
    // The search goes on; the report does not repeat.
    QThread::msleep(1500);
    // The text is expected once as a normal message and once as a status, so each kind is counted
    // separately.
    EXPECT_EQ(lines.count(ProtocolMsgCallback::MsgNormal, text), 1);
    EXPECT_EQ(lines.count(ProtocolMsgCallback::MsgStatus, text), 1);
    EXPECT_FALSE(grbl.IsConnected());
    grbl.StopThread();
    serial.Close();
}
