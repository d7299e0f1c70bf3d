#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// The byte transport between a protocol and its machine. The protocol writes bytes and reads
// bytes or lines without knowing which transport it has; every operation answers by its result.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject *parent = nullptr) : QObject(parent) {}
    ~Connection() override = default;

    virtual int Kind() const = 0;
    virtual bool DevicePresent() { return true; }
    virtual bool IsOpen() = 0;
    virtual bool Open(int timeoutMs) = 0;
    virtual void OpenPort() = 0;
    virtual void Close() = 0;
    virtual void CloseAfterDrain() { Close(); }
    virtual void Reopen() {}
    virtual int Write(const char *data, int length) = 0;
    // Blocks (bounded) until the send buffer has room for that many bytes.
    virtual void Wait(int bytes) { Q_UNUSED(bytes) }
    virtual void Flush() {}
    virtual void Drain(int timeoutMs) { Q_UNUSED(timeoutMs) }
    virtual bool Read(QByteArray &buffer) = 0;
    virtual bool ReadLine(QByteArray &line) = 0;
    // Rests up to ms milliseconds, ending early when received bytes are waiting to be read;
    // true when there may be some. A transport that cannot tell just rests.
    virtual bool WaitForInput(int ms);
    // A transport with a thread of its own calls the listener on that thread each time it has
    // stored received bytes, so a reply can be acted on without waking the reader's thread,
    // and answers true. The listener must be quick; an empty one ends the calls, and once this
    // returns no call is still running. Others answer false and never call it.
    virtual bool SetInputListener(std::function<void()> listener)
    {
        Q_UNUSED(listener)
        return false;
    }

    // The network worker gave up reaching its host (bridge only).
    virtual bool ConnectFailed() { return false; }
    // The words for the user once the transport lost its device (empty otherwise); each loss
    // is handed out once.
    virtual QString TakeLossNotice() { return QString(); }
    virtual void SetPorts(int first, int second) { Q_UNUSED(first) Q_UNUSED(second) }
    virtual void SetTextBased(bool textBased) { Q_UNUSED(textBased) }

    int Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }

    // Live ConnectionUse guards; only the thread that owns the connection touches it.
    int useCount = 0;
};
