// The Modbus slave against libmodbus's own client: over TCP on 127.0.0.1 and over RTU on a
// socat pseudo-terminal pair. Requests go out raw, so that the client sends what it would
// otherwise refuse to build.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "network/ModbusDecode.h"
#include "network/ModbusSlave.h"

#include <gtest/gtest.h>

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace utils;
using Bytes = std::vector<std::uint8_t>;

namespace {

unsigned short freeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// What the handler saw.
struct HandlerLog
{
    std::mutex lock;
    std::vector<ModbusReuqest> requests;
    std::atomic<unsigned char> answer{0};

    ModbusSlave::Handler handler()
    {
        return [this](const ModbusReuqest &request, ModbusMapping &) {
            std::lock_guard<std::mutex> hold(lock);
            requests.push_back(request);
            return answer.load();
        };
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return requests.size();
    }
};

// A libmodbus client. exchange sends a raw request (unit id, function, data) and gives the
// answer's PDU (function first); an exception answer is {function | 0x80, code}.
class Client
{
public:
    explicit Client(modbus_t *ctx) : m_ctx(ctx)
    {
        modbus_set_response_timeout(m_ctx, 5, 0);
    }
    ~Client()
    {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
    bool connect() { return modbus_connect(m_ctx) == 0; }
    void send(const Bytes &raw) { ASSERT_GT(modbus_send_raw_request(m_ctx, const_cast<std::uint8_t *>(raw.data()), static_cast<int>(raw.size())), 0); }
    Bytes exchange(const Bytes &raw)
    {
        send(raw);
        std::uint8_t answer[MODBUS_MAX_ADU_LENGTH];
        const int n = modbus_receive_confirmation(m_ctx, answer);
        if (n <= 0)
            return {};
        const int header = modbus_get_header_length(m_ctx);
        // RTU answers end with the CRC.
        const int end = header == 1 ? n - 2 : n;
        return Bytes(answer + header, answer + end);
    }
    modbus_t *context() { return m_ctx; }

private:
    modbus_t *m_ctx;
};

struct RequestCase
{
    const char *name;
    Bytes raw;
    Bytes answer;       // the first bytes of the answer's PDU
    bool reachesHandler;
};

// Coils 2000 from 100, discrete inputs, holding and input registers 10 each from 0.
ModbusParam tableParam(ModbusParam param)
{
    param.coilCount = 2000;
    param.coilStart = 100;
    param.discreteInputCount = 10;
    param.holdingRegisterCount = 10;
    param.inputRegisterCount = 10;
    return param;
}

class ModbusTcp : public CapturedLogTest
{
protected:
    void SetUp() override
    {
        CapturedLogTest::SetUp();
        port = freeTcpPort();
    }

    void openSlave(ModbusParam param)
    {
        param.setTCP("127.0.0.1", port);
        ASSERT_EQ(slave.open(param), SdkError_Ok);
        slave.setOnReceiveRequest(log.handler());
    }

    std::unique_ptr<Client> connectClient()
    {
        auto client = std::make_unique<Client>(modbus_new_tcp("127.0.0.1", port));
        modbus_set_slave(client->context(), 1);
        // The slave listens once its receive step runs.
        for (int attempt = 0; attempt < 200 && !client->connect(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return client;
    }

    unsigned short port = 0;
    HandlerLog log;
    ModbusSlave slave;
};

void runCases(Client &client, HandlerLog &log, const std::vector<RequestCase> &cases)
{
    for (const RequestCase &c : cases) {
        const std::size_t before = log.count();
        const Bytes answer = client.exchange(c.raw);
        ASSERT_GE(answer.size(), c.answer.size()) << c.name;
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + static_cast<long>(c.answer.size())), c.answer) << c.name;
        EXPECT_EQ(log.count() - before, c.reachesHandler ? 1u : 0u) << c.name;
    }
}

} // namespace

TEST_F(ModbusTcp, RequestsAreCheckedBeforeTheHandler)
{
    openSlave(tableParam(ModbusParam()));
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    const std::vector<RequestCase> cases = {
        {"2001 coils", {1, 1, 0, 100, 0x07, 0xD1}, {0x81, 3}, false},
        {"2000 coils one past the start", {1, 1, 0, 101, 0x07, 0xD0}, {0x81, 2}, false},
        {"2000 coils from the start", {1, 1, 0, 100, 0x07, 0xD0}, {0x01, 250}, true},
        {"coil below the table", {1, 5, 0, 99, 0xFF, 0x00}, {0x85, 2}, false},
        {"coil value 0x1200", {1, 5, 0, 100, 0x12, 0x00}, {0x85, 3}, false},
        // libmodbus itself refuses the low byte afterwards.
        {"coil value 0xFF34", {1, 5, 0, 100, 0xFF, 0x34}, {0x85, 3}, true},
        {"coil value 0xFF00", {1, 5, 0, 100, 0xFF, 0x00}, {0x05, 0, 100, 0xFF, 0x00}, true},
        {"126 holding registers", {1, 3, 0, 0, 0, 126}, {0x83, 3}, false},
        {"holding registers past the end", {1, 3, 0, 5, 0, 6}, {0x83, 2}, false},
        {"input registers", {1, 4, 0, 0, 0, 2}, {0x04, 4, 0, 0, 0, 0}, true},
        {"function 17 over TCP", {1, 17}, {0x91, 1}, false},
        {"function 7", {1, 7}, {0x87, 1}, false},
        {"function 23", {1, 23, 0, 0, 0, 1, 0, 1, 0, 1, 2, 0x12, 0x34}, {0x17, 2, 0, 0}, true},
        {"another unit id", {7, 3, 0, 0, 0, 1}, {0x83, 4}, false},
    };
    runCases(*client, log, cases);
    std::lock_guard<std::mutex> hold(log.lock);
    ASSERT_GE(log.requests.size(), 3u);
    const ModbusReuqest &coil = log.requests[1];
    EXPECT_EQ(coil.function, 5);
    EXPECT_EQ(coil.address, 100);
    EXPECT_EQ(coil.value.bits[0], 0xFF);
}

TEST_F(ModbusTcp, WritesReachTheTablesAfterTheHandlerAgrees)
{
    openSlave(tableParam(ModbusParam()));
    std::vector<std::uint16_t> seenBefore;
    slave.setOnReceiveRequest([&](const ModbusReuqest &request, ModbusMapping &mapping) -> unsigned char {
        if (request.function == 16) {
            seenBefore.assign(mapping.holdingRegisters, mapping.holdingRegisters + 2);
            EXPECT_EQ(mapping.slaveParam->holdingRegisterCount, 10);
            EXPECT_EQ(request.count, 2);
            // As sent: high byte first.
            EXPECT_EQ(request.value.bits[0], 0x12);
            EXPECT_EQ(request.value.bits[1], 0x34);
        }
        if (request.function == 3)
            mapping.holdingRegisters[5] = 0xBEEF;
        return 0;
    });
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    const std::uint16_t values[] = {0x1234, 0x5678};
    ASSERT_EQ(modbus_write_registers(client->context(), 0, 2, values), 2);
    EXPECT_EQ(seenBefore, (std::vector<std::uint16_t>{0, 0})) << "the handler runs before the write";
    std::uint16_t read[6] = {};
    ASSERT_EQ(modbus_read_registers(client->context(), 0, 6, read), 6);
    EXPECT_EQ(read[0], 0x1234);
    EXPECT_EQ(read[1], 0x5678);
    EXPECT_EQ(read[5], 0xBEEF) << "a read handler refreshes the table first";
}

TEST_F(ModbusTcp, BroadcastsAreNeverAnsweredNorApplied)
{
    openSlave(tableParam(ModbusParam()));
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    const Bytes broadcasts[] = {
        {0, 5, 0, 100, 0xFF, 0x00},
        {0, 6, 0, 1, 0x12, 0x34},
        {0, 15, 0, 100, 0, 8, 1, 0xFF},
        {0, 16, 0, 0, 0, 1, 2, 0xAB, 0xCD},
        {0, 3, 0, 0, 0, 1},
        {0, 1, 0, 100, 0, 1},
    };
    for (const Bytes &raw : broadcasts)
        client->send(raw);
    // Had any broadcast been answered, this answer would not match its own request.
    std::uint16_t registers[2] = {9, 9};
    ASSERT_EQ(modbus_read_registers(client->context(), 0, 2, registers), 2) << modbus_strerror(errno);
    EXPECT_EQ(registers[0], 0);
    EXPECT_EQ(registers[1], 0);
    std::uint8_t coils[8] = {9};
    ASSERT_EQ(modbus_read_bits(client->context(), 100, 8, coils), 8);
    EXPECT_EQ(coils[0], 0);
    EXPECT_EQ(log.count(), 2u) << "only the two reads of unit 1";

    slave.setException(6);
    client->send({0, 6, 0, 1, 0x12, 0x34});
    EXPECT_EQ(client->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x83, 6}));
}

TEST_F(ModbusTcp, ForcedExceptionAnswersEverythingWithoutChecks)
{
    openSlave(tableParam(ModbusParam()));
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    slave.setException(6);
    const std::vector<RequestCase> forced = {
        {"read", {1, 3, 0, 0, 0, 1}, {0x83, 6}, false},
        {"another unit id", {9, 3, 0, 0, 0, 1}, {0x83, 6}, false},
        {"function 7", {1, 7}, {0x87, 6}, false},
        {"out of range", {1, 1, 0, 0, 0x07, 0xD1}, {0x81, 6}, false},
    };
    runCases(*client, log, forced);
    slave.setException(0);
    runCases(*client, log, {{"forcing ended", {1, 3, 0, 0, 0, 1}, {0x03, 2, 0, 0}, true}});
}

TEST_F(ModbusTcp, EmptyTablesAndEmptyHandlerRefuse)
{
    openSlave(ModbusParam());
    slave.setOnReceiveRequest(nullptr);
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    runCases(*client, log,
             {
                 {"coils", {1, 1, 0, 0, 0, 1}, {0x81, 2}, false},
                 {"holding registers", {1, 3, 0, 0, 0, 1}, {0x83, 2}, false},
                 {"input registers", {1, 4, 0, 0, 0, 1}, {0x84, 2}, false},
                 {"unchecked function, empty handler", {1, 23, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}, {0x97, 4}, false},
             });
}

TEST_F(ModbusTcp, ReceiveOnceAcceptsFirstThenServes)
{
    openSlave(tableParam(ModbusParam()));
    std::future<SdkError> accepted = std::async(std::launch::async, [&] { return slave.receiveOnce(log.handler()); });
    auto client = connectClient();
    EXPECT_EQ(accepted.get(), SdkError_Ok);
    EXPECT_EQ(log.count(), 0u) << "the first step only accepts";
    std::future<SdkError> served = std::async(std::launch::async, [&] { return slave.receiveOnce(log.handler()); });
    EXPECT_EQ(client->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0}));
    EXPECT_EQ(served.get(), SdkError_Ok);
    EXPECT_EQ(log.count(), 1u);

    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    EXPECT_EQ(slave.receiveOnce(log.handler()), SdkError_ServiceRunning);
    slave.stopReceiveThread();
    slave.close();
    EXPECT_FALSE(slave.isOpen());
    EXPECT_EQ(slave.receiveOnce(log.handler()), SdkError_NotOpen);
    EXPECT_EQ(slave.startReceiveThread(), SdkError_NotOpen);
    slave.setException(3);
}

TEST_F(ModbusTcp, LostPeerIsReplacedByTheNextClient)
{
    openSlave(tableParam(ModbusParam()));
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    {
        auto first = connectClient();
        EXPECT_EQ(first->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0}));
    }
    auto second = connectClient();
    EXPECT_EQ(second->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0})) << "served after the first left";
    EXPECT_GE(countMatching(R"(\(ModbusSlave\.cpp:\d+\) modbus connection lost\.)"), 1);
    EXPECT_LE(countMatching(R"(.*modbus connection lost\.)"), 2) << "not logged over and over";
}

TEST_F(ModbusTcp, StopReturnsSoonWithoutAnIndicationTimeOut)
{
    ModbusParam param = tableParam(ModbusParam());
    param.indicationTimeout = 0;
    openSlave(param);
    for (bool connected : {false, true}) {
        ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
        std::unique_ptr<Client> client;
        if (connected) {
            client = connectClient();
            EXPECT_EQ(client->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0}));
        }
        const auto start = std::chrono::steady_clock::now();
        slave.stopReceiveThread();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << connected;
    }
}

TEST_F(ModbusTcp, OpenRefusesAnUnknownModeAndKeepsWhatItHad)
{
    openSlave(tableParam(ModbusParam()));
    ModbusParam unknown;
    unknown.mode = 3;
    EXPECT_EQ(slave.open(unknown), SdkError_InvalidArgument);
    EXPECT_TRUE(slave.isOpen());
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);
    auto client = connectClient();
    EXPECT_EQ(client->exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0}));
}

TEST(ModbusParamTest, ConstructorsFillTheDefaults)
{
    const ModbusParam tcp;
    EXPECT_EQ(tcp.mode, ModbusParam::ModeTcp);
    EXPECT_EQ(tcp.ip, "127.0.0.1");
    EXPECT_EQ(tcp.port, 502);
    EXPECT_EQ(tcp.slaveId, 1);
    EXPECT_EQ(tcp.indicationTimeout, 1000u);
    EXPECT_EQ(tcp.coilCount + tcp.holdingRegisterCount + tcp.inputRegisterCount + tcp.discreteInputCount, 0);
    const ModbusParam rtu("/dev/ttyS3", SerialBaudRate_9600, SerialDataBit_7, SerialParity_Even, SerialStopBit_Two,
                          300, 250, ModbusErrorRecoveryMode_Link);
    EXPECT_EQ(rtu.mode, ModbusParam::ModeRtu);
    EXPECT_EQ(rtu.ip, "0.0.0.0");
    EXPECT_EQ(rtu.port, 0);
    EXPECT_EQ(rtu.slaveId, 300 & 0xFF) << "kept in 8 bits";
    EXPECT_EQ(rtu.serial.portName, "/dev/ttyS3");
    EXPECT_EQ(rtu.serial.parity, SerialParity_Even);
    EXPECT_EQ(rtu.byteTimeout, 250u);
    EXPECT_EQ(rtu.errorRecoveryMode, ModbusErrorRecoveryMode_Link);
}

TEST(ModbusMappingTest, FloatsAndBitsPackInTheirOrders)
{
    const struct
    {
        const char *order;
        void (*set)(float, unsigned short *);
        float (*get)(const unsigned short *);
        unsigned short r0, r1;
    } orders[] = {
        // 1.0 is 0x3F800000: A = 3F, B = 80, C = D = 00.
        {"ABCD", ModbusMapping::setFloatABCD, ModbusMapping::getFloatABCD, 0x3F80, 0x0000},
        {"CDAB", ModbusMapping::setFloatCDAB, ModbusMapping::getFloatCDAB, 0x0000, 0x3F80},
        {"DCBA", ModbusMapping::setFloatDCBA, ModbusMapping::getFloatDCBA, 0x0000, 0x803F},
        {"BADC", ModbusMapping::setFloatBADC, ModbusMapping::getFloatBADC, 0x803F, 0x0000},
        {"default", ModbusMapping::setFloat, ModbusMapping::getFloat, 0x0000, 0x3F80},
    };
    for (const auto &o : orders) {
        unsigned short r[2] = {1, 1};
        o.set(1.0f, r);
        EXPECT_EQ(r[0], o.r0) << o.order;
        EXPECT_EQ(r[1], o.r1) << o.order;
        EXPECT_EQ(o.get(r), 1.0f) << o.order;
        o.set(-123.456f, r);
        EXPECT_EQ(o.get(r), -123.456f) << o.order;
    }
    unsigned char bits[16] = {};
    ModbusMapping::setBits(bits, 2, 0xA5);
    EXPECT_EQ((Bytes{bits[2], bits[3], bits[4], bits[5], bits[6], bits[7], bits[8], bits[9]}),
              (Bytes{1, 0, 1, 0, 0, 1, 0, 1}));
    const unsigned char packed[] = {0x0F, 0x01};
    ModbusMapping::setBits(bits, 0, 9, packed);
    EXPECT_EQ(ModbusMapping::getBit(bits, 0, 12), 0x0F) << "at most eight bits";
    EXPECT_EQ(bits[8], 1);
    EXPECT_EQ(ModbusMapping::getBit(bits, 2, 3), 0x03);
}

// The check in front of libmodbus on frames libmodbus itself would not let through.
TEST(ModbusDecodeTest, NeverReadsPastTheFrame)
{
    ModbusParam param = tableParam(ModbusParam());
    const struct
    {
        const char *name;
        bool tcp;
        Bytes frame;
        unsigned char expected;
    } cases[] = {
        {"TCP byte count past the frame", true, {0, 1, 0, 0, 0, 9, 1, 16, 0, 0, 0, 2, 4, 0x12, 0x34}, 3},
        {"TCP byte count in the frame", true, {0, 1, 0, 0, 0, 11, 1, 16, 0, 0, 0, 2, 4, 1, 2, 3, 4}, 0},
        {"RTU byte count reaching into the CRC", false, {1, 15, 0, 100, 0, 8, 2, 0xFF, 0xAA, 0xBB}, 3},
        {"RTU byte count in the frame", false, {1, 15, 0, 100, 0, 8, 1, 0xFF, 0xAA, 0xBB}, 0},
        {"TCP read without its quantity", true, {0, 1, 0, 0, 0, 4, 1, 3, 0, 0}, 3},
        {"TCP header only", true, {0, 1, 0, 0, 0, 1, 1}, 3},
        {"RTU byte count above 250", false, {1, 16, 0, 0, 0, 123, 251, 0, 0}, 3},
    };
    for (const auto &c : cases) {
        ModbusReuqest request;
        EXPECT_EQ(ModbusDecode::check(c.frame.data(), c.frame.size(), c.tcp, param, request), c.expected) << c.name;
    }
}

namespace {

// A socat pseudo-terminal pair; its two ends are links in a scratch folder.
class PtyPair
{
public:
    explicit PtyPair(const ScratchFolder &folder) : slaveEnd(folder.file("slave")), clientEnd(folder.file("client"))
    {
        m_pid = fork();
        if (m_pid == 0) {
            execlp("socat", "socat", ("PTY,raw,echo=0,link=" + slaveEnd).c_str(),
                   ("PTY,raw,echo=0,link=" + clientEnd).c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        struct stat info;
        for (int i = 0; i < 400 && (::stat(slaveEnd.c_str(), &info) != 0 || ::stat(clientEnd.c_str(), &info) != 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~PtyPair()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const
    {
        struct stat info;
        return m_pid > 0 && ::stat(slaveEnd.c_str(), &info) == 0 && ::stat(clientEnd.c_str(), &info) == 0;
    }

    const std::string slaveEnd;
    const std::string clientEnd;

private:
    pid_t m_pid = -1;
};

} // namespace

using ModbusRtu = CapturedLogTest;

TEST_F(ModbusRtu, RequestsOverASerialLine)
{
    ScratchFolder folder;
    PtyPair pty(folder);
    ASSERT_TRUE(pty.ready());
    ModbusSlave slave;
    HandlerLog log;
    ModbusParam param = tableParam(ModbusParam(pty.slaveEnd.c_str(), SerialBaudRate_115200, SerialDataBit_8,
                                               SerialParity_None, SerialStopBit_One, 1, 1000,
                                               ModbusErrorRecoveryMode_None));
    ASSERT_EQ(slave.open(param), SdkError_Ok);
    slave.setOnReceiveRequest(log.handler());
    ASSERT_EQ(slave.startReceiveThread(), SdkError_Ok);

    Client client(modbus_new_rtu(pty.clientEnd.c_str(), 115200, 'N', 8, 1));
    ASSERT_TRUE(client.connect());
    modbus_set_slave(client.context(), 1);
    const std::vector<RequestCase> cases = {
        {"function 7", {1, 7}, {0x87, 1}, false},
        {"function 17 passes over RTU", {1, 17}, {0x11}, true},
        {"2001 coils", {1, 1, 0, 100, 0x07, 0xD1}, {0x81, 3}, false},
        {"holding registers", {1, 3, 0, 0, 0, 1}, {0x03, 2, 0, 0}, true},
    };
    runCases(client, log, cases);
    // Broadcasts: never answered, never applied.
    client.send({0, 6, 0, 0, 0x12, 0x34});
    client.send({0, 17});
    EXPECT_EQ(client.exchange({1, 3, 0, 0, 0, 1}), (Bytes{0x03, 2, 0, 0}));
    slave.stopReceiveThread();
}
