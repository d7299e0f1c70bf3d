#pragma once

#include "TransferExport.h"

#include <cstdint>

// One framed packet of the board link: FE FF, big-endian length, sequence byte, flag byte,
// payload, tail byte and check byte. Owns a growable buffer; never copied, one per send or
// receive.
class TRANSFER_API TransferPackage
{
public:
    // A whole header byte (sequence byte or flag byte).
    union UnionChar {
        std::uint8_t value;
    };

    static constexpr std::uint32_t DefaultCapacity = 1536;
    static constexpr std::uint16_t Header = 0xFFFE;
    // Bytes around the payload: header, length, sequence, flag, tail, check.
    static constexpr int FrameBytes = 8;

    TransferPackage();
    virtual ~TransferPackage();
    TransferPackage(const TransferPackage &) = delete;
    TransferPackage &operator=(const TransferPackage &) = delete;

    virtual bool isHeaderOK() const;
    virtual bool isPackageOK() const;
    virtual bool isPackageLenOK() const;
    virtual bool setData(const std::uint8_t *src, std::uint32_t size, std::uint32_t pos);
    virtual bool setData(const std::uint8_t *src, std::uint32_t size);
    virtual bool getData(std::uint8_t *dst, std::uint32_t size, std::uint32_t pos) const;
    virtual bool getData(std::uint8_t *dst, std::uint32_t size) const;
    virtual void init();
    virtual bool init(const std::uint8_t *data, int size, bool enlarge);
    virtual void incCapacity(std::uint32_t size);
    virtual void setCapacity(std::uint32_t size);
    virtual const std::uint8_t *getDataPtr() const;
    virtual std::uint8_t *getDataPtr();

    // The padded payload length of n caller bytes: even and at least 12 with enlarge.
    static int paddedLength(int n, bool enlarge);

    std::uint32_t getCapacity() const { return m_uCapacity; }
    std::uint16_t getPackageLen() const { return m_usPackageLen; }
    bool checkData(const std::uint8_t *data, std::uint32_t size, std::uint32_t pos) const;

    bool setPackageLen(std::uint16_t length);
    bool setPackageLenCore(std::uint16_t length);
    bool setHeader(std::uint16_t header);
    void calcCheckSum();

    UnionChar getSeqReCh() const;
    void setSeqReCh(std::uint8_t channel, std::uint8_t sequence, std::uint8_t retry);
    void setSeqReCh(UnionChar value);
    std::uint8_t getMsgChannel() const;
    void setMsgChannel(std::uint8_t channel, std::uint8_t retry);
    void incrementRetryNum();
    UnionChar getNetERRKeep() const;
    void setBroadCast();
    std::uint8_t getPara0() const;
    std::uint8_t getPara1() const;

    bool isMsgReceivedFirst(bool enlarge) const;
    bool isMsgReceivedNotFirst(bool enlarge) const;
    bool isMsgReceived(bool enlarge) const;
    bool isMsgAskResend(bool enlarge) const;

private:
    // The byte at pos, 0 beyond the buffer.
    std::uint8_t byteAt(std::uint32_t pos) const;
    std::uint8_t expectedCheckByte() const;
    bool retryBitsSet() const;
    // Bytes 6 and 7 against an acknowledgement pattern, for a reply of at least 20 bytes.
    bool ackIs(const std::uint8_t pattern[2]) const;

    std::uint16_t m_usPackageLen;
    std::uint32_t m_uCapacity;
    std::uint8_t *m_pBuffer;
};
