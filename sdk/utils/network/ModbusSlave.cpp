#include "ModbusSlave.h"

#include "log/LogSource.h"
#include "network/ModbusDecode.h"
#include "network/ModbusSlaveImpl.h"
#include "thread/Thread.h"

#include <modbus.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace utils {

namespace {

constexpr int modbusWaitSliceMs = 500;

unsigned char modbusRefuseAll(const ModbusReuqest &, ModbusMapping &)
{
    return 4;
}

void modbusSetTimeout(int (*set)(modbus_t *, std::uint32_t, std::uint32_t), modbus_t *ctx, std::uint32_t ms)
{
    set(ctx, ms / 1000, (ms % 1000) * 1000);
}

// A listening socket that goes when the wait for a client ends, however it ends.
struct ModbusListenSocket
{
    int fd;
    ~ModbusListenSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits for bytes on fd in slices, with a stop point in each, so that a stop request is met
// within a slice even when the indication time-out is 0 (no limit). False when the time-out
// ran out first.
bool modbusWaitForRequest(int fd, std::uint32_t timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        Thread::setStopPoint();
        int slice = modbusWaitSliceMs;
        if (timeoutMs > 0) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            if (spent >= timeoutMs)
                return false;
            slice = static_cast<int>(std::min<long long>(slice, timeoutMs - spent));
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, slice);
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return true;
    }
}

void modbusAnswerException(ModbusSlaveImpl *impl, const std::uint8_t *query, bool broadcast, unsigned char code)
{
    if (!broadcast)
        modbus_reply_exception(impl->context, query, code);
}

SdkError modbusHandleOne(ModbusSlaveImpl *impl, const ModbusSlave::Handler &handler, bool tcp)
{
    Thread::setStopPoint();
    const int fd = tcp ? impl->link : modbus_get_socket(impl->context);
    if (!modbusWaitForRequest(fd, impl->slaveParam.indicationTimeout)) {
        UTILS_LOG(LogLevel_Info, "Utils", "modbus connection lost.");
        return SdkError_Failed;
    }
    UnstoppableGuard unstoppable;
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    const int received = modbus_receive(impl->context, query);
    if (received < 0) {
        const int error = errno;
        UTILS_LOG(LogLevel_Info, "Utils", "modbus connection lost.");
        // A peer that is gone does not come back: listen for the next one.
        if (tcp && error != ETIMEDOUT) {
            modbus_close(impl->context);
            impl->link = -1;
        }
        return SdkError_Failed;
    }
    if (received == 0)
        return SdkError_Ok;
    const std::size_t length = static_cast<std::size_t>(received);
    std::uint8_t slave = 0, function = 0;
    if (!ModbusDecode::ids(query, length, tcp, slave, function))
        return SdkError_Ok;
    const bool broadcast = slave == 0;
    if (const std::uint8_t forced = impl->forcedException.load()) {
        modbusAnswerException(impl, query, broadcast, forced);
        return SdkError_Ok;
    }
    if (!broadcast && slave != impl->slaveParam.slaveId) {
        modbusAnswerException(impl, query, broadcast, 4);
        return SdkError_Ok;
    }
    ModbusReuqest request;
    if (const unsigned char refused = ModbusDecode::check(query, length, tcp, impl->slaveParam, request)) {
        modbusAnswerException(impl, query, broadcast, refused);
        return SdkError_Ok;
    }
    ModbusMapping mapping;
    mapping.slaveParam = &impl->slaveParam;
    mapping.coils = impl->mapping->tab_bits;
    mapping.discreteInputs = impl->mapping->tab_input_bits;
    mapping.holdingRegisters = impl->mapping->tab_registers;
    mapping.inputRegisters = impl->mapping->tab_input_registers;
    const unsigned char answer = handler ? handler(request, mapping) : 4;
    if (answer != 0)
        modbusAnswerException(impl, query, broadcast, answer);
    else if (!broadcast)
        modbus_reply(impl->context, query, received, impl->mapping);
    return SdkError_Ok;
}

SdkError modbusTcpStep(ModbusSlaveImpl *impl, const ModbusSlave::Handler &handler)
{
    if (impl->link != -1)
        return modbusHandleOne(impl, handler, true);
    ModbusListenSocket listener{modbus_tcp_listen(impl->context, 1)};
    if (listener.fd < 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "modbusSlave listen error: %s", modbus_strerror(errno));
        return SdkError_OpenFailed;
    }
    for (;;) {
        Thread::setStopPoint();
        pollfd p{listener.fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, modbusWaitSliceMs);
        if (rc > 0)
            break;
        if (rc < 0 && errno != EINTR) {
            UTILS_LOG(LogLevel_Error, "Utils", "modbusSlave listen error: 0x%08x", static_cast<unsigned>(SdkError_Failed));
            return SdkError_OpenFailed;
        }
    }
    const int client = modbus_tcp_accept(impl->context, &listener.fd);
    if (client < 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "modbusSlave accept error: %s", modbus_strerror(errno));
        return SdkError_OpenFailed;
    }
    impl->link = client;
    return SdkError_Ok;
}

SdkError modbusRtuStep(ModbusSlaveImpl *impl, const ModbusSlave::Handler &handler)
{
    if (impl->link != -1)
        return modbusHandleOne(impl, handler, false);
    if (modbus_connect(impl->context) < 0) {
        UTILS_LOG(LogLevel_Error, "Utils", "modbusSlave connect error: %s", modbus_strerror(errno));
        return SdkError_OpenFailed;
    }
    impl->link = 0;
    return SdkError_Ok;
}

// Settings and tables common to both transports; false when libmodbus makes no tables.
bool modbusPrepare(modbus_t *ctx, const ModbusParam &settings, ModbusSlaveImpl *impl)
{
    modbus_set_slave(ctx, settings.slaveId);
    modbus_set_error_recovery(ctx, static_cast<modbus_error_recovery_mode>(settings.errorRecoveryMode));
    modbusSetTimeout(modbus_set_byte_timeout, ctx, settings.byteTimeout);
    modbusSetTimeout(modbus_set_response_timeout, ctx, settings.responseTimeout);
    modbusSetTimeout(modbus_set_indication_timeout, ctx, settings.indicationTimeout);
    modbus_mapping_t *mapping = modbus_mapping_new_start_address(
        settings.coilStart, settings.coilCount, settings.discreteInputStart, settings.discreteInputCount,
        settings.holdingRegisterStart, settings.holdingRegisterCount, settings.inputRegisterStart,
        settings.inputRegisterCount);
    if (!mapping) {
        modbus_close(ctx);
        modbus_free(ctx);
        return false;
    }
    impl->context = ctx;
    impl->mapping = mapping;
    return true;
}

std::string modbusSerialPath(const std::string &name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    if (name.compare(0, 4, "\\\\.\\") == 0)
        return "/dev/" + name.substr(4);
    return "/dev/" + name;
}

} // namespace

ModbusSlave::ModbusSlave()
    : m_impl(nullptr), m_onReceiveRequest(modbusRefuseAll),
      m_receive([](ModbusSlaveImpl *, const Handler &) { return SdkError_NotPrepared; }),
      m_thread(std::make_shared<ThreadMaker<SdkError>>([this] { return serviceLoop(); })), m_serving(false)
{
}

ModbusSlave::~ModbusSlave()
{
    close();
    m_thread.reset();
}

SdkError ModbusSlave::open(const ModbusParam &settings)
{
    auto *impl = new ModbusSlaveImpl;
    impl->slaveParam = settings;
    SdkError rc = SdkError_InvalidArgument;
    ReceiveStep step;
    if (settings.mode == ModbusParam::ModeTcp) {
        rc = openTCP(settings, impl);
        step = modbusTcpStep;
    } else if (settings.mode == ModbusParam::ModeRtu) {
        rc = openSerial(settings, impl);
        step = modbusRtuStep;
    }
    if (rc != SdkError_Ok) {
        delete impl;
        return rc;
    }
    close();
    m_receive = std::move(step);
    m_impl = impl;
    return SdkError_Ok;
}

SdkError ModbusSlave::openTCP(const ModbusParam &settings, ModbusSlaveImpl *impl)
{
    if (!impl)
        return SdkError_InvalidArgument;
    modbus_t *ctx = modbus_new_tcp(settings.ip.c_str(), settings.port);
    if (!ctx)
        return SdkError_NoMemory;
    return modbusPrepare(ctx, settings, impl) ? SdkError_Ok : SdkError_NoMemory;
}

SdkError ModbusSlave::openSerial(const ModbusParam &settings, ModbusSlaveImpl *impl)
{
    if (!impl)
        return SdkError_InvalidArgument;
    static const char parityLetters[] = "NOENN";
    const unsigned parityIndex = settings.serial.parity < 5 ? settings.serial.parity : 0;
    modbus_t *ctx = modbus_new_rtu(modbusSerialPath(settings.serial.portName).c_str(),
                                   static_cast<int>(settings.serial.baudRate), parityLetters[parityIndex],
                                   static_cast<int>(settings.serial.dataBit), static_cast<int>(settings.serial.stopBit));
    if (!ctx)
        return SdkError_NoMemory;
    return modbusPrepare(ctx, settings, impl) ? SdkError_Ok : SdkError_NoMemory;
}

void ModbusSlave::close()
{
    stopReceiveThread();
    delete m_impl;
    m_impl = nullptr;
}

bool ModbusSlave::isOpen() const
{
    return m_impl && m_impl->context;
}

void ModbusSlave::setOnReceiveRequest(Handler handler)
{
    m_onReceiveRequest = handler ? std::move(handler) : Handler(modbusRefuseAll);
}

SdkError ModbusSlave::startReceiveThread()
{
    if (!isOpen())
        return SdkError_NotOpen;
    if (m_serving.exchange(true))
        return SdkError_ServiceRunning;
    const SdkError rc = m_thread->start();
    if (rc != SdkError_Ok)
        m_serving = false;
    return rc;
}

void ModbusSlave::stopReceiveThread()
{
    if (m_thread && (m_serving || m_thread->isRunning()))
        m_thread->stopAndJoin();
    m_serving = false;
}

SdkError ModbusSlave::receiveOnce(Handler handler)
{
    if (!isOpen())
        return SdkError_NotOpen;
    if (m_serving || m_thread->isRunning())
        return SdkError_ServiceRunning;
    return m_receive(m_impl, handler);
}

void ModbusSlave::setException(unsigned char code)
{
    if (m_impl)
        m_impl->forcedException.store(code);
}

SdkError ModbusSlave::serviceLoop()
{
    while (!Thread::shouldStop()) {
        const Handler handler = m_onReceiveRequest;
        m_receive(m_impl, handler);
    }
    return SdkError_Ok;
}

} // namespace utils
