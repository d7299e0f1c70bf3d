#pragma once

#include "DialogLauncher.h"

#include <QByteArray>
#include <QString>

#include <functional>

class DeviceProfile;
class Protocol;
class QWidget;

// The menu commands for the Kivlaser machines: focus calibration, the stored calibration value
// and the firmware update. They act only for "Kivlaser 2 / Core" and "Kivlaser Pro".
class KivlaserCommands
{
public:
    enum Kind { NotKivlaser = 0, Kivlaser2 = 2, KivlaserPro = 3 };

    // The device-side work, done by the Kivlaser protocols.
    struct Machine
    {
        std::function<bool(Protocol *, float &offset)> readFocusOffset;
        std::function<bool(Protocol *, float offset)> writeFocusOffset;
        std::function<bool(Protocol *, const QByteArray &image, const QByteArray &onBoot, const QByteArray &config)>
            updateFirmware2;
        std::function<bool(Protocol *, const QByteArray &image, const QByteArray &path)> updateFirmwarePro;
    };

    struct Context
    {
        QWidget *parent = nullptr;
        const DialogLauncher *dialogs = nullptr;
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
        std::function<void(int)> sendEvent;
        Machine machine;
    };

    explicit KivlaserCommands(Context context) : m_ctx(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }

    static Kind kindOf(Protocol *protocol);

    void calibrate() const;
    void editCalibrationValue() const;
    void testFire() const;
    void updateFirmware() const;
    // The lens cleaning wizards run for any device.
    void cleanLens(bool second) const;

    static constexpr double MinimumOffset = -10.0;
    static constexpr double MaximumOffset = 15.0;

private:
    Protocol *protocol() const { return m_ctx.protocol ? m_ctx.protocol() : nullptr; }
    DeviceProfile *device() const { return m_ctx.device ? m_ctx.device() : nullptr; }
    float readOffset(Protocol *p) const;
    void writeOffset(Protocol *p, float offset) const;
    int run(const char *name) const;

    Context m_ctx;
};
