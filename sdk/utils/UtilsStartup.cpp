#include "UtilsStartup.h"

#include "InstanceLock.h"
#include "debug/ErrorHandle.h"
#include "log/LogMgr.h"
#include "log/LogSource.h"
#include "string/Codec.h"
#include "system/SystemDetail.h"
#include "time/TaskSchedule.h"
#include "time/Timer.h"

namespace {

// Start-up marks; plain flags, so nothing runs for them at exit.
bool g_socketsStarted = false;
bool g_gdiPlusStarted = false;

utils::InstanceLock &instanceLockHolder()
{
    static auto *holder = new utils::InstanceLock;
    return *holder;
}

// Linux sockets need no start-up; the version check answers as the platform that has one
// does: it grants what is asked up to 2.2, and never less than 1.0.
SdkError startSockets(const utils::InitParam &param)
{
    const int major = param.socketMajorVersion;
    const int minor = param.socketMinorVersion;
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "begin initialize socket with WSAStartup.");
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "you can disabled it by set socketMajorVersion and socketMinorVersion to 0.");
    if (major < 1) {
        UTILS_LOG(LogLevel_Error, "Utils", "socket api version(%d,%d) WSAStartup failed.", major, minor);
        return SdkError_SocketStartup;
    }
    const bool granted = major < 2 || (major == 2 && minor <= 2);
    if (!granted) {
        UTILS_LOG(LogLevel_Error, "Utils", "socket api version(%d,%d) unavailable.", major, minor);
        return SdkError_PlatformService;
    }
    g_socketsStarted = true;
    return SdkError_Ok;
}

// There is no GDI+ here; the mark and the lines stay so the sequence reads the same.
SdkError startGdiPlus()
{
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "begin initialize GPIPlus with GdiplusStartup.");
    UTILS_LOG(LogLevel_Debug, "Utils", "%s", "you can disabled it by set isGDIPlusGlobalInited to false.");
    g_gdiPlusStarted = true;
    return SdkError_Ok;
}

} // namespace

namespace utils {

SdkError load(InitParam param)
{
    SdkError result = LogMgr::load(param);
    if (result != SdkError_Ok)
        return result;
    result = ErrorHandle::load(param);
    if (result != SdkError_Ok)
        return result;
    result = SystemDetail::load(param);
    if (result != SdkError_Ok)
        return result;
    if (!param.instanceName.empty()) {
        result = instanceLockHolder().acquire(param.instanceName);
        if (result != SdkError_Ok)
            return result;
    }
    codec::load();
    if (!g_socketsStarted && (param.socketMajorVersion != 0 || param.socketMinorVersion != 0)) {
        result = startSockets(param);
        if (result != SdkError_Ok)
            return result;
    }
    if (!g_gdiPlusStarted && param.isGDIPlusGlobalInited) {
        result = startGdiPlus();
        if (result != SdkError_Ok)
            return result;
    }
    result = Timer::load(param);
    if (result != SdkError_Ok)
        return result;
    return TaskSchedule::load(param);
}

void unload()
{
    TaskSchedule::unload();
    Timer::unload();
    g_gdiPlusStarted = false;
    g_socketsStarted = false;
    codec::unload();
    instanceLockHolder().release();
    SystemDetail::unload();
    ErrorHandle::unload();
    LogMgr::unload();
}

} // namespace utils
