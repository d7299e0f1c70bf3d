#include "LibusbBackend.h"

#include "UsbTransfer.h"

#include <libusb.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int BoardInterface = 0;

bool isBoard(libusb_device *device)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.idVendor == UsbTransfer::VendorId &&
           descriptor.idProduct == UsbTransfer::ProductId;
}

// The boards among the attached devices, each with a reference the caller drops.
std::vector<libusb_device *> listBoards(libusb_context *context)
{
    std::vector<libusb_device *> boards;
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    for (ssize_t i = 0; i < count; ++i) {
        if (isBoard(devices[i]))
            boards.push_back(libusb_ref_device(devices[i]));
    }
    if (count >= 0)
        libusb_free_device_list(devices, 1);
    return boards;
}

class LibusbDevice : public UsbDevice
{
public:
    LibusbDevice(libusb_context *context, libusb_device *device, libusb_device_handle *handle)
        : m_context(context)
        , m_device(libusb_ref_device(device))
        , m_handle(handle)
    {
        libusb_get_device_descriptor(device, &m_descriptor);
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        m_claimed = libusb_claim_interface(m_handle, BoardInterface) == 0;
    }

    ~LibusbDevice() override
    {
        abort();
        if (m_claimed)
            libusb_release_interface(m_handle, BoardInterface);
        libusb_close(m_handle);
        libusb_unref_device(m_device);
    }

    bool isValid() const override { return m_handle != nullptr && m_claimed; }
    std::uint16_t vendorId() const override { return m_descriptor.idVendor; }
    std::uint16_t productId() const override { return m_descriptor.idProduct; }
    bool isHighSpeed() const override { return libusb_get_device_speed(m_device) == LIBUSB_SPEED_HIGH; }

    std::string path() const override
    {
        std::string text = "usb:" + std::to_string(libusb_get_bus_number(m_device));
        std::uint8_t ports[8];
        const int depth = libusb_get_port_numbers(m_device, ports, sizeof ports);
        for (int i = 0; i < depth; ++i)
            text += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
        return text;
    }

    bool selectAltInterface(int alternate) override
    {
        return record(libusb_set_interface_alt_setting(m_handle, BoardInterface, alternate));
    }

    bool hasEndpoint(std::uint8_t address) const override
    {
        libusb_config_descriptor *config = nullptr;
        if (libusb_get_active_config_descriptor(m_device, &config) != 0)
            return false;
        bool found = false;
        for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
            const libusb_interface &interface = config->interface[i];
            for (int a = 0; a < interface.num_altsetting && !found; ++a) {
                const libusb_interface_descriptor &setting = interface.altsetting[a];
                for (int e = 0; e < setting.bNumEndpoints && !found; ++e)
                    found = setting.endpoint[e].bEndpointAddress == address;
            }
        }
        libusb_free_config_descriptor(config);
        return found;
    }

    // libusb takes each transfer's length as it comes; the size is only a bound.
    void setTransferSize(std::uint8_t, int) override {}

    bool begin(std::uint8_t endpoint, std::uint8_t *buffer, int length) override
    {
        abort();
        m_transfer = libusb_alloc_transfer(0);
        if (m_transfer == nullptr)
            return record(LIBUSB_ERROR_NO_MEM);
        m_completed = 0;
        libusb_fill_bulk_transfer(m_transfer, m_handle, endpoint, buffer, length, &LibusbDevice::onDone, &m_completed,
                                  0);
        if (!record(libusb_submit_transfer(m_transfer))) {
            libusb_free_transfer(m_transfer);
            m_transfer = nullptr;
            return false;
        }
        return true;
    }

    Wait wait(unsigned ms) override
    {
        if (m_transfer == nullptr)
            return Wait::Failed;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_completed) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Wait::Pending;
            timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
            if (!record(libusb_handle_events_timeout_completed(m_context, &tv, &m_completed)))
                return Wait::Failed;
        }
        return m_transfer->status == LIBUSB_TRANSFER_COMPLETED ? Wait::Done : Wait::Failed;
    }

    bool finish(int &transferred) override
    {
        if (m_transfer == nullptr || !m_completed || m_transfer->status != LIBUSB_TRANSFER_COMPLETED) {
            if (m_transfer != nullptr)
                m_lastError = libusb_error_name(LIBUSB_ERROR_IO);
            return false;
        }
        transferred = m_transfer->actual_length;
        libusb_free_transfer(m_transfer);
        m_transfer = nullptr;
        return true;
    }

    void abort() override
    {
        if (m_transfer == nullptr)
            return;
        if (!m_completed) {
            // Cancelled, or already finishing: either way its callback is still to come, and
            // the buffer must not go before it has.
            libusb_cancel_transfer(m_transfer);
            while (!m_completed) {
                if (libusb_handle_events_completed(m_context, &m_completed) != 0)
                    break;
            }
        }
        // A transfer that never wound up must stay allocated, as libusb still holds it.
        if (m_completed)
            libusb_free_transfer(m_transfer);
        m_transfer = nullptr;
    }

    bool clearHalt(std::uint8_t endpoint) override { return record(libusb_clear_halt(m_handle, endpoint)); }
    bool reconnect() override { return record(libusb_reset_device(m_handle)); }
    std::string lastError() const override { return m_lastError; }

private:
    static void LIBUSB_CALL onDone(libusb_transfer *transfer)
    {
        *static_cast<int *>(transfer->user_data) = 1;
    }

    bool record(int result)
    {
        if (result < 0) {
            m_lastError = libusb_error_name(result);
            return false;
        }
        return true;
    }

    libusb_context *m_context;
    libusb_device *m_device;
    libusb_device_handle *m_handle;
    libusb_device_descriptor m_descriptor{};
    libusb_transfer *m_transfer = nullptr;
    int m_completed = 1;
    bool m_claimed = false;
    std::string m_lastError;
};

} // namespace

LibusbBackend::LibusbBackend()
{
    if (libusb_init(&m_context) != 0)
        m_context = nullptr;
}

LibusbBackend::~LibusbBackend()
{
    if (m_context != nullptr)
        libusb_exit(m_context);
}

int LibusbBackend::deviceCount()
{
    if (m_context == nullptr)
        return 0;
    const std::vector<libusb_device *> boards = listBoards(m_context);
    for (libusb_device *board : boards)
        libusb_unref_device(board);
    return static_cast<int>(boards.size());
}

std::unique_ptr<UsbDevice> LibusbBackend::open(int index)
{
    if (m_context == nullptr)
        return nullptr;
    const std::vector<libusb_device *> boards = listBoards(m_context);
    std::unique_ptr<UsbDevice> opened;
    if (index >= 0 && index < static_cast<int>(boards.size())) {
        libusb_device_handle *handle = nullptr;
        if (libusb_open(boards[static_cast<std::size_t>(index)], &handle) == 0)
            opened = std::make_unique<LibusbDevice>(m_context, boards[static_cast<std::size_t>(index)], handle);
    }
    for (libusb_device *board : boards)
        libusb_unref_device(board);
    return opened;
}
