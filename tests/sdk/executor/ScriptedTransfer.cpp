#include "ScriptedTransfer.h"

#include <algorithm>
#include <cstring>

ScriptedTransfer::ScriptedTransfer(CommType type, UsbSpped speed)
{
    m_eType = type;
    m_eUsbSpeed = speed;
    m_strDevPath = "scripted";
}

ScriptedTransfer::Bytes ScriptedTransfer::reply(std::uint16_t code, Bytes data, std::size_t length)
{
    Bytes full{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    full.insert(full.end(), data.begin(), data.end());
    if (full.size() < length)
        full.resize(length, 0);
    return full;
}

void ScriptedTransfer::answer(std::uint16_t code, Bytes full)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_standing[code] = std::move(full);
}

void ScriptedTransfer::answerOnce(std::uint16_t code, Bytes full)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_once[code].push_back(std::move(full));
}

void ScriptedTransfer::withhold(std::uint16_t code, int times)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_withheld[code] = times;
}

void ScriptedTransfer::failData(int times)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_dataFailures = times;
}

void ScriptedTransfer::onCommand(std::function<void(std::uint16_t)> hook)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_hook = std::move(hook);
}

std::vector<ScriptedTransfer::Bytes> ScriptedTransfer::commands() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_commands;
}

std::vector<ScriptedTransfer::Bytes> ScriptedTransfer::chunks() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_chunks;
}

std::vector<ScriptedTransfer::Bytes> ScriptedTransfer::rawWrites() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rawWrites;
}

std::vector<std::uint16_t> ScriptedTransfer::codes() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::uint16_t> out;
    for (const Bytes &cmd : m_commands)
        out.push_back(cmd.size() >= 2 ? static_cast<std::uint16_t>(cmd[0] << 8 | cmd[1]) : 0);
    return out;
}

int ScriptedTransfer::count(std::uint16_t code) const
{
    const std::vector<std::uint16_t> all = codes();
    return static_cast<int>(std::count(all.begin(), all.end(), code));
}

void ScriptedTransfer::clearRecord()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_commands.clear();
    m_chunks.clear();
    m_rawWrites.clear();
}

bool ScriptedTransfer::isOpen() const
{
    return m_open || m_bVirtual;
}

bool ScriptedTransfer::openDev()
{
    if (m_openFails)
        return false;
    m_open = true;
    return true;
}

void ScriptedTransfer::closeDev()
{
    m_open = false;
    ++m_closes;
}

bool ScriptedTransfer::readPort(PortType, std::uint8_t *, int, int &outLen, std::uint8_t &outSeq, bool &outOk, bool)
{
    outLen = 0;
    outSeq = 0;
    outOk = false;
    return false;
}

bool ScriptedTransfer::writeData(const std::uint8_t *data, int size, int)
{
    return writeCmd(data, size, 0);
}

bool ScriptedTransfer::writeCmd(const std::uint8_t *data, int size, int)
{
    if (!isOpen() || !data || size <= 0)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_rawWrites.emplace_back(data, data + size);
    return true;
}

bool ScriptedTransfer::writeAndReadCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen,
                                       bool checkCode)
{
    if (!isOpen() || !cmd || size <= 0)
        return false;
    const std::uint16_t code = size >= 2 ? static_cast<std::uint16_t>(cmd[0] << 8 | cmd[1]) : 0;
    std::function<void(std::uint16_t)> hook;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_commands.emplace_back(cmd, cmd + size);
        hook = m_hook;
    }
    if (hook)
        hook(code);
    // The virtual card answers every exchange without touching the reply.
    if (m_bVirtual)
        return true;
    Bytes answer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto withheld = m_withheld.find(code);
        if (withheld != m_withheld.end() && withheld->second != 0) {
            if (withheld->second > 0)
                --withheld->second;
            return false;
        }
        auto once = m_once.find(code);
        if (once != m_once.end() && !once->second.empty()) {
            answer = once->second.front();
            once->second.pop_front();
        } else if (m_standing.count(code)) {
            answer = m_standing[code];
        } else {
            answer = ScriptedTransfer::reply(code, {});
        }
    }
    // The transport refuses an answer that does not echo the code, as the real one does.
    if (checkCode && answer.size() >= 2 && (answer[0] != cmd[0] || answer[1] != cmd[1]))
        return false;
    const int n = std::min(replyLen, static_cast<int>(answer.size()));
    std::memcpy(reply, answer.data(), static_cast<std::size_t>(n));
    replyLen = n;
    return true;
}

bool ScriptedTransfer::writeAndReadData(std::uint8_t *data, int size, std::uint8_t *reply, int &replyLen, bool)
{
    if (!isOpen() || !data || size <= 0)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_chunks.emplace_back(data, data + size);
        if (m_bVirtual)
            return true;
        if (m_dataFailures != 0) {
            if (m_dataFailures > 0)
                --m_dataFailures;
            return false;
        }
    }
    const int n = std::min(replyLen, 2);
    std::memcpy(reply, data, static_cast<std::size_t>(n));
    replyLen = n;
    return true;
}
