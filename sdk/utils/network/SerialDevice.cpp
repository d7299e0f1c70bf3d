#include "network/SerialDevice.h"

SerialDevice::SerialDevice() = default;
SerialDevice::SerialDevice(const SerialDevice &other) = default;
SerialDevice::SerialDevice(SerialDevice &&other) noexcept = default;
SerialDevice &SerialDevice::operator=(const SerialDevice &other) = default;
SerialDevice &SerialDevice::operator=(SerialDevice &&other) noexcept = default;
SerialDevice::~SerialDevice() = default;
