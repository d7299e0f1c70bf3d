#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Fixed-capacity circular byte buffer between a transport and its worker thread. One producer
// and one consumer; every change happens under the ring's mutex, the count may be read without.
class ByteRing
{
public:
    explicit ByteRing(int capacity);
    ~ByteRing();
    ByteRing(const ByteRing &) = delete;
    ByteRing &operator=(const ByteRing &) = delete;

    // Stores as much of the bytes as fits; answers how many were stored.
    int Put(const char *bytes, int n);
    // Removes up to n bytes into buffer; answers how many were taken.
    int Take(char *buffer, int n);
    // Within the first n bytes, finds the first CR or LF and takes the line up to and including
    // the whole CR/LF run that follows; nothing is taken when there is no line end.
    int TakeLine(QByteArray &line, int n);
    void Clear();
    // Waits up to ms milliseconds for bytes the consumer has not looked at yet: bytes put since
    // its last take, or left over by a take of a line. A leftover without a line end does not
    // count, so a reader waiting for the rest of a line does not spin. True when there are some.
    bool WaitForData(int ms);

    int Count() const { return count.load(std::memory_order_acquire); }
    int Free() const { return capacity - Count(); }
    int Capacity() const { return capacity; }

private:
    int takeLocked(char *buffer, int n);

    int writePos = 0;
    int readPos = 0;
    std::atomic<int> count{0};
    const int capacity;
    char *data;
    bool unseen = false;
    std::mutex mutex;
    std::condition_variable arrived;
};
