#pragma once

#include "ExecutorExport.h"
#include "thread/Mutex.h"

#include <cstdint>
#include <deque>

class QrxCmd;

// A locked queue of list commands that owns them and counts their bytes; drained in chunks
// that never split a command.
class EXECUTOR_API QrxCmdList
{
public:
    QrxCmdList() = default;
    QrxCmdList(const QrxCmdList &) = delete;
    QrxCmdList &operator=(const QrxCmdList &) = delete;
    ~QrxCmdList();

    // Takes ownership; returns the new byte total.
    std::uint32_t append(QrxCmd *cmd);
    // Throws std::out_of_range past the end.
    QrxCmd *at(int i);
    int count();
    // Read without the lock: may be stale by one operation.
    std::uint32_t totalBytes() const { return m_total; }
    // The oldest commands that fit maxBytes, back to back in a zero-filled buffer of at least
    // 12 bytes that the caller frees with delete[]; null when the list is empty or its oldest
    // command alone is longer than maxBytes (len is then untouched).
    std::uint8_t *take(std::uint32_t &len, std::uint32_t maxBytes);
    void clear();

private:
    utils::Mutex m_mutex;
    std::deque<QrxCmd *> m_cmds;
    std::uint32_t m_total = 0;
};
