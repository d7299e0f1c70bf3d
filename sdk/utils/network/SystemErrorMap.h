#pragma once

// The channels keep the error numbers their callers know (the Windows numbers); these turn the
// system's errno into them and give their texts.
namespace utils {
namespace net {

constexpr int Error_InvalidHandle = 6;
constexpr int Error_InvalidParameter = 87;
constexpr int Error_WaitTimeout = 258;
constexpr int Error_Timeout = 1460;
constexpr int Error_WouldBlock = 10035;
constexpr int Error_NotSocket = 10038;
constexpr int Error_ConnectionAborted = 10053;
constexpr int Error_ConnectionReset = 10054;

// A socket call's errno; numbers without a counterpart stay as they are.
int socketErrorFromErrno(int error);
// A device or file call's errno (serial ports).
int deviceErrorFromErrno(int error);
// The stored text of a kept number, or nullptr.
const char *knownErrorText(int code);

} // namespace net
} // namespace utils
