#pragma once

#include <QtCore/QElapsedTimer>

#include <functional>

class DspTransferProgress;
class Protocol;

// One job or file sent to a DSP controller in packets: the progress while they go out, the job
// progress value and the transfer flag, and the lines that report the end. The flag and the
// value return to idle when the object ends, whichever way the transfer went.
class DspPacketTransfer
{
public:
    // context: the translation context of the protocol's texts.
    DspPacketTransfer(Protocol &protocol, DspTransferProgress &progress, const char *context,
                      float &jobProgress, bool &transferMode);
    ~DspPacketTransfer();
    DspPacketTransfer(const DspPacketTransfer &) = delete;
    DspPacketTransfer &operator=(const DspPacketTransfer &) = delete;

    // Sends total bytes: sendNext(offset) sends the packet that starts at offset and answers
    // how many bytes of the job it carried, 0 when it failed. The progress value moves every
    // valueEvery packets. A failure is reported as "File send failed"; success as the size and
    // rate. Either way the progress is closed; after a failure the transfer is idle again.
    bool Send(int total, int valueEvery, const std::function<int(int offset)> &sendNext);
    // Transfer flag off, job progress -1.
    void Finish();

private:
    QString text(const char *source) const;

    Protocol &protocol;
    DspTransferProgress &progress;
    const char *context;
    float &jobProgress;
    bool &transferMode;
    QElapsedTimer clock;
};
