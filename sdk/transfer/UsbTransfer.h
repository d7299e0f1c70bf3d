#pragma once

#include "Transfer.h"
#include "TransferExport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class UsbDevice;

// The transfer of USB boards (0x04B4:0x1004): four bulk endpoints, command and data channel
// each way. A board is addressed by its index among the attached boards.
class TRANSFER_API UsbTransfer : public Transfer
{
public:
    static constexpr std::uint16_t VendorId = 0x04B4;
    static constexpr std::uint16_t ProductId = 0x1004;
    static constexpr std::uint8_t DataOut = 0x02;
    static constexpr std::uint8_t CmdOut = 0x06;
    static constexpr std::uint8_t DataIn = 0x84;
    static constexpr std::uint8_t CmdIn = 0x88;

    explicit UsbTransfer(const UsbControlParam &param);
    ~UsbTransfer() override;

    bool isOpen() const override;
    bool openDev() override;
    void closeDev() override;
    virtual std::int16_t getDevIndex();
    virtual void setDevIndex(std::int16_t index);

    static int getDeviceList(std::map<std::string, DevPar> &list, bool open);
    static int getDeviceCount();

protected:
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;

private:
    void getCommError();
    // Opens the device of m_sDevIndex with the board's ids and endpoints; false leaves it closed.
    bool openBoard();

    std::string m_strLastError;
    std::int16_t m_sDevIndex;
    std::unique_ptr<UsbDevice> m_pDevice;
};
