#pragma once

// A card's transport played by the test: the board's answer to each command code is scripted
// from the protocol's reply layouts, every command and every list chunk is recorded, answers
// can be withheld or fail, and it can run as the virtual card.
#include "Transfer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class ScriptedTransfer : public Transfer
{
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit ScriptedTransfer(CommType type = COMM_USB, UsbSpped speed = USB_SPEED_HIGH);

    // A reply as the board sends it: the echoed code, then data bytes 2, 3, ... padded with
    // zeros to `length` bytes.
    static Bytes reply(std::uint16_t code, Bytes data, std::size_t length = 12);

    // The answer to every later command of this code (replaces the default echo).
    void answer(std::uint16_t code, Bytes full);
    // Answers used one per exchange before the standing one.
    void answerOnce(std::uint16_t code, Bytes full);
    // The next `times` exchanges of this code fail as a board that does not answer; -1 for ever.
    void withhold(std::uint16_t code, int times = -1);
    // The next `times` list chunks are not acknowledged; -1 for ever.
    void failData(int times = -1);
    // Called for each command before it is answered, on the caller's thread.
    void onCommand(std::function<void(std::uint16_t code)> hook);

    void setOpen(bool open) { m_open = open; }
    void setOpenFails(bool fails) { m_openFails = fails; }

    // What reached the board, in order.
    std::vector<Bytes> commands() const;
    std::vector<Bytes> chunks() const;
    std::vector<Bytes> rawWrites() const;
    std::vector<std::uint16_t> codes() const;
    int count(std::uint16_t code) const;
    void clearRecord();
    int closes() const { return m_closes; }

    bool isOpen() const override;
    bool openDev() override;
    void closeDev() override;
    bool readPort(PortType port, std::uint8_t *dst, int capacity, int &outLen, std::uint8_t &outSeq, bool &outOk,
                  bool check) override;
    bool writeData(const std::uint8_t *data, int size, int retry) override;
    bool writeCmd(const std::uint8_t *data, int size, int retry) override;
    bool writeAndReadCmd(std::uint8_t *cmd, int size, std::uint8_t *reply, int &replyLen, bool checkCode) override;
    bool writeAndReadData(std::uint8_t *data, int size, std::uint8_t *reply, int &replyLen, bool checkCode) override;

protected:
    bool readPortCore(PortType, TransferPackage *) override { return false; }
    bool writePortCore(PortType, TransferPackage *) override { return false; }

private:
    mutable std::mutex m_lock;
    bool m_open = true;
    bool m_openFails = false;
    int m_closes = 0;
    std::map<std::uint16_t, Bytes> m_standing;
    std::map<std::uint16_t, std::deque<Bytes>> m_once;
    std::map<std::uint16_t, int> m_withheld;
    int m_dataFailures = 0;
    std::function<void(std::uint16_t)> m_hook;
    std::vector<Bytes> m_commands;
    std::vector<Bytes> m_chunks;
    std::vector<Bytes> m_rawWrites;
};
