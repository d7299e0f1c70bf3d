#pragma once

#include "UsbBackend.h"

// The host's USB boards through libusb-1.0: only 0x04B4:0x1004 boards are counted, and an index
// counts among those.
class LibusbBackend : public UsbBackend
{
public:
    LibusbBackend();
    ~LibusbBackend() override;

    int deviceCount() override;
    std::unique_ptr<UsbDevice> open(int index) override;

private:
    struct libusb_context *m_context = nullptr;
};
