// Replies of a JCZ board as the USB link hands them over: the status, signature, position,
// axis and input readers take any bytes without a crash and keep their flags consistent.
#include "Protocol_JCZFiber_Thread.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Protocol_JCZFiber_Thread *thread = [] {
        auto *t = new Protocol_JCZFiber_Thread(nullptr);
        JczThreadSettings s;
        s.startFrameBit = 0;
        s.startMarkBit = 1;
        s.stopMarkBit = 15;
        s.doorBit = 7;
        s.doorHigh = false;
        t->applySettings(s);
        return t;
    }();
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    thread->parseStatus(reply);
    if (reply.size() >= 7 && thread->busy != ((quint8(reply[6]) & 0x04) != 0))
        std::abort();
    thread->parseInputs(reply);
    const QByteArray identity = reply.left(reply.size() / 2);
    const int kind = Protocol_JCZFiber_Thread::signatureKind(identity, reply);
    if (kind < -1 || kind > 6 || (kind == -1) != (reply.size() < 8))
        std::abort();
    int x = 0x8000, y = 0x8000;
    if (!Protocol_JCZFiber_Thread::decodePosition(reply, x, y) && (x != 0x8000 || y != 0x8000))
        std::abort();
    if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF)
        std::abort();
    int position = 0;
    if (Protocol_JCZFiber_Thread::decodeAxisPosition(reply, position) && (position > 0xFFFFFF || position < -0xFFFFFF))
        std::abort();
    thread->takeDoorTrigger();
    thread->takeStopTrigger();
    return 0;
}
