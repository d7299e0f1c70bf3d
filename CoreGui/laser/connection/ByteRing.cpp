/*
 * Passes bytes from a producer to a consumer through a circular buffer. Put wakes a waiting
 * consumer, and Take and TakeLine share takeLocked, which expects the mutex to be held already.
 * The unseen flag, not the count, decides whether WaitForData returns early.
 */
#include "ByteRing.h"

#include <chrono>
#include <cstring>

ByteRing::ByteRing(int capacity_)
    : capacity(capacity_ > 0 ? capacity_ : 1), data(new char[size_t(capacity)])
{
}

ByteRing::~ByteRing()
{
    Clear();
    delete[] data;
}

int ByteRing::Put(const char *bytes, int n)
{
    if (n <= 0 || !bytes)
        return 0;
    int stored = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stored = qMin(n, capacity - count.load());
        // The copy splits at the end of the buffer: with capacity 8 and writePos 6, five bytes go
        // two to the end and three to the start, leaving writePos at 3.
        const int first = qMin(stored, capacity - writePos);
        std::memcpy(data + writePos, bytes, size_t(first));
        std::memcpy(data, bytes + first, size_t(stored - first));
        writePos = (writePos + stored) % capacity;
        count.fetch_add(stored, std::memory_order_release);
        if (stored > 0)
            unseen = true;
    }
    if (stored > 0)
        arrived.notify_all();
    return stored;
}

int ByteRing::takeLocked(char *buffer, int n)
{
    const int taken = qMin(n, count.load());
    if (taken <= 0)
        return 0;
    const int first = qMin(taken, capacity - readPos);
    std::memcpy(buffer, data + readPos, size_t(first));
    std::memcpy(buffer + first, data, size_t(taken - first));
    readPos = (readPos + taken) % capacity;
    count.fetch_sub(taken, std::memory_order_release);
    unseen = count.load() > 0;
    return taken;
}

int ByteRing::Take(char *buffer, int n)
{
    if (n <= 0 || !buffer)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    return takeLocked(buffer, n);
}

int ByteRing::TakeLine(QByteArray &line, int n)
{
    std::lock_guard<std::mutex> lock(mutex);
    const int len = qMin(n, count.load());
    auto at = [this](int i) { return data[(readPos + i) % capacity]; };
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    int end = 0;
    while (end < len && !isEnd(at(end)))
        ++end;
    if (end == len) {
        // Cleared only when the whole content was searched; if n cut the search short, unread
        // bytes may still hold a line end.
        if (len == count.load())
            unseen = false;
        return 0;
    }
    while (end < len && isEnd(at(end)))
        ++end;
    line.resize(end);
    // The mutex is not recursive, so calling Take here would lock it twice.
    return takeLocked(line.data(), end);
}

void ByteRing::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    readPos = 0;
    writePos = 0;
    count.store(0, std::memory_order_release);
    unseen = false;
}

bool ByteRing::WaitForData(int ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (ms <= 0)
        return unseen;
    return arrived.wait_for(lock, std::chrono::milliseconds(ms), [this] { return unseen; });
}
