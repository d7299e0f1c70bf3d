#pragma once

#include "ExecutorExport.h"

#include <cstdint>

// One board command: a 16-bit code and its parameter bytes, held exactly as they go on the wire.
// Multi-byte parameters are stored big-endian whatever the machine. A setter whose field would
// end past the buffer, or start before it, writes nothing.
class EXECUTOR_API QrxCmd
{
public:
    // dataForm: the 12-byte form of board protocol 0; otherwise the 4-byte form that carries
    // its length in byte 2.
    QrxCmd(std::uint16_t code, bool dataForm);
    QrxCmd(const QrxCmd &) = delete;
    QrxCmd &operator=(const QrxCmd &) = delete;
    virtual ~QrxCmd();

    // A fresh zeroed buffer of dataLen + 4 bytes with the code in front; withLength also writes
    // the low byte of the total length at offset 2 and the tag at offset 3.
    void resize(std::uint16_t dataLen, bool withLength);
    // Writes at buffer offset 4 + offset; without raw the value held in machine order lands big-endian.
    void setBytes(int offset, const std::uint8_t *src, int len, bool raw);
    void setBit(int offset, int bit, bool on);
    void setWord1(std::uint16_t value);
    void setWord2(std::uint16_t value);
    void setWord3(std::uint16_t value);
    void setWord4(std::uint16_t value);
    void setWord5(std::uint16_t value);
    void setWord6(std::uint16_t value);
    void setByte(int offset, std::uint8_t value);
    void setU24(int offset, std::uint32_t value);
    void setU32(int offset, std::uint32_t value);
    void setTag(std::uint8_t value) { m_tag = value; }
    // A big-endian field of 1 to 4 bytes at an absolute buffer position, as the command tables
    // give it; the parameter setters above count from offset 4.
    void setField(long position, std::uint32_t value, int bytes);

    std::uint16_t code() const { return m_code; }
    std::uint16_t size() const { return m_size; }
    bool isDataForm() const { return m_dataForm; }
    const std::uint8_t *data() const { return m_buffer; }
    std::uint8_t *data() { return m_buffer; }

    // Reply data byte i stands at offset i + 2, behind the echoed code.
    static std::uint8_t replyByte(const std::uint8_t *reply, std::uint32_t i) { return reply[i + 2]; }
    static std::uint16_t replyWord(const std::uint8_t *reply, std::uint32_t i) { return readWord(reply + i + 2); }
    static std::uint16_t readWord(const std::uint8_t *p)
    {
        return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }

private:
    bool fits(long offset, long len) const;

    std::uint16_t m_code;
    std::uint16_t m_size;
    std::uint8_t m_tag = 0;
    std::uint8_t *m_buffer = nullptr;
    bool m_hostBigEndian;
    bool m_dataForm;
};
