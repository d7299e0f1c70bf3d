#include "Protocol_GCode_Thread.h"

#include "Connection.h"
#include "DebugLog.h"
#include "Protocol_GCode_Base.h"
#include "ProtocolMsgCallback.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

namespace {

void stripTrailingSpace(QByteArray &line)
{
    int n = line.size();
    while (n > 0 && (line.at(n - 1) == ' ' || line.at(n - 1) == '\t' || line.at(n - 1) == '\r'
                     || line.at(n - 1) == '\n'))
        --n;
    line.truncate(n);
}

} // namespace

Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *owner) : protocol(owner)
{
}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

void Protocol_GCode_Thread::run()
{
    connection = protocol->connection;
    targetBufferSize = protocol->targetBufferSize;
    QList<int> inFlight;
    int bytesInFlight = 0;
    int replyCount = 0;
    int okCount = 0;
    while (!stopRequested) {
        if (connection != nullptr) {
            const QByteArray realtime = TakeRealtime();
            if (!realtime.isEmpty())
                connection->Write(realtime);
            CollectReplies(lineBuffer, inFlight, bytesInFlight, replyCount, okCount);
        }
        msleep(1);
    }
}

void Protocol_GCode_Thread::ParseReply(const QByteArray &line)
{
    Q_UNUSED(line)
}

bool Protocol_GCode_Thread::HandleReply(QByteArray &line, bool echo)
{
    stripTrailingSpace(line);
    ParseReply(line);
    if (line.startsWith("ok")) {
        protocol->replyOk = true;
        if (echo)
            protocol->PostMessage(QString::fromLatin1(line), ProtocolMsgCallback::MsgNormal);
        return true;
    }
    if (line.startsWith("error") || line.startsWith("ALARM:"))
        protocol->PostMessage(QString::fromLatin1(line), ProtocolMsgCallback::MsgError);
    return false;
}

void Protocol_GCode_Thread::CollectReplies(QByteArray &line, QList<int> &inFlight,
                                           int &bytesInFlight, int &replyCount, int &okCount)
{
    if (connection == nullptr)
        return;
    while (connection->ReadLine(line)) {
        stripTrailingSpace(line);
        if (line.isEmpty())
            continue;
        bool acknowledged = HandleReply(line, false);
        if (!line.startsWith("ok")) {
            if (line.startsWith("error")) {
                ++replyCount;
                streamError = true;
                acknowledged = true;
            } else if (line.startsWith("ALARM:")) {
                streamError = true;
            }
            if (streamError && protocol->msgCallback != nullptr)
                protocol->PostMessage(
                    QCoreApplication::translate("gcode_thread", "On or near line %1:").arg(okCount),
                    ProtocolMsgCallback::MsgError);
            if (!acknowledged)
                continue;
        } else if (line == "ok") {
            ++replyCount;
            ++okCount;
        } else if (!acknowledged) {
            continue;
        }
        if (!inFlight.isEmpty()) {
            const int length = inFlight.takeFirst();
            bytesInFlight -= length;
            if (DebugLogging())
                qDebug().noquote() << "R:" << length << "TB:" << bytesInFlight << "OK:" << okCount
                               << "RC:" << replyCount;
        }
    }
}

void Protocol_GCode_Thread::QueueRealtime(char byte)
{
    QMutexLocker locker(&lock);
    realtimeQueue.append(byte);
}

QByteArray Protocol_GCode_Thread::TakeRealtime()
{
    QMutexLocker locker(&lock);
    QByteArray bytes;
    bytes.swap(realtimeQueue);
    return bytes;
}
