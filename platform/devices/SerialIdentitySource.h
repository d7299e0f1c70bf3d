#pragma once

#include <QString>

struct SerialDeviceIdentity;

// The system-specific part of a serial device's identity. The default reads what the kernel
// tells of the node (sysfs, the pseudo-terminal folder); without that the device has no USB
// identity and is told apart by its node alone. Tests install made-up devices here.
class SerialIdentitySource
{
public:
    explicit SerialIdentitySource(const QString &sysRoot = QStringLiteral("/sys"));
    virtual ~SerialIdentitySource() = default;

    // Fills the pseudo-terminal flag and the USB fields of an identity whose node is set.
    virtual void describe(SerialDeviceIdentity &identity) const;

    static SerialIdentitySource *instance();
    // Null puts the default back.
    static void setInstance(SerialIdentitySource *source);

private:
    QString sysRoot;
};
