#include "DspPacketTransfer.h"

#include "DspTransferProgress.h"
#include "Protocol.h"
#include "ProtocolMsgCallback.h"

#include <QtCore/QCoreApplication>

DspPacketTransfer::DspPacketTransfer(Protocol &protocol, DspTransferProgress &progress,
                                     const char *context, float &jobProgress, bool &transferMode)
    : protocol(protocol), progress(progress), context(context), jobProgress(jobProgress),
      transferMode(transferMode)
{
}

DspPacketTransfer::~DspPacketTransfer()
{
    Finish();
}

QString DspPacketTransfer::text(const char *source) const
{
    return QCoreApplication::translate(context, source);
}

void DspPacketTransfer::Finish()
{
    transferMode = false;
    jobProgress = -1.0f;
}

bool DspPacketTransfer::Send(int total, int valueEvery,
                             const std::function<int(int offset)> &sendNext)
{
    progress.OpenProgress(10000, text("Sending %1 Kb").arg(double(total) / 1024.0, 0, 'f', 2));
    jobProgress = 0.0f;
    transferMode = true;
    clock.start();
    int sent = 0;
    int packets = 0;
    while (sent < total) {
        const int carried = sendNext(sent);
        if (carried <= 0) {
            Finish();
            protocol.PostMessage(text("File send failed"), ProtocolMsgCallback::MsgNormal);
            progress.CloseProgress();
            return false;
        }
        sent += carried;
        ++packets;
        jobProgress = 1.0f - float(total - sent) / float(total);
        if (packets % 128 == 0) {
            const double rate = double(sent) / double(qMax<qint64>(1, clock.elapsed()));
            const int remainingS = int(double(total - sent) / rate / 1000.0);
            progress.SetProgress(-1, text("Sending %1 Kb - %2:%3")
                                         .arg(double(total) / 1024.0)
                                         .arg(remainingS / 60)
                                         .arg(remainingS % 60, 2, 10, QLatin1Char('0')));
        }
        if (packets % valueEvery == 0)
            progress.SetProgress(int(jobProgress * 10000.0f), QString());
    }
    const double seconds = qMax(0.001, double(clock.elapsed()) / 1000.0);
    protocol.PostMessage(text("File send successful: %1 Kb @ %2 Kb/sec")
                             .arg(total / 1024)
                             .arg(double(total) / 1024.0 / seconds, 0, 'f', 1),
                         ProtocolMsgCallback::MsgNormal);
    progress.CloseProgress();
    return true;
}
