#include "QrxCmdList.h"

#include "QrxCmd.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

QrxCmdList::~QrxCmdList()
{
    clear();
}

std::uint32_t QrxCmdList::append(QrxCmd *cmd)
{
    std::lock_guard<utils::Mutex> hold(m_mutex);
    m_cmds.push_back(cmd);
    m_total += cmd->size();
    return m_total;
}

QrxCmd *QrxCmdList::at(int i)
{
    std::lock_guard<utils::Mutex> hold(m_mutex);
    if (i < 0 || static_cast<std::size_t>(i) >= m_cmds.size())
        throw std::out_of_range("QrxCmdList::at");
    return m_cmds[static_cast<std::size_t>(i)];
}

int QrxCmdList::count()
{
    std::lock_guard<utils::Mutex> hold(m_mutex);
    return static_cast<int>(m_cmds.size());
}

std::uint8_t *QrxCmdList::take(std::uint32_t &len, std::uint32_t maxBytes)
{
    std::lock_guard<utils::Mutex> hold(m_mutex);
    if (m_cmds.empty() || m_cmds.front()->size() > maxBytes)
        return nullptr;
    std::uint32_t bytes = 0;
    std::size_t n = 0;
    while (n < m_cmds.size() && bytes + m_cmds[n]->size() <= maxBytes)
        bytes += m_cmds[n++]->size();
    len = bytes < 12 ? 12 : bytes;
    auto *chunk = new std::uint8_t[len + 1]();
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        QrxCmd *cmd = m_cmds.front();
        m_cmds.pop_front();
        std::memcpy(chunk + at, cmd->data(), cmd->size());
        at += cmd->size();
        m_total -= cmd->size();
        delete cmd;
    }
    if (m_cmds.empty())
        std::deque<QrxCmd *>().swap(m_cmds);
    return chunk;
}

void QrxCmdList::clear()
{
    std::lock_guard<utils::Mutex> hold(m_mutex);
    for (QrxCmd *cmd : m_cmds)
        delete cmd;
    std::deque<QrxCmd *>().swap(m_cmds);
    m_total = 0;
}
