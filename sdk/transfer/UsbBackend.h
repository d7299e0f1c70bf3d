#pragma once

#include "TransferExport.h"

#include <cstdint>
#include <memory>
#include <string>

// One opened USB board: its identity and one bulk transfer at a time (begin, wait, then finish
// or abort), as the USB transfer drives its four endpoints.
class TRANSFER_API UsbDevice
{
public:
    enum class Wait {
        Done,
        // Not finished within the wait; it may still finish.
        Pending,
        Failed,
    };

    virtual ~UsbDevice();

    virtual bool isValid() const = 0;
    virtual std::uint16_t vendorId() const = 0;
    virtual std::uint16_t productId() const = 0;
    virtual bool isHighSpeed() const = 0;
    // "usb:bus-ports", the key of the board in the device list.
    virtual std::string path() const = 0;
    virtual bool selectAltInterface(int alternate) = 0;
    virtual bool hasEndpoint(std::uint8_t address) const = 0;
    virtual void setTransferSize(std::uint8_t endpoint, int bytes) = 0;

    virtual bool begin(std::uint8_t endpoint, std::uint8_t *buffer, int length) = 0;
    virtual Wait wait(unsigned ms) = 0;
    virtual bool finish(int &transferred) = 0;
    // Cancels the transfer in flight and waits until it has wound up.
    virtual void abort() = 0;
    // Resets the endpoint after a failed transfer.
    virtual bool clearHalt(std::uint8_t endpoint) = 0;
    // Re-connects the board (a port reset).
    virtual bool reconnect() = 0;
    virtual std::string lastError() const = 0;
};

// The USB boards of the host: the one way the USB transfer reaches them. Tests install a fake.
class TRANSFER_API UsbBackend
{
public:
    virtual ~UsbBackend();

    virtual int deviceCount() = 0;
    // The board of that index, opened; null when it cannot be opened.
    virtual std::unique_ptr<UsbDevice> open(int index) = 0;

    // Makes backend the one the USB transfer uses; null restores the libusb one.
    static void install(std::shared_ptr<UsbBackend> backend);
    static std::shared_ptr<UsbBackend> current();
};
