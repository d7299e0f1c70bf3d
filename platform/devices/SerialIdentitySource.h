#pragma once

#include <QString>
#include <QVector>

struct SerialDeviceIdentity;
struct SerialPortInfo;

// The system-specific part of a serial device's identity. The default reads what the kernel
// tells of the node (sysfs, the pseudo-terminal folder); without that the device has no USB
// identity and is told apart by its node alone. The ports listed come from the same place.
// Tests install made-up devices here.
class SerialIdentitySource
{
public:
    explicit SerialIdentitySource(const QString &sysRoot = QStringLiteral("/sys"));
    virtual ~SerialIdentitySource() = default;

    // Fills the pseudo-terminal flag and the USB fields of an identity whose node is set.
    virtual void describe(SerialDeviceIdentity &identity) const;
    // The USB serial ports present now, read from the same tree.
    virtual QVector<SerialPortInfo> availablePorts() const;

    static SerialIdentitySource *instance();
    // Null puts the default back.
    static void setInstance(SerialIdentitySource *source);

private:
    QString sysRoot;
};
