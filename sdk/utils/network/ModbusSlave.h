#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "network/ModbusMapping.h"
#include "network/ModbusParam.h"
#include "network/ModbusReuqest.h"

#include <atomic>
#include <functional>
#include <memory>

namespace utils {

struct ModbusSlaveImpl;
template <typename T>
class ThreadMaker;

// A Modbus slave on a TCP port or an RTU serial line. Every request passes a check (unit id,
// table ranges, quantities) before the handler sees it; the handler answers 0 to let the slave
// answer from its tables, or an exception code. Broadcasts are never answered.
class UTILS_API ModbusSlave
{
public:
    using Handler = std::function<unsigned char(const ModbusReuqest &, ModbusMapping &)>;

    ModbusSlave();
    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;
    ~ModbusSlave();

    // 0x210001 for an unknown mode, 0x220001 when libmodbus makes no context or tables; a
    // failure keeps the slave as it was.
    SdkError open(const ModbusParam &settings);
    void close();
    bool isOpen() const;
    // An empty handler answers every request with exception 4.
    void setOnReceiveRequest(Handler handler);
    SdkError startReceiveThread();
    // Returns within about 500 ms, also while the slave waits for a client or a request.
    void stopReceiveThread();
    // One receive step with this handler: 0x230004 when closed, 0x220007 beside the service
    // thread.
    SdkError receiveOnce(Handler handler);
    // Answers every later request with this exception; 0 ends it. No effect while closed.
    void setException(unsigned char code);

private:
    using ReceiveStep = std::function<SdkError(ModbusSlaveImpl *, const Handler &)>;

    SdkError openTCP(const ModbusParam &settings, ModbusSlaveImpl *impl);
    SdkError openSerial(const ModbusParam &settings, ModbusSlaveImpl *impl);
    SdkError serviceLoop();

    ModbusSlaveImpl *m_impl;
    Handler m_onReceiveRequest;
    ReceiveStep m_receive;
    std::shared_ptr<ThreadMaker<SdkError>> m_thread;
    // Set before the service thread starts, so that receiveOnce never runs beside it.
    std::atomic<bool> m_serving;
};

} // namespace utils
