#pragma once

#include "Connection.h"

// A serial-like transport that records what is written and hands out queued input.
class RecordingConnection : public Connection
{
public:
    int Kind() const override { return kind; }
    bool IsOpen() override { return open; }
    bool Open(int) override { return open; }
    void OpenPort() override {}
    void Close() override {}
    void CloseAfterDrain() override {}
    int Write(const char *data, int length) override
    {
        if (acceptAtMost >= 0)
            length = qMin(length, acceptAtMost);
        written.append(data, length);
        input.append(replyOnWrite);
        return length;
    }
    bool Read(QByteArray &buffer) override
    {
        if (input.isEmpty())
            return false;
        buffer.append(input);
        input.clear();
        return true;
    }
    bool ReadLine(QByteArray &) override { return false; }

    int kind = 0;
    bool open = true;
    QByteArray written;
    QByteArray input;
    QByteArray replyOnWrite; // queued as input after every write
    int acceptAtMost = -1;   // a transport that takes fewer bytes than offered (-1: all)
};
