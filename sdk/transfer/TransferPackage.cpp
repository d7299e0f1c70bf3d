#include "TransferPackage.h"

#include "TransferInternal.h"

#include "log/Logger.h"

#include <algorithm>
#include <cstring>

using transfer_internal::Module;

namespace {

constexpr std::uint32_t CapacityStep = 512;
// Replies shorter than this cannot carry an acknowledgement (payload of 12 bytes).
constexpr int AckPackageLen = 20;

const std::uint8_t ReceivedFirstEnlarge[2] = {0xFA, 0x01};
const std::uint8_t ReceivedFirstPlain[2] = {0xFB, 0xFB};
const std::uint8_t ReceivedAgainEnlarge[2] = {0xFA, 0x02};
const std::uint8_t ReceivedAgainPlain[2] = {0xFA, 0xFA};
const std::uint8_t ResendEnlarge[2] = {0xFA, 0x03};
const std::uint8_t ResendPlain[2] = {0xFC, 0xFC};

} // namespace

TransferPackage::TransferPackage()
    : m_usPackageLen(0)
    , m_uCapacity(DefaultCapacity)
    , m_pBuffer(new std::uint8_t[DefaultCapacity]())
{
}

TransferPackage::~TransferPackage()
{
    delete[] m_pBuffer;
}

int TransferPackage::paddedLength(int n, bool enlarge)
{
    if (!enlarge)
        return n;
    const int even = n + (n & 1);
    return std::max(even, 12);
}

std::uint8_t TransferPackage::byteAt(std::uint32_t pos) const
{
    return pos < m_uCapacity ? m_pBuffer[pos] : 0;
}

bool TransferPackage::isHeaderOK() const
{
    return m_uCapacity >= 2 && m_pBuffer[0] == 0xFE && m_pBuffer[1] == 0xFF;
}

bool TransferPackage::isPackageLenOK() const
{
    if (m_usPackageLen <= FrameBytes || m_usPackageLen > m_uCapacity)
        return false;
    const std::uint16_t field = static_cast<std::uint16_t>(m_pBuffer[2] << 8 | m_pBuffer[3]);
    return field == m_usPackageLen;
}

std::uint8_t TransferPackage::expectedCheckByte() const
{
    const std::uint32_t l = m_usPackageLen;
    return static_cast<std::uint8_t>(byteAt(6) + byteAt(7) + byteAt(l - 4) + byteAt(l - 3));
}

bool TransferPackage::isPackageOK() const
{
    return isPackageLenOK() && isHeaderOK() && m_pBuffer[m_usPackageLen - 1] == expectedCheckByte();
}

bool TransferPackage::setData(const std::uint8_t *src, std::uint32_t size, std::uint32_t pos)
{
    if (src == nullptr || size == 0) {
        Logger(LogLevel_Error, Module, "TransferPackage setData failed datasize=%d", static_cast<int>(size));
        return false;
    }
    if (pos < m_uCapacity)
        std::memcpy(m_pBuffer + pos, src, std::min(size, m_uCapacity - pos));
    return true;
}

bool TransferPackage::setData(const std::uint8_t *src, std::uint32_t size)
{
    m_usPackageLen = static_cast<std::uint16_t>(size);
    incCapacity(size);
    return setData(src, size, 0);
}

bool TransferPackage::getData(std::uint8_t *dst, std::uint32_t size, std::uint32_t pos) const
{
    if (dst == nullptr || size == 0)
        return false;
    if (pos < m_uCapacity)
        std::memcpy(dst, m_pBuffer + pos, std::min(size, m_uCapacity - pos));
    return true;
}

bool TransferPackage::getData(std::uint8_t *dst, std::uint32_t size) const
{
    return getData(dst, size, 0);
}

bool TransferPackage::checkData(const std::uint8_t *data, std::uint32_t size, std::uint32_t pos) const
{
    if (data == nullptr || size == 0 || static_cast<std::uint64_t>(size) + pos > m_uCapacity)
        return false;
    return std::memcmp(m_pBuffer + pos, data, size) == 0;
}

void TransferPackage::init()
{
    std::memset(m_pBuffer, 0, m_uCapacity);
    m_usPackageLen = 0;
    setHeader(Header);
}

bool TransferPackage::init(const std::uint8_t *data, int size, bool enlarge)
{
    init();
    if (data == nullptr || size <= 0)
        return false;
    const int length = paddedLength(size, enlarge) + FrameBytes;
    if (length > 0xFFFF)
        return false;
    setPackageLen(static_cast<std::uint16_t>(length));
    const bool copied = setData(data, static_cast<std::uint32_t>(size), 6);
    calcCheckSum();
    return copied;
}

void TransferPackage::incCapacity(std::uint32_t size)
{
    if (size <= m_uCapacity)
        return;
    const std::uint32_t grow = (size - m_uCapacity + CapacityStep - 1) / CapacityStep * CapacityStep;
    setCapacity(m_uCapacity + grow);
}

void TransferPackage::setCapacity(std::uint32_t size)
{
    if (size <= m_uCapacity)
        return;
    auto *buffer = new std::uint8_t[size]();
    std::memcpy(buffer, m_pBuffer, m_uCapacity);
    delete[] m_pBuffer;
    m_pBuffer = buffer;
    m_uCapacity = size;
}

const std::uint8_t *TransferPackage::getDataPtr() const
{
    return m_pBuffer;
}

std::uint8_t *TransferPackage::getDataPtr()
{
    return m_pBuffer;
}

bool TransferPackage::setPackageLen(std::uint16_t length)
{
    if (length <= FrameBytes)
        return false;
    m_usPackageLen = length;
    incCapacity(length);
    m_pBuffer[2] = static_cast<std::uint8_t>(length >> 8);
    m_pBuffer[3] = static_cast<std::uint8_t>(length);
    return true;
}

bool TransferPackage::setPackageLenCore(std::uint16_t length)
{
    m_usPackageLen = length;
    return true;
}

bool TransferPackage::setHeader(std::uint16_t header)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8)};
    return setData(bytes, 2) && header == Header;
}

void TransferPackage::calcCheckSum()
{
    if (m_usPackageLen == 0) {
        Logger(LogLevel_Error, Module, "TransferPackage::calcCheckSum m_usPackageLen failed");
        return;
    }
    if (!isPackageLenOK())
        return;
    m_pBuffer[m_usPackageLen - 1] = expectedCheckByte();
}

TransferPackage::UnionChar TransferPackage::getSeqReCh() const
{
    return UnionChar{m_pBuffer[4]};
}

void TransferPackage::setSeqReCh(std::uint8_t channel, std::uint8_t sequence, std::uint8_t retry)
{
    m_pBuffer[4] = static_cast<std::uint8_t>(channel << 7 | (retry & 7) << 4 | (sequence & 15));
}

void TransferPackage::setSeqReCh(UnionChar value)
{
    m_pBuffer[4] = value.value;
}

std::uint8_t TransferPackage::getMsgChannel() const
{
    return m_pBuffer[4] >> 7;
}

void TransferPackage::setMsgChannel(std::uint8_t channel, std::uint8_t retry)
{
    m_pBuffer[4] = static_cast<std::uint8_t>(channel << 7 | (retry & 7) << 4 | (m_pBuffer[4] & 15));
}

void TransferPackage::incrementRetryNum()
{
    const std::uint8_t retry = ((m_pBuffer[4] >> 4) + 1) & 7;
    m_pBuffer[4] = static_cast<std::uint8_t>((m_pBuffer[4] & 0x8F) | retry << 4);
}

TransferPackage::UnionChar TransferPackage::getNetERRKeep() const
{
    return UnionChar{m_pBuffer[5]};
}

void TransferPackage::setBroadCast()
{
    m_pBuffer[5] = 0x10;
}

std::uint8_t TransferPackage::getPara0() const
{
    return m_pBuffer[8];
}

std::uint8_t TransferPackage::getPara1() const
{
    return m_pBuffer[9];
}

bool TransferPackage::retryBitsSet() const
{
    return (m_pBuffer[4] & 0x70) != 0;
}

bool TransferPackage::ackIs(const std::uint8_t pattern[2]) const
{
    return m_usPackageLen >= AckPackageLen && checkData(pattern, 2, 6);
}

bool TransferPackage::isMsgReceivedFirst(bool enlarge) const
{
    if (retryBitsSet())
        return false;
    if (m_usPackageLen < AckPackageLen) {
        Logger(LogLevel_Error, Module, "isMsgReceivedFirst check package size failed: need size=%d recv size=%d", 12,
               static_cast<int>(m_usPackageLen) - FrameBytes);
        return false;
    }
    if (!ackIs(enlarge ? ReceivedFirstEnlarge : ReceivedFirstPlain)) {
        Logger(LogLevel_Error, Module, "isMsgReceivedFirst checkData failed");
        return false;
    }
    return true;
}

bool TransferPackage::isMsgReceivedNotFirst(bool enlarge) const
{
    if (!retryBitsSet()) {
        Logger(LogLevel_Error, Module, "isMsgReceivedNotFirst check retry_send flag failed");
        return false;
    }
    if (m_usPackageLen < AckPackageLen) {
        Logger(LogLevel_Error, Module, "isMsgReceivedNotFirst check package size failed: need size=%d recv size=%d", 12,
               static_cast<int>(m_usPackageLen) - FrameBytes);
        return false;
    }
    // A resend request or any other answer to a resend is no acknowledgement: the chunk goes
    // again rather than being taken as delivered.
    if (!ackIs(enlarge ? ReceivedAgainEnlarge : ReceivedAgainPlain)) {
        Logger(LogLevel_Error, Module, "isMsgReceivedNotFirst checkData failed");
        return false;
    }
    return true;
}

bool TransferPackage::isMsgReceived(bool enlarge) const
{
    return isMsgReceivedFirst(enlarge) || isMsgReceivedNotFirst(enlarge);
}

bool TransferPackage::isMsgAskResend(bool enlarge) const
{
    return ackIs(enlarge ? ResendEnlarge : ResendPlain);
}
