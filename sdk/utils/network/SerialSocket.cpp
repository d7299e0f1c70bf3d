#include "network/SerialSocket.h"

#include "network/SerialDeviceList.h"
#include "network/SystemErrorMap.h"
#include "time/MonotonicClock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

// The port's descriptor, -1 while closed.
struct UTILS_API Serial
{
    int fd = -1;
};

namespace {

#ifndef BOTHER
#define BOTHER 0010000
#endif
#ifndef CMSPAR
#define CMSPAR 010000000000
#endif

// The kernel's own termios record: the only one that takes any rate (14400, 128000 and 256000
// have no B constant).
struct SerialKernelTermios
{
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};

const unsigned long SerialTcGets2 = _IOR('T', 0x2A, SerialKernelTermios);
const unsigned long SerialTcSets2 = _IOW('T', 0x2B, SerialKernelTermios);

bool serialRateAccepted(unsigned rate)
{
    static const unsigned rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,
                                     14400, 19200, 38400, 57600, 115200, 128000, 256000};
    for (unsigned accepted : rates) {
        if (accepted == rate)
            return true;
    }
    return false;
}

// Time in nanoseconds, and the whole milliseconds still left until a deadline, rounded up: a wait
// counted in truncated milliseconds could end up to one millisecond before it was due.
long long serialNowNs()
{
    return utils::monotonicNanos();
}

long long msUntil(long long deadlineNs)
{
    const long long left = deadlineNs - serialNowNs();
    return left <= 0 ? 0 : (left + 999999) / 1000000;
}

// "/dev/..." stays; "\\.\" stands for "/dev/"; other names are looked for in /dev.
std::string serialDevicePath(const std::string &name)
{
    if (name.compare(0, 5, "/dev/") == 0)
        return name;
    if (name.size() >= 5 && name.compare(0, 4, "\\\\.\\") == 0)
        return "/dev/" + name.substr(4);
    return "/dev/" + name;
}

} // namespace

SerialSocket::SerialSocket() : utils::IoBase<Serial *>(new Serial) {}

SerialSocket::SerialSocket(SerialSocket &&other) noexcept : utils::IoBase<Serial *>(std::move(other))
{
    other.m_handle = new Serial;
}

SerialSocket &SerialSocket::operator=(SerialSocket &&other) noexcept
{
    if (this != &other) {
        close();
        delete m_handle;
        utils::IoBase<Serial *>::operator=(std::move(other));
        other.m_handle = new Serial;
    }
    return *this;
}

SerialSocket::~SerialSocket()
{
    close();
    delete m_handle;
}

unsigned long long SerialSocket::getAllSerialDevice(std::vector<SerialDevice> &list)
{
    list = utils::net::listSerialDevices("/sys/class/tty");
    return list.size();
}

bool SerialSocket::isSerialPortExist(const char *name)
{
    if (!name)
        return false;
    std::vector<SerialDevice> list;
    getAllSerialDevice(list);
    for (const SerialDevice &device : list) {
        if (device.portName == name)
            return true;
    }
    return false;
}

SdkError SerialSocket::open(const SerialAddr &address)
{
    close();
    setLastErr(0);
    const std::string path = serialDevicePath(address.portName);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setLastErr(utils::net::deviceErrorFromErrno(errno));
        return SdkError_OpenFailed;
    }
    int port = fd;
    const SdkError configured = configureSerial(&port, address);
    if (configured != SdkError_Ok) {
        ::close(fd);
        return configured;
    }
    // Nobody else opens the port while we hold it.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        setLastErr(utils::net::deviceErrorFromErrno(errno));
        ::close(fd);
        return SdkError_OpenFailed;
    }
    ::tcflush(fd, TCIOFLUSH);
    m_handle->fd = fd;
    return SdkError_Ok;
}

SdkError SerialSocket::configureSerial(void *port, const SerialAddr &address)
{
    const int fd = *static_cast<int *>(port);
    SerialKernelTermios settings{};
    if (::ioctl(fd, SerialTcGets2, &settings) != 0) {
        setLastErr(utils::net::deviceErrorFromErrno(errno));
        return SdkError_Failed;
    }
    if (!serialRateAccepted(address.baudRate) || address.dataBit < 5 || address.dataBit > 8 || address.parity > 4
        || address.stopBit < 1 || address.stopBit > 3)
        return SdkError_InvalidArgument;

    // Raw bytes: no line editing, echo, signals or translation.
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD);
    settings.c_cflag |= CREAD | CLOCAL | BOTHER;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    settings.c_cflag |= sizes[address.dataBit - 5];
    switch (address.parity) {
    case SerialParity_Odd: settings.c_cflag |= PARENB | PARODD; break;
    case SerialParity_Even: settings.c_cflag |= PARENB; break;
    case SerialParity_Mark: settings.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SerialParity_Space: settings.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // One and a half stop bits exist only with 5 data bits, where two-stop-bit mode gives them.
    if (address.stopBit != SerialStopBit_One)
        settings.c_cflag |= CSTOPB;
    switch (address.flowCtl) {
    case SerialFlowCtl_None:
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        break;
    case SerialFlowCtl_XonXoff:
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        settings.c_iflag |= IXON | IXOFF;
        break;
    case SerialFlowCtl_RtsCts:
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        settings.c_cflag |= CRTSCTS;
        break;
    default: break;
    }
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    settings.c_ispeed = address.baudRate;
    settings.c_ospeed = address.baudRate;
    if (::ioctl(fd, SerialTcSets2, &settings) != 0) {
        setLastErr(utils::net::deviceErrorFromErrno(errno));
        return SdkError_OpenFailed;
    }
    return SdkError_Ok;
}

bool SerialSocket::isOpen() const
{
    return m_handle && m_handle->fd >= 0;
}

SdkError SerialSocket::waitForReadOnce()
{
    if (!isOpen()) {
        setLastErr(utils::net::Error_InvalidHandle);
        return SdkError_NotOpen;
    }
    int waiting = 0;
    if (::ioctl(m_handle->fd, FIONREAD, &waiting) != 0) {
        setLastErr(utils::net::deviceErrorFromErrno(errno));
        return SdkError_Failed;
    }
    if (waiting <= 0)
        return SdkError_Busy;
    setLastErr(0);
    return SdkError_Ok;
}

// Sleeps in poll between looks at the input queue; a port that hung up fails at once in place
// of waiting out its time.
SdkError SerialSocket::waitForRead(unsigned ms)
{
    if (ms == 0) {
        setLastErr(utils::net::Error_WaitTimeout);
        return SdkError_Timeout;
    }
    const long long deadline = serialNowNs() + static_cast<long long>(ms) * 1000000;
    for (;;) {
        const SdkError once = waitForReadOnce();
        if (once != SdkError_Busy)
            return once;
        const long long left = msUntil(deadline);
        if (left <= 0)
            break;
        pollfd entry{m_handle->fd, POLLIN, 0};
        const int answer = ::poll(&entry, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (answer < 0 && errno != EINTR) {
            setLastErr(utils::net::deviceErrorFromErrno(errno));
            return SdkError_Failed;
        }
        // Hung up with nothing left to read: some drivers report POLLIN with it.
        int waiting = 0;
        if (answer > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL))
            && (::ioctl(m_handle->fd, FIONREAD, &waiting) != 0 || waiting <= 0)) {
            setLastErr(utils::net::deviceErrorFromErrno(EIO));
            return SdkError_Failed;
        }
    }
    setLastErr(utils::net::Error_WaitTimeout);
    return SdkError_Timeout;
}

SdkError SerialSocket::read(void *buffer, unsigned &length, unsigned totalMs, unsigned byteMs)
{
    if (!isOpen())
        return SdkError_NotOpen;
    // Every wait of 0 ms reports a time-out without looking, so such a read could never end.
    if (byteMs == 0 || (!buffer && length > 0)) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    char *bytes = static_cast<char *>(buffer);
    const long long start = serialNowNs();
    unsigned count = 0;
    while (count < length) {
        if (totalMs != 0 && serialNowNs() - start >= static_cast<long long>(totalMs) * 1000000) {
            if (count > 0)
                break;
            setLastErr(utils::net::Error_WaitTimeout);
            return SdkError_Timeout;
        }
        const SdkError waited = waitForRead(byteMs);
        if (waited == SdkError_Timeout) {
            if (count > 0)
                break;
            continue;
        }
        if (waited != SdkError_Ok)
            return waited;
        // What is waiting, up to what is still wanted; a failed read is not counted.
        const ssize_t got = ::read(m_handle->fd, bytes + count, length - count);
        if (got > 0)
            count += static_cast<unsigned>(got);
    }
    length = count;
    setLastErr(0);
    return SdkError_Ok;
}

SdkError SerialSocket::write(const void *data, unsigned &length)
{
    if (!isOpen())
        return SdkError_NotOpen;
    if (!data && length > 0) {
        setLastErr(utils::net::Error_InvalidParameter);
        return SdkError_InvalidArgument;
    }
    const char *bytes = static_cast<const char *>(data);
    const long long deadline = serialNowNs() + 10 * 1000000LL;
    unsigned done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(m_handle->fd, bytes + done, length - done);
        if (wrote > 0) {
            done += static_cast<unsigned>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN) {
            length = done;
            setLastErr(utils::net::deviceErrorFromErrno(errno));
            return SdkError_WriteFailed;
        }
        // The port takes no more for now: wait for room within the write time-out.
        const long long left = msUntil(deadline);
        pollfd entry{m_handle->fd, POLLOUT, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0)
            break;
    }
    length = done;
    setLastErr(0);
    return SdkError_Ok;
}

SdkError SerialSocket::close()
{
    if (m_handle && m_handle->fd >= 0) {
        ::close(m_handle->fd);
        m_handle->fd = -1;
    }
    return SdkError_Ok;
}
