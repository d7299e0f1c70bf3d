#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "network/IoBase.h"
#include "network/SocketAddr.h"

namespace utils {

// A BSD socket kept as an unsigned 64-bit handle, all ones while closed. Waits use poll, so
// handles past 1024 work.
class UTILS_API SocketBase : public IoBase<unsigned long long>
{
public:
    static constexpr unsigned long long InvalidSocket = ~0ULL;

    SocketBase();
    explicit SocketBase(const unsigned long long &handle);
    SocketBase(SocketBase &&other) noexcept;
    SocketBase &operator=(SocketBase &&other) noexcept;
    virtual ~SocketBase();

    virtual bool isOpen() const;
    virtual SdkError bind(const SocketAddr &address);
    virtual void close();

    SdkError open(int family, int type, int protocol, bool nonBlocking);
    SdkError setNonBlock(bool on);
    SdkError setReuseAddr(bool on);
    SdkError setRecvBufSize(int bytes);
    SdkError getRecvBufSize(int &bytes);
    SocketAddr getLocalAddr();
    SocketAddr getRemoteAddr();
    SdkError waitForRead(unsigned ms);
    SdkError waitForWrite(unsigned ms);

    static int setSocketOpt(const SocketBase &socket, int level, int option, const char *value, int length);
    static int getSocketOpt(const SocketBase &socket, int level, int option, char *value, int *length);
    int setSocketOpt(int level, int option, const char *value, int length) const;
    int getSocketOpt(int level, int option, char *value, int *length) const;

protected:
    // The handle as a descriptor; -1 while closed.
    int nativeFd() const;
    // The open test, a 4-byte option set or read, and the raw answer kept as the last error.
    SdkError setIntOption(int level, int option, int value);
    SdkError getIntOption(int level, int option, int &value);
    // One poll for the events; the result and last error as the waits report them.
    SdkError pollFor(short events, unsigned ms, int &revents);
};

} // namespace utils
