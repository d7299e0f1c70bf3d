#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "network/IoBase.h"
#include "network/SerialAddr.h"
#include "network/SerialDevice.h"

#include <vector>

// A serial port on termios, opened for this process alone. Its byte counters stay at zero.
class UTILS_API SerialSocket : public utils::IoBase<Serial *>
{
public:
    SerialSocket();
    SerialSocket(SerialSocket &&other) noexcept;
    SerialSocket &operator=(SerialSocket &&other) noexcept;
    ~SerialSocket();

    // The ports present, from sysfs; the list is replaced by them.
    static unsigned long long getAllSerialDevice(std::vector<SerialDevice> &list);
    static bool isSerialPortExist(const char *name);

    SdkError open(const SerialAddr &address);
    bool isOpen() const;
    // length becomes the number written; what the port takes within 10 ms.
    SdkError write(const void *data, unsigned &length);
    // What arrives until length bytes are there or byteMs pass without one (after at least one);
    // totalMs 0 is no overall limit. byteMs must be above 0.
    SdkError read(void *buffer, unsigned &length, unsigned totalMs, unsigned byteMs);
    SdkError waitForRead(unsigned ms);
    SdkError close();

private:
    SdkError configureSerial(void *port, const SerialAddr &address);
    SdkError waitForReadOnce();
};
