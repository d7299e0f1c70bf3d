#pragma once

#include "Connection.h"

#include <QtCore/QByteArray>
#include <functional>

// A datagram link whose controller replies come from fuzz input: each datagram is a length byte
// and that many bytes; a length byte of 0xFF is a read that finds nothing. When the input is used up it answers with a byte the caller picks, so
// that no wait of the protocol runs into its time-out; after a bounded number of reads it closes.
class FuzzConnection : public Connection
{
public:
    FuzzConnection(const uint8_t *data, size_t size, int kind) : data(data), size(size), kind(kind)
    {
        useCount = 1; // callers' scopes only count: no settle delays while fuzzing
    }

    int Kind() const override { return kind; }
    bool IsOpen() override { return reads < 4096; }
    bool Open(int) override { return IsOpen(); }
    void OpenPort() override {}
    void Close() override {}
    void CloseAfterDrain() override {}
    int Write(const char *, int length) override { return length; }
    bool ReadLine(QByteArray &) override { return false; }
    bool Read(QByteArray &buffer) override
    {
        ++reads;
        if (pos < size && data[pos] == 0xFF) {
            ++pos; // nothing pending at this read
            return false;
        }
        if (pos < size) {
            const size_t n = std::min<size_t>(data[pos], size - pos - 1);
            buffer.append(reinterpret_cast<const char *>(data + pos + 1), int(n));
            pos += n + 1;
            return true;
        }
        buffer.append(char(filler ? filler() : 0));
        return true;
    }

    std::function<uint8_t()> filler;

private:
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    int kind;
    int reads = 0;
};
