#include "UsbBackend.h"

#include "LibusbBackend.h"

#include <mutex>

namespace {

std::mutex s_backendLock;

std::shared_ptr<UsbBackend> &installedBackend()
{
    static std::shared_ptr<UsbBackend> backend;
    return backend;
}

} // namespace

UsbDevice::~UsbDevice() = default;

UsbBackend::~UsbBackend() = default;

void UsbBackend::install(std::shared_ptr<UsbBackend> backend)
{
    std::lock_guard<std::mutex> guard(s_backendLock);
    installedBackend() = std::move(backend);
}

std::shared_ptr<UsbBackend> UsbBackend::current()
{
    std::lock_guard<std::mutex> guard(s_backendLock);
    std::shared_ptr<UsbBackend> &backend = installedBackend();
    if (!backend)
        backend = std::make_shared<LibusbBackend>();
    return backend;
}
