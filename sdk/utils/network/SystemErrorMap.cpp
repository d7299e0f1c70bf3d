#include "network/SystemErrorMap.h"

#include <cerrno>

namespace utils {
namespace net {

int socketErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case EBADF: return Error_InvalidHandle;
    case EINVAL: return Error_InvalidParameter;
    case ETIMEDOUT: return Error_Timeout;
    case EINTR: return 10004;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EMFILE:
    case ENFILE: return 10024;
    case EAGAIN:
    case EINPROGRESS: return Error_WouldBlock;
    case EALREADY: return 10037;
    case ENOTSOCK: return Error_NotSocket;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return Error_ConnectionAborted;
    case ECONNRESET:
    case ECONNREFUSED:
    case EPIPE: return Error_ConnectionReset;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return error;
    }
}

int deviceErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case ENOENT:
    case ENXIO:
    case ENODEV: return 2;
    case EACCES:
    case EPERM: return 5;
    case EBADF: return Error_InvalidHandle;
    case ENOMEM: return 8;
    case EINVAL: return Error_InvalidParameter;
    case ENOTTY: return 1;
    case EBUSY: return 170;
    case EIO: return 1167;
    case ETIMEDOUT: return Error_WaitTimeout;
    default: return error;
    }
}

const char *knownErrorText(int code)
{
    struct Row
    {
        int code;
        const char *text;
    };
    static const Row rows[] = {
        {0, "The operation completed successfully."},
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough memory resources are available to process this command."},
        {31, "A device attached to the system is not functioning."},
        {67, "The network name cannot be found."},
        {87, "The parameter is incorrect."},
        {111, "The file name is too long."},
        {170, "The requested resource is in use."},
        {258, "The wait operation timed out."},
        {1167, "The device is not connected."},
        {1168, "Element not found."},
        {1460, "This operation returned because the timeout period expired."},
        {1784, "The supplied user buffer is not valid for the requested operation."},
        {10004, "A blocking operation was interrupted."},
        {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
        {10014, "The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
        {10024, "Too many open sockets."},
        {10035, "A non-blocking socket operation could not be completed immediately."},
        {10037, "An operation was attempted on a non-blocking socket that already had an operation in progress."},
        {10038, "An operation was attempted on something that is not a socket."},
        {10039, "A required address was omitted from an operation on a socket."},
        {10040, "A message sent on a datagram socket was larger than the internal message buffer or some other "
                "network limit, or the buffer used to receive a datagram into was smaller than the datagram itself."},
        {10041, "A protocol was specified in the socket function call that does not support the semantics of the "
                "socket type requested."},
        {10042, "An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt call."},
        {10043, "The requested protocol has not been configured into the system, or no implementation for it exists."},
        {10045, "The attempted operation is not supported for the type of object referenced."},
        {10047, "An address incompatible with the requested protocol was used."},
        {10048, "Only one usage of each socket address (protocol/network address/port) is normally permitted."},
        {10049, "The requested address is not valid in its context."},
        {10050, "A socket operation encountered a dead network."},
        {10051, "A socket operation was attempted to an unreachable network."},
        {10052, "The connection has been broken due to keep-alive activity detecting a failure while the operation "
                "was in progress."},
        {10053, "An established connection was aborted by the software in your host machine."},
        {10054, "An existing connection was forcibly closed by the remote host."},
        {10055, "An operation on a socket could not be performed because the system lacked sufficient buffer space "
                "or because a queue was full."},
        {10056, "A connect request was made on an already connected socket."},
        {10057, "A request to send or receive data was disallowed because the socket is not connected and (when "
                "sending on a datagram socket using a sendto call) no address was supplied."},
        {10058, "A request to send or receive data was disallowed because the socket had already been shut down in "
                "that direction with a previous shutdown call."},
        {10064, "A socket operation failed because the destination host was down."},
        {10065, "A socket operation was attempted to an unreachable host."},
    };
    for (const Row &row : rows) {
        if (row.code == code)
            return row.text;
    }
    return nullptr;
}

} // namespace net
} // namespace utils
