// The serial channel on a pseudo-terminal, and the port list on a fixture sysfs tree.
#include "network/NetworkHelper.h"
#include "network/SerialDeviceList.h"
#include "network/SerialSocket.h"

#include "../support/PtyPair.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes of the system time. The cast cuts off fractions, so
// 499.9 ms reads as 499.
long long serialTestElapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The kernel's termios record, to read back a rate that has no B constant.
struct TestKernelTermios
{
    // Field sizes and order must match the kernel's record exactly, because the kernel fills this
    // memory directly. The request number below also contains the size of the struct, so a changed
    // field would ask for a different call.
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};

TestKernelTermios kernelSettings(int fd)
{
    // Starts as zeros, so a failed ioctl yields a rate of 0, which none of the expected rates
    // equals.
    TestKernelTermios t{};
    ::ioctl(fd, _IOR('T', 0x2A, TestKernelTermios), &t);
    return t;
}

SerialAddr ptyAddr(const PtyPair &pty, SerialBaudRate rate = SerialBaudRate_115200)
{
    return SerialAddr(pty.path.c_str(), rate);
}

} // namespace

// Each row breaks one setting and leaves the others valid. The device path exists and can be
// opened, so a refusal can come from the setting alone.
TEST(SerialSocketTest, LineSettingsOutsideTheAcceptedSetAreRefused)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    struct Case
    {
        // Names the row in a failure message, since the address does not show which setting is
        // meant.
        const char *name;
        SerialAddr address;
    } const cases[] = {
        {"921600 baud", SerialAddr(pty.path.c_str(), static_cast<SerialBaudRate>(921600))},
        {"9 data bits", SerialAddr(pty.path.c_str(), SerialBaudRate_9600, static_cast<SerialDataBit>(9))},
        {"4 data bits", SerialAddr(pty.path.c_str(), SerialBaudRate_9600, static_cast<SerialDataBit>(4))},
        {"parity 5", SerialAddr(pty.path.c_str(), SerialBaudRate_9600, SerialDataBit_8, static_cast<SerialParity>(5))},
        {"stop bits 0", SerialAddr(pty.path.c_str(), SerialBaudRate_9600, SerialDataBit_8, SerialParity_None,
                                   static_cast<SerialStopBit>(0))},
    };
    for (const Case &c : cases) {
        // A new object for each row, so that no state is carried over from the row before.
        SerialSocket port;
        EXPECT_EQ(port.open(c.address), SdkError_InvalidArgument) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
    }
}

// Opens the slave side with various settings and reads them back through the master side, which
// reports the settings of the same line. The rates 14400, 128000 and 256000 have no B constant, so
// the kernel's numeric speed fields are compared.
TEST(SerialSocketTest, SettingsReachTheLine)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    struct Case
    {
        SerialBaudRate rate;
        SerialDataBit data;
        SerialParity parity;
        SerialStopBit stop;
        // The expected parity flags. Mark and space are the odd and even flags with CMSPAR added.
        // After masking, mark leaves PARODD and CMSPAR, space leaves CMSPAR, and even leaves
        // nothing.
        tcflag_t parityBits;
        // One and a half stop bits are set with the same flag as two, so both rows expect true.
        bool twoStop;
    } const cases[] = {
        {SerialBaudRate_9600, SerialDataBit_8, SerialParity_Even, SerialStopBit_One, PARENB, false},
        {SerialBaudRate_14400, SerialDataBit_7, SerialParity_Mark, SerialStopBit_Two, PARENB | CMSPAR | PARODD,
         true},
        {SerialBaudRate_128000, SerialDataBit_6, SerialParity_Odd, SerialStopBit_One, PARENB | PARODD, false},
        {SerialBaudRate_256000, SerialDataBit_5, SerialParity_Space, SerialStopBit_OneAndHalf, PARENB | CMSPAR,
         true},
        {SerialBaudRate_110, SerialDataBit_8, SerialParity_None, SerialStopBit_One, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        SerialSocket port;
        ASSERT_EQ(port.open(SerialAddr(pty.path.c_str(), c.rate, c.data, c.parity, c.stop)), SdkError_Ok);
        const TestKernelTermios t = kernelSettings(pty.master);
        EXPECT_EQ(t.c_ospeed, static_cast<speed_t>(c.rate));
        EXPECT_EQ(t.c_ispeed, static_cast<speed_t>(c.rate));
        // A pseudo-terminal forces CS8 and clears PARENB whatever is set; the rest it keeps.
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parityBits & (PARODD | CMSPAR));
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
        // With ICANON set, input would be held back until a line ends; with ECHO set, bytes from
        // the peer would be sent back to it.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
    // One object is opened twice without a close in between. The second open must succeed and
    // replace the first flow control, so the XON/XOFF bits have to be gone when RTS/CTS is on.
    SerialSocket flow;
    ASSERT_EQ(flow.open(SerialAddr(pty.path.c_str(), SerialBaudRate_9600, SerialDataBit_8, SerialParity_None,
                                   SerialStopBit_One, SerialFlowCtl_XonXoff)),
              SdkError_Ok);
    EXPECT_EQ(kernelSettings(pty.master).c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    ASSERT_EQ(flow.open(SerialAddr(pty.path.c_str(), SerialBaudRate_9600, SerialDataBit_8, SerialParity_None,
                                   SerialStopBit_One, SerialFlowCtl_RtsCts)),
              SdkError_Ok);
    EXPECT_EQ(kernelSettings(pty.master).c_iflag & (IXON | IXOFF), 0u);
    EXPECT_NE(kernelSettings(pty.master).c_cflag & CRTSCTS, 0u);
}

// A port may be given by its full path, by its name below /dev/, or with the Windows device prefix
// in front of that name. Each form must open the same device.
TEST(SerialSocketTest, PortNamesAndExclusiveOpen)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // Drops the five characters of /dev/, so /dev/pts/7 becomes pts/7.
    const std::string shortName = pty.path.substr(5); // "pts/N"
    struct Case
    {
        std::string name;
        SdkError result;
    } const cases[] = {
        {pty.path, SdkError_Ok},
        {shortName, SdkError_Ok},
        {"\\\\.\\" + shortName, SdkError_Ok},
        {"zt-no-such-port", SdkError_OpenFailed},
        {"/dev/zt-no-such-port", SdkError_OpenFailed},
    };
    for (const Case &c : cases) {
        SerialSocket port;
        EXPECT_EQ(port.open(SerialAddr(c.name.c_str())), c.result) << c.name;
        EXPECT_EQ(port.isOpen(), c.result == SdkError_Ok) << c.name;
        // The last error is read just for failed opens; both unknown names must leave error 2.
        if (c.result != SdkError_Ok)
            EXPECT_EQ(port.getLastErr(), utils::formatSystemError(2)) << c.name;
    }

    SerialSocket holder;
    ASSERT_EQ(holder.open(ptyAddr(pty)), SdkError_Ok);
    // Root passes the exclusive flag; the flag itself is what tells.
    const int other = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Two outcomes are right. An ordinary user is turned away with EBUSY, while a privileged one
    // gets a descriptor and has to read the flag from it.
    if (other >= 0) {
        int exclusive = 0;
        EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
        ::close(other);
    } else {
        // errno still belongs to the open above, as no other call stands between them.
        EXPECT_EQ(errno, EBUSY);
    }
}

// The third argument of read limits the whole call, and the fourth the silence after which a read
// that has data is finished. A whole limit of 0 means no limit.
TEST(SerialSocketTest, ReadsEndOnTimeOrSilence)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    SerialSocket port;
    ASSERT_EQ(port.open(ptyAddr(pty)), SdkError_Ok);

    char buffer[100];
    unsigned length = sizeof buffer;
    auto start = Clock::now();
    // Nothing arrives, so the 20 ms of silence do not end the call; it has to run the full 500 ms.
    EXPECT_EQ(port.read(buffer, length, 500, 20), SdkError_Timeout);
    long long took = serialTestElapsedMs(start);
    EXPECT_GE(took, 500);
    EXPECT_LT(took, 5000);
    // A timeout leaves the caller's length as it was, so it does not tell how much was read.
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(port.getLastErr(), utils::formatSystemError(258));

    pty.send("0123456789");
    // Makes sure input is there before the read below, which has no overall limit.
    ASSERT_EQ(port.waitForRead(2000), SdkError_Ok);
    length = sizeof buffer;
    start = Clock::now();
    // Ten of the 100 bytes asked for arrive. Then 20 ms pass without input and the read ends with
    // success and a length of 10. The lower bound on the time shows that it did wait for more.
    ASSERT_EQ(port.read(buffer, length, 0, 20), SdkError_Ok);
    took = serialTestElapsedMs(start);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(buffer, length), "0123456789");
    EXPECT_GE(took, 20);
    EXPECT_LT(took, 2000);

    // Exactly as many as asked: no wait for silence.
    pty.send("abcdef");
    ASSERT_EQ(port.waitForRead(2000), SdkError_Ok);
    // Four of the six bytes are asked for; ef has to stay in the port for the next read.
    length = 4;
    ASSERT_EQ(port.read(buffer, length, 0, 5000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, length), "abcd");
    length = 2;
    ASSERT_EQ(port.read(buffer, length, 1000, 100), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, length), "ef");

    // The 9s show that the call writes both values. They come back as 0 although 16 bytes were
    // read above: this channel does not count its traffic.
    unsigned long long sent = 9, received = 9;
    port.getStatistics(sent, received);
    EXPECT_EQ(sent + received, 0u);
}

TEST(SerialSocketTest, WaitsAndRefusedReads)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    SerialSocket port;
    char buffer[8];
    unsigned length = sizeof buffer;
    // The closed port is reported before any waiting starts.
    EXPECT_EQ(port.read(buffer, length, 100, 10), SdkError_NotOpen);
    EXPECT_EQ(port.waitForRead(10), SdkError_NotOpen);
    EXPECT_EQ(port.getLastErr(), utils::formatSystemError(6));

    ASSERT_EQ(port.open(ptyAddr(pty)), SdkError_Ok);
    // Puts a byte in the port, so the timeout below cannot be put down to a lack of input.
    pty.send("x");
    ASSERT_EQ(port.waitForRead(2000), SdkError_Ok);
    // 0 ms does not look at the port, even with input waiting.
    const auto start = Clock::now();
    EXPECT_EQ(port.waitForRead(0), SdkError_Timeout);
    EXPECT_LT(serialTestElapsedMs(start), 1000);
    EXPECT_EQ(port.getLastErr(), utils::formatSystemError(258));
    // A byte wait of 0 can never see data; with no overall limit it would never return.
    length = sizeof buffer;
    EXPECT_EQ(port.read(buffer, length, 0, 0), SdkError_InvalidArgument);
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(port.getLastErr(), utils::formatSystemError(87));
    // A refused argument is no fault of the line, so the port stays open.
    EXPECT_TRUE(port.isOpen());
}

TEST(SerialSocketTest, WritesReachThePeer)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    SerialSocket port;
    // A failed open leaves its error; a write on the closed port keeps it.
    EXPECT_EQ(port.open(SerialAddr("/dev/zt-no-such-port")), SdkError_OpenFailed);
    unsigned length = 3;
    // The earlier error 2 has to stay, where the closed reads in the test above set error 6. The
    // caller can thus still learn why the open failed.
    EXPECT_EQ(port.write("abc", length), SdkError_NotOpen);
    EXPECT_EQ(port.getLastErr(), utils::formatSystemError(2));

    ASSERT_EQ(port.open(ptyAddr(pty)), SdkError_Ok);
    length = 5;
    ASSERT_EQ(port.write("hello", length), SdkError_Ok);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(pty.receive(5), "hello");
    // As with reads, the five bytes written are not counted.
    unsigned long long sent = 9, received = 9;
    port.getStatistics(sent, received);
    EXPECT_EQ(sent + received, 0u);
    EXPECT_EQ(port.close(), SdkError_Ok);
    EXPECT_FALSE(port.isOpen());
}

// A port that goes away ends a read without overall limit instead of holding it for ever.
TEST(SerialSocketTest, LostPortEndsTheRead)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    SerialSocket port;
    ASSERT_EQ(port.open(ptyAddr(pty)), SdkError_Ok);
    // Closing the master hangs up the slave, the nearest thing to a pulled cable.
    pty.closeMaster();
    char buffer[8];
    unsigned length = sizeof buffer;
    // With no overall limit the call must notice the lost line by itself; if it took the hang-up
    // for mere silence, it would wait on.
    EXPECT_EQ(port.read(buffer, length, 0, 50), SdkError_Failed);
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(port.getLastErr(), "The device is not connected.");
    length = 1;
    EXPECT_EQ(port.write("x", length), SdkError_WriteFailed);
}

TEST(SerialSocketTest, MovesHandThePortOver)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    SerialSocket port;
    ASSERT_EQ(port.open(ptyAddr(pty)), SdkError_Ok);
    // The source is looked at after the move on purpose: it must report itself closed, or both
    // objects would own one descriptor.
    SerialSocket moved(std::move(port));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(moved.isOpen());
    SerialSocket target;
    target = std::move(moved);
    EXPECT_FALSE(moved.isOpen());
    unsigned length = 2;
    // The peer receives through the connection opened at the start, so two moves have neither
    // closed nor reopened it.
    ASSERT_EQ(target.write("mv", length), SdkError_Ok);
    EXPECT_EQ(pty.receive(2), "mv");
    // The moved-from port can open again.
    EXPECT_EQ(port.open(SerialAddr("/dev/zt-no-such-port")), SdkError_OpenFailed);
}

// Builds a small copy of the kernel's tty tree, where each port shows one rule: which entries
// count as ports, where the friendly name comes from, and what stands in when data is missing.
TEST(SerialDeviceListTest, PortsFromTheTtyClassTree)
{
    ScratchFolder root;
    // Creates one level at a time, so the list below must name each parent before its children.
    auto folder = [&root](const std::string &name) { ::mkdir(root.file(name).c_str(), 0755); };
    // An ASSERT leaves just this lambda; the test itself goes on after a failed link.
    auto link = [&root](const std::string &target, const std::string &name) {
        ASSERT_EQ(::symlink(target.c_str(), root.file(name).c_str()), 0) << name;
    };
    for (const char *name : {"devices", "devices/usb1", "devices/usb1/1-1", "devices/usb1/1-1/1-1:1.0",
                             "devices/usb1/1-1/1-1:1.0/ttyUSB0", "devices/usb1/1-2", "devices/usb1/1-2/1-2:1.0",
                             "devices/platform", "devices/platform/serial8250", "drivers", "drivers/ftdi_sio",
                             "drivers/cdc_acm", "drivers/serial8250", "class", "class/tty", "class/tty/ttyUSB0",
                             "class/tty/ttyACM0", "class/tty/ttyS0", "class/tty/ttyS1", "class/tty/ttyLPT1",
                             "class/tty/tty0", "class/tty/ttyX9"})
        folder(name);
    // The product name stands above the port's own device folder: two levels up for ttyUSB0 and
    // one for ttyACM0. The line break at its end must not reach the friendly name.
    root.write("devices/usb1/1-1/product", "FT232R USB UART\n");
    root.write("devices/usb1/1-2/product", "Laser Controller\n");
    // The description is the last part of the driver link's target, here ftdi_sio.
    link("../../drivers/ftdi_sio", "devices/usb1/1-1/1-1:1.0/ttyUSB0/driver");
    link("../../../drivers/cdc_acm", "devices/usb1/1-2/1-2:1.0/driver");
    link("../../../drivers/serial8250", "devices/platform/serial8250/driver");
    link("../../../devices/usb1/1-1/1-1:1.0/ttyUSB0", "class/tty/ttyUSB0/device");
    link("../../../devices/usb1/1-2/1-2:1.0", "class/tty/ttyACM0/device");
    link("../../../devices/platform/serial8250", "class/tty/ttyS0/device");
    // ttyS0 and ttyS1 share a device and differ in this file alone: type 0 keeps a port out of the
    // list, type 4 lets it in.
    root.write("class/tty/ttyS0/type", "0\n");
    link("../../../devices/platform/serial8250", "class/tty/ttyS1/device");
    root.write("class/tty/ttyS1/type", "4\n");
    // Has a device and a driver but must not be listed. Nor is tty0, which has no device entry at
    // all.
    link("../../../devices/platform/serial8250", "class/tty/ttyLPT1/device");
    // A device without driver or product: the port is still listed, with its path for both texts.
    folder("class/tty/ttyX9/device");

    const std::vector<SerialDevice> list = utils::net::listSerialDevices(root.file("class/tty"));
    struct Row
    {
        const char *port;
        const char *friendly;
        const char *description;
    } const expected[] = {
        {"/dev/ttyACM0", "Laser Controller", "cdc_acm"},
        {"/dev/ttyS1", "/dev/ttyS1", "serial8250"},
        {"/dev/ttyUSB0", "FT232R USB UART", "ftdi_sio"},
        {"/dev/ttyX9", "/dev/ttyX9", "/dev/ttyX9"},
    };
    // Stops the test on a wrong count, since the loop uses the same index for both lists.
    ASSERT_EQ(list.size(), sizeof expected / sizeof expected[0]);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].portName, expected[i].port);
        EXPECT_EQ(list[i].friendlyName, expected[i].friendly);
        EXPECT_EQ(list[i].description, expected[i].description);
    }
    EXPECT_TRUE(utils::net::listSerialDevices(root.file("missing")).empty());

    // The machine's own list: whatever is there is named as it opens.
    std::vector<SerialDevice> machine(3);
    // The count is read after the call fills the list: the two sides of one comparison are
    // evaluated in no fixed order.
    const std::size_t found = SerialSocket::getAllSerialDevice(machine);
    // The vector came in with three blank entries. They must be replaced and not added to, or the
    // port name check below would fail on them.
    EXPECT_EQ(found, machine.size());
    for (const SerialDevice &device : machine) {
        EXPECT_EQ(device.portName.compare(0, 5, "/dev/"), 0) << device.portName;
        EXPECT_TRUE(SerialSocket::isSerialPortExist(device.portName.c_str()));
    }
    EXPECT_FALSE(SerialSocket::isSerialPortExist("/dev/zt-no-such-port"));
    EXPECT_FALSE(SerialSocket::isSerialPortExist(nullptr));
}
