#pragma once

#include "UsbAccess.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <cstring>
#include <functional>

// A JCZ galvo board that exists only in the test, at the raw USB seam, so that the real libusb
// connection carries every byte: 12-byte commands answered with 8 bytes (none for a correction
// table entry), 3072-byte list packets recorded, control transfers recorded. A small state
// machine answers busy after a list start, paused between pause and resume, and ready unless
// held low.
class FakeJczBoard : public UsbAccess
{
public:
    struct Event
    {
        int opcode = 0; // 0 for a list packet
        int p[5] = {0, 0, 0, 0, 0};
        QByteArray packet;
    };
    struct Control
    {
        int requestType, request, value, index;
        QByteArray data;
    };

    // Knobs.
    quint16 productId = 0x9899;
    quint8 signature[2] = {0x02, 0x4C}; // bytes 2 and 3 of the 0x0007(1) reply
    quint8 identityByte4 = 0x00;        // byte 4 of the 0x0009 reply
    quint16 inputs = 0;                 // the input lines, 1 = on (the board sends them inverted)
    quint16 positionX = 0x8000, positionY = 0x8000;
    int axisPosition = 0;
    int busyPollsAfterStart = 0;        // status replies that read busy after 0x0005, until a stop
    bool holdReadyLow = false;
    bool busyAtRest = false;            // every status reply reads busy, as a board busy on its own
    int readyLowAfterPackets = 0;       // once it has taken this many more list packets, holdReadyLow
    bool axisMoving = false;
    // A motor on the external axis: after each move command (0x0029) the axis reads moving in
    // this many status replies, that of the command included, and then stands at the move's end
    // (0: there at once, its moving never seen). -1: no motor, axisMoving and axisPosition are
    // the test's.
    int motorReplies = -1;
    bool motorRelative = false; // the moves go from where the axis stands
    int shortWrites = 0;                // the next writes transfer one byte less
    int emptyReads = 0;                 // the next reads time out
    bool present = true;
    bool opensOk = true;                // false: listed, but held by another program

    QVector<Event> events()
    {
        QMutexLocker lock(&mutex);
        return log;
    }
    QVector<Control> controls()
    {
        QMutexLocker lock(&mutex);
        return controlLog;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        log.clear();
        controlLog.clear();
    }
    void set(const std::function<void(FakeJczBoard &)> &change)
    {
        QMutexLocker lock(&mutex);
        change(*this);
    }
    // The list in hand is over and later lists run through, as on a board that lost it.
    void dropRun()
    {
        QMutexLocker lock(&mutex);
        busyPolls = busyPollsAfterStart = 0;
        paused = false;
    }
    // The motor's move in hand is over now.
    void endMove()
    {
        QMutexLocker lock(&mutex);
        if (motorLeft > 0)
            arrive();
    }
    int opens()
    {
        QMutexLocker lock(&mutex);
        return openCount;
    }

    int init() override { return 0; }
    void exit() override {}
    int getDeviceList(QVector<UsbDeviceRecord> &out) override
    {
        QMutexLocker lock(&mutex);
        out.clear();
        if (present)
            out.append({0, 0x9588, productId, 3, nullptr});
        return 0;
    }
    void freeDeviceList() override {}
    QString serialNumber(const UsbDeviceRecord &) override { return QStringLiteral("JCZ-1"); }
    int open(const UsbDeviceRecord &, void **handle) override
    {
        QMutexLocker lock(&mutex);
        if (!opensOk)
            return -6; // busy
        ++openCount;
        replies.clear();
        *handle = this;
        return 0;
    }
    void close(void *) override {}
    int kernelDriverActive(void *, int) override { return 0; }
    int detachKernelDriver(void *, int) override { return 0; }
    int claimInterface(void *, int) override { return 0; }
    int releaseInterface(void *, int) override { return 0; }
    int bulkTransfer(void *, unsigned char endpoint, unsigned char *data, int length, int *transferred,
                     unsigned int) override
    {
        QMutexLocker lock(&mutex);
        if (endpoint == 0x88) {
            if (emptyReads > 0) {
                --emptyReads;
                return -7;
            }
            if (replies.isEmpty())
                return -7;
            const int n = qMin(length, replies.size());
            std::memcpy(data, replies.constData(), size_t(n));
            replies.remove(0, n);
            *transferred = n;
            return 0;
        }
        if (endpoint != 0x02)
            return -1;
        if (shortWrites > 0) {
            --shortWrites;
            *transferred = length - 1;
            return 0;
        }
        *transferred = length;
        const QByteArray bytes(reinterpret_cast<const char *>(data), length);
        if (length == 3072) {
            Event e;
            e.packet = bytes;
            log.append(e);
            if (readyLowAfterPackets > 0 && --readyLowAfterPackets == 0)
                holdReadyLow = true;
        } else if (length == 12) {
            command(bytes);
        }
        return 0;
    }
    int controlTransfer(void *, quint8 requestType, quint8 request, quint16 value, quint16 index, unsigned char *data,
                        quint16 length, unsigned int) override
    {
        QMutexLocker lock(&mutex);
        controlLog.append({requestType, request, value, index,
                           QByteArray(reinterpret_cast<const char *>(data), length)});
        return length;
    }
    QString errorText(int code) override { return QStringLiteral("fake %1").arg(code); }

    static int word(const QByteArray &b, int offset)
    {
        return quint8(b[offset]) | quint8(b[offset + 1]) << 8;
    }

private:
    void command(const QByteArray &bytes)
    {
        Event e;
        e.opcode = word(bytes, 0);
        for (int i = 0; i < 5; ++i)
            e.p[i] = word(bytes, 2 + 2 * i);
        log.append(e);
        if (e.opcode == 0x0010)
            return;
        QByteArray r(8, '\0');
        r[0] = char(e.opcode & 0xFF);
        r[1] = char(e.opcode >> 8);
        switch (e.opcode) {
        case 0x0005:
            busyPolls = busyPollsAfterStart;
            break;
        case 0x0007:
            if (e.p[0] == 1) {
                r[2] = char(signature[0]);
                r[3] = char(signature[1]);
            }
            break;
        case 0x0009:
            r[4] = char(identityByte4);
            break;
        case 0x000C:
            put(r, 2, positionX);
            put(r, 4, positionY);
            break;
        case 0x0013:
            paused = false;
            break;
        case 0x001F:
            // A stopped list is over; the short list that follows runs at once.
            paused = false;
            busyPolls = 0;
            busyPollsAfterStart = 0;
            break;
        case 0x0020:
            paused = true;
            break;
        case 0x0025:
            put(r, 2, quint16(~inputs));
            break;
        case 0x0029:
            if (motorReplies >= 0) {
                const int m = e.p[0] | (e.p[1] & 0x7FFF) << 16;
                const int target = (e.p[1] & 0x8000) ? -m : m;
                motorEnd = motorRelative ? axisPosition + target : target;
                motorLeft = motorReplies;
                if (motorLeft == 0)
                    arrive();
            }
            break;
        case 0x002A: {
            const int m = axisPosition < 0 ? -axisPosition : axisPosition;
            r[2] = char(m & 0xFF);
            r[3] = char((m >> 8) & 0xFF);
            r[4] = char((m >> 16) & 0xFF);
            r[5] = char(axisPosition < 0 ? 0x80 : 0);
            break;
        }
        default:
            break;
        }
        quint8 status = 0;
        if (!holdReadyLow)
            status |= 0x20;
        if (paused)
            status |= 0x08;
        if (busyPolls > 0 || paused) {
            status |= 0x04;
            if (!paused)
                --busyPolls;
        }
        if (busyAtRest)
            status |= 0x04;
        if (axisMoving || motorLeft > 0)
            status |= 0x40;
        if (motorLeft > 0 && --motorLeft == 0)
            arrive();
        r[6] = char(status);
        replies.append(r);
    }
    void arrive()
    {
        motorLeft = 0;
        axisPosition = motorEnd;
    }
    static void put(QByteArray &r, int offset, quint16 v)
    {
        r[offset] = char(v & 0xFF);
        r[offset + 1] = char(v >> 8);
    }

    QMutex mutex{QMutex::Recursive};
    QByteArray replies;
    QVector<Event> log;
    QVector<Control> controlLog;
    int busyPolls = 0;
    int motorLeft = 0, motorEnd = 0;
    bool paused = false;
    int openCount = 0;
};
