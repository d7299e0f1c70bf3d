// Address arithmetic and classification, error texts, the kernel table readers on fixture text
// and the ARP probe on this machine's own address.
#include "network/ARPSocket.h"
#include "network/IPv4Helper.h"
#include "network/NetTables.h"
#include "network/NetworkHelper.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace utils;

namespace {

unsigned int hostOf(const char *text)
{
    unsigned int value = 0;
    EXPECT_TRUE(IPv4Helper::strIP2HostInt(text, value)) << text;
    return value;
}

} // namespace

TEST(IPv4TextTest, Conversions)
{
    unsigned int value = 0;
    ASSERT_TRUE(IPv4Helper::strIP2NetworkInt("255.255.255.255", value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_TRUE(IPv4Helper::strIP2NetworkInt("1.2.3.4", value));
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&value);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    ASSERT_TRUE(IPv4Helper::strIP2HostInt("1.2.3.4", value));
    EXPECT_EQ(value, 0x01020304u);

    for (const char *bad : {"abc", "", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1.2.3.4 ", "::1"}) {
        value = 77;
        EXPECT_FALSE(IPv4Helper::strIP2HostInt(bad, value)) << bad;
        EXPECT_FALSE(IPv4Helper::strIP2NetworkInt(bad, value)) << bad;
        EXPECT_EQ(value, 77u) << bad;
    }
    EXPECT_FALSE(IPv4Helper::strIP2HostInt(nullptr, value));

    std::string text;
    ASSERT_TRUE(IPv4Helper::hostIntIP2str(0xC0A8010Au, text));
    EXPECT_EQ(text, "192.168.1.10");
    ASSERT_TRUE(IPv4Helper::networkIntIP2str(0x0100007Fu, text));
    EXPECT_EQ(text, "127.0.0.1");
}

TEST(IPv4MaskTest, PrefixLengthsAndBroadcast)
{
    struct MaskCase
    {
        unsigned int mask;
        unsigned int length;
    } const masks[] = {{0xFFFFFF00u, 24}, {0xFF00FF00u, 8}, {0, 0}, {0xFFFFFFFFu, 32}, {0x80000000u, 1},
                       {0x7FFFFFFFu, 0}};
    for (const MaskCase &c : masks)
        EXPECT_EQ(IPv4Helper::maskToCIDR(c.mask), c.length) << std::hex << c.mask;

    struct LengthCase
    {
        unsigned int length;
        unsigned int mask;
    } const lengths[] = {{24, 0xFFFFFF00u}, {0, 0}, {33, 0}, {1000, 0}, {32, 0xFFFFFFFFu}, {1, 0x80000000u}};
    for (const LengthCase &c : lengths)
        EXPECT_EQ(IPv4Helper::CIDRToMask(c.length), c.mask) << c.length;

    // (192.168.1.10 & 255.255.255.0) | 0.0.0.255 = 192.168.1.255.
    EXPECT_EQ(IPv4Helper::getBroadcastAddress(0xC0A8010Au, 0xFFFFFF00u), 0xC0A801FFu);
    std::string out = "kept";
    ASSERT_TRUE(IPv4Helper::getBroadcastAddress("192.168.1.10", "255.255.255.0", out));
    EXPECT_EQ(out, "192.168.1.255");
    ASSERT_TRUE(IPv4Helper::getBroadcastAddress("10.1.2.3", "255.0.0.0", out));
    EXPECT_EQ(out, "10.255.255.255");
    out = "kept";
    EXPECT_FALSE(IPv4Helper::getBroadcastAddress("192.168.1.10", "mask", out));
    EXPECT_FALSE(IPv4Helper::getBroadcastAddress("x", "255.0.0.0", out));
    EXPECT_EQ(out, "kept");
}

TEST(IPv4ClassTest, BlocksAndCategories)
{
    struct Case
    {
        const char *address;
        unsigned int type;
        unsigned int category;
        bool isPrivate;
        bool isPublic;
    } const cases[] = {
        {"0.1.2.3", 0x0001, 0x000F, false, false},
        {"10.9.8.7", 0x0002, 0x000F, true, false},
        {"100.64.0.1", 0x0004, 0x000F, false, false},
        {"100.128.0.1", 0, 0, false, true},
        {"127.0.0.1", 0x0008, 0x000F, false, false},
        {"169.254.3.4", 0x0010, 0x0030, false, false},
        {"172.20.1.1", 0x0020, 0x0030, true, false},
        {"172.32.0.1", 0, 0, false, true},
        {"192.0.0.9", 0x0040, 0x1FC0, false, false},
        {"192.0.2.1", 0x0080, 0x1FC0, false, false},
        {"192.88.99.1", 0x0100, 0x1FC0, false, false},
        {"192.168.1.1", 0x0200, 0x1FC0, true, false},
        {"198.19.255.255", 0x0400, 0x1FC0, false, false},
        {"198.51.100.7", 0x0800, 0x1FC0, false, false},
        {"203.0.113.9", 0x1000, 0x1FC0, false, false},
        {"224.0.0.251", 0x2000, 0x2000, false, false},
        {"240.0.0.1", 0x4000, 0x4000, false, false},
        // The reserved block comes first in the table.
        {"255.255.255.255", 0x4000, 0x4000, false, false},
        {"8.8.8.8", 0, 0, false, true},
        {"1.1.1.1", 0, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IPv4Helper::getAddressType(hostOf(c.address)), c.type);
        EXPECT_EQ(IPv4Helper::getAddressType(c.address), c.type);
        const unsigned int category = c.category;
        EXPECT_EQ(IPv4Helper::getAddressCategory(hostOf(c.address)), category);
        EXPECT_EQ(IPv4Helper::getAddressCategory(c.address), category);
        EXPECT_EQ(IPv4Helper::isPrivateIPAddress(hostOf(c.address)), c.isPrivate);
        EXPECT_EQ(IPv4Helper::isPrivateIPAddress(c.address), c.isPrivate);
        EXPECT_EQ(IPv4Helper::isPublicIPAddress(hostOf(c.address)), c.isPublic);
        EXPECT_EQ(IPv4Helper::isPublicIPAddress(c.address), c.isPublic);
    }
    EXPECT_FALSE(IPv4Helper::isPublicIPAddress("not an address"));
    EXPECT_FALSE(IPv4Helper::isPrivateIPAddress("not an address"));
    EXPECT_EQ(IPv4Helper::getAddressType("not an address"), 0);

    // A network lies in a block only when its prefix is at least the block's.
    EXPECT_EQ(IPv4Helper::getAddressType(hostOf("10.1.0.0"), hostOf("255.0.0.0")), 0x0002);
    EXPECT_EQ(IPv4Helper::getAddressType(hostOf("10.1.0.0"), hostOf("254.0.0.0")), 0);
    EXPECT_EQ(IPv4Helper::getAddressCategory(hostOf("10.1.0.0"), hostOf("254.0.0.0")), 0);
    EXPECT_EQ(IPv4Helper::getAddressType(hostOf("172.16.5.0"), hostOf("255.255.255.0")), 0x0020);
    EXPECT_EQ(IPv4Helper::getAddressCategory(hostOf("172.16.5.0"), hostOf("255.255.255.0")), 0x0030);
    EXPECT_EQ(IPv4Helper::getAddressType(hostOf("255.255.255.255"), 0xFFFFFFFFu), 0x4000);
}

TEST(SystemErrorTest, TextsOfKeptNumbers)
{
    struct Case
    {
        int code;
        const char *text;
    } const cases[] = {
        {0, "The operation completed successfully."},
        {6, "The handle is invalid."},
        {87, "The parameter is incorrect."},
        {258, "The wait operation timed out."},
        {1460, "This operation returned because the timeout period expired."},
        {10053, "An established connection was aborted by the software in your host machine."},
        {10054, "An existing connection was forcibly closed by the remote host."},
        {10035, "A non-blocking socket operation could not be completed immediately."},
        // Numbers the system has and we keep no text for come from the C locale's table.
        {EROFS, "Read-only file system"},
        {999999, "unknown reason. (get error description failed)"},
        {-3, "unknown reason. (get error description failed)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatSystemError(c.code), c.text) << c.code;
}

TEST(SystemErrorTest, ErrnoBecomesTheKeptNumber)
{
    struct Case
    {
        int error;
        int kept;
    } const cases[] = {
        {EBADF, 6},         {EINVAL, 87},           {ETIMEDOUT, 1460}, {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {ECONNREFUSED, 10054}, {EPIPE, 10054},      {EINPROGRESS, 10035}, {EWOULDBLOCK, 10035}, {EADDRINUSE, 10048},
        {EROFS, EROFS},
    };
    for (const Case &c : cases) {
        errno = c.error;
        EXPECT_EQ(getSystemLastError(), c.kept) << std::strerror(c.error);
    }
}

TEST(ArpTableTest, CompleteEntriesOnly)
{
    const std::string table = "IP address       HW type     Flags       HW address            Mask     Device\n"
                              "192.168.1.1      0x1         0x2         aa:bb:cc:dd:ee:0f     *        eth0\n"
                              "192.168.1.7      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                              "192.168.1.8      0x1         0x6         01:02:03:04:05:06     *        eth0\n"
                              "192.168.1.9      0x1         junk        01:02:03:04:05:06     *        eth0\n"
                              "192.168.1.10     0x1         0x2         01:02:03:04:05        *        eth0\n"
                              "192.168.1.11\n";
    struct Case
    {
        const char *ip;
        bool found;
        unsigned char last;
    } const cases[] = {
        {"192.168.1.1", true, 0x0F}, {"192.168.1.7", false, 0}, {"192.168.1.8", true, 0x06},
        {"192.168.1.9", false, 0},   {"192.168.1.10", false, 0}, {"192.168.1.11", false, 0},
        {"192.168.1", false, 0},     {"IP", false, 0},
    };
    for (const Case &c : cases) {
        unsigned char mac[6] = {};
        EXPECT_EQ(net::findCompleteArpEntry(table, c.ip, mac), c.found) << c.ip;
        EXPECT_EQ(mac[5], c.last) << c.ip;
    }
    unsigned char mac[6] = {};
    ASSERT_TRUE(net::findCompleteArpEntry(table, "192.168.1.1", mac));
    EXPECT_EQ(net::hardwareText(mac, 6), "AA:BB:CC:DD:EE:0F");
    EXPECT_FALSE(net::findCompleteArpEntry("", "192.168.1.1", mac));
}

TEST(SysfsNetTest, InterfaceTypes)
{
    struct Case
    {
        const char *text;
        bool wireless;
        std::uint8_t type;
    } const cases[] = {
        {"1\n", false, 1}, {"1\n", true, 2}, {"772\n", false, 3}, {"776\n", false, 0},
        {"", false, 0},    {"1x\n", false, 0}, {" 1 ", false, 1}, {"99999999999\n", false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(net::interfaceTypeFromSysfs(c.text, c.wireless), c.type) << c.text;

    ScratchFolder root;
    ::mkdir(root.file("eth9").c_str(), 0755);
    root.write("eth9/type", "1\n");
    ::mkdir(root.file("wlan9").c_str(), 0755);
    ::mkdir(root.file("wlan9/wireless").c_str(), 0755);
    root.write("wlan9/type", "1\n");
    ::mkdir(root.file("lo").c_str(), 0755);
    root.write("lo/type", "772\n");
    EXPECT_EQ(net::readInterfaceType(root.path(), "eth9"), 1);
    EXPECT_EQ(net::readInterfaceType(root.path(), "wlan9"), 2);
    EXPECT_EQ(net::readInterfaceType(root.path(), "lo"), 3);
    EXPECT_EQ(net::readInterfaceType(root.path(), "missing"), 0);
    EXPECT_EQ(net::readInterfaceType(root.path(), "../" + root.path().substr(root.path().rfind('/') + 1) + "/eth9"),
              0);
}

TEST(AdapterListTest, EthernetAndWirelessWithTheirAddresses)
{
    auto adapter = [](const char *name, bool addressed, unsigned ip, unsigned mask, std::uint8_t type) {
        net::RawAdapter a;
        a.name = name;
        a.hasAddress = addressed;
        a.ip = ip;
        a.mask = mask;
        a.type = type;
        a.mtu = 1500;
        a.hardware = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        return a;
    };
    std::vector<net::RawAdapter> raw = {
        adapter("eth0", true, 0xC0A8010Au, 0xFFFFFF00u, 1),
        adapter("lo", true, 0x7F000001u, 0xFF000000u, 3),
        adapter("wlan0", true, 0x0A000005u, 0xFF000000u, 2),
        adapter("eth1", false, 0, 0, 1),
        adapter("tun0", true, 0x0A080001u, 0xFFFFFFFFu, 0),
    };
    raw[2].hardware.clear();

    std::vector<Interface> list(1);
    net::appendAdapters(raw, false, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].ip, "192.168.1.10");
    EXPECT_EQ(list[1].mask, "255.255.255.0");
    EXPECT_EQ(list[1].broadcast, "192.168.1.255");
    EXPECT_EQ(list[1].mac, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(list[1].description, "eth0");
    EXPECT_EQ(list[1].mtu, 1500u);
    EXPECT_STREQ(list[1].getTypeString(), "Ethernet");
    EXPECT_EQ(list[2].mac, "00:00:00:00:00:00");
    EXPECT_STREQ(list[2].getTypeString(), "Wireless Adaptor");
    EXPECT_EQ(list[2].broadcast, "10.255.255.255");
    EXPECT_EQ(list[3].ip, "0.0.0.0");

    std::vector<Interface> addressedOnly;
    net::appendAdapters(raw, true, addressedOnly);
    ASSERT_EQ(addressedOnly.size(), 2u);
    EXPECT_EQ(addressedOnly[0].description, "eth0");
    EXPECT_EQ(addressedOnly[1].description, "wlan0");

    Interface record = list[1];
    const Interface &same = record;
    record = same;
    EXPECT_EQ(record.ip, "192.168.1.10");
    record.reset();
    EXPECT_TRUE(record.ip.empty() && record.mac.empty() && record.broadcast.empty());
    EXPECT_EQ(record.mtu, 0u);
    EXPECT_STREQ(record.getTypeString(), "Unknown Interface");
}

// The machine's own list: only what holds for any machine.
TEST(AdapterListTest, ThisMachineListAppends)
{
    std::vector<Interface> list(2);
    const unsigned int size = getNetworkInterfaces(list, false);
    EXPECT_EQ(size, list.size());
    EXPECT_GE(size, 2u);
    for (std::size_t i = 2; i < list.size(); ++i) {
        const Interface &entry = list[i];
        EXPECT_TRUE(entry.type == 1 || entry.type == 2) << entry.description;
        std::string broadcast;
        ASSERT_TRUE(IPv4Helper::getBroadcastAddress(entry.ip.c_str(), entry.mask.c_str(), broadcast));
        EXPECT_EQ(entry.broadcast, broadcast);
        EXPECT_EQ(entry.mac.size(), 17u) << entry.mac;
    }
}

TEST(ArpProbeTest, OwnAddressIsTakenAtOnce)
{
    unsigned int loopback = 0;
    ASSERT_TRUE(IPv4Helper::strIP2NetworkInt("127.0.0.1", loopback));
    EXPECT_TRUE(IPv4Helper::isIPAddressExist(loopback, 0));

    ARPSocket arp;
    EXPECT_EQ(arp.open(), SdkError_Ok);
    EXPECT_TRUE(arp.isOpen());
    arp.close();
    EXPECT_TRUE(arp.isOpen());

    char hardware[16];
    struct Case
    {
        const char *name;
        std::string destination;
        char *buffer;
        unsigned long length;
        SdkError result;
        unsigned long lengthAfter;
    } const cases[] = {
        {"own address", "127.0.0.1", hardware, sizeof hardware, SdkError_Ok, 6},
        {"not an address", "abc", hardware, sizeof hardware, SdkError_InvalidArgument, sizeof hardware},
        {"no buffer", "127.0.0.1", nullptr, sizeof hardware, SdkError_InvalidArgument, sizeof hardware},
        {"buffer too small", "127.0.0.1", hardware, 2, SdkError_NoMemory, 2},
        {"nothing asked", "0.0.0.0", hardware, sizeof hardware, SdkError_InvalidArgument, sizeof hardware},
    };
    for (const Case &c : cases) {
        unsigned long length = c.length;
        EXPECT_EQ(arp.sendArpPacket(c.destination, "0.0.0.0", c.buffer, length), c.result) << c.name;
        EXPECT_EQ(length, c.lengthAfter) << c.name;
    }
    unsigned long length = sizeof hardware;
    EXPECT_EQ(arp.sendArpPacket("127.0.0.1", "source?", hardware, length), SdkError_InvalidArgument);
}
