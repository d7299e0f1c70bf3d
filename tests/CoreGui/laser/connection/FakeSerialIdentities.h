/*
 * Replaces the lookup of serial device identities for a test. Nodes entered beforehand are
 * described with the given USB ids, others go to the base class, and every lookup is counted. One
 * mutex guards both maps, so a test and the transport may use them from different threads.
 */
#pragma once

#include "SerialDeviceIdentity.h"
#include "SerialIdentitySource.h"

#include <QFileInfo>
#include <QMap>
#include <QString>

#include <mutex>

// Pseudo-terminals that stand for USB adapters: the test names each one's vendor, product and
// serial number, and sees how often the transport looked at it. Installed while it lives.
class FakeSerialIdentities : public SerialIdentitySource
{
public:
    FakeSerialIdentities() { SerialIdentitySource::setInstance(this); }
    // Resets the instance unconditionally, so the lifetimes of two such objects must not overlap.
    ~FakeSerialIdentities() override { SerialIdentitySource::setInstance(nullptr); }

    void adapter(const QString &node, quint16 vendor, quint16 product, const QString &serial)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The canonical path is empty for a node that does not exist, so the node must be there
        // before this call.
        SerialDeviceIdentity &id = adapters[QFileInfo(node).canonicalFilePath()];
        id.hasUsbIds = true;
        id.vendorId = vendor;
        id.productId = product;
        id.serialNumber = serial;
    }
    int looks(const QString &node) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return looked.value(QFileInfo(node).canonicalFilePath());
    }
    void describe(SerialDeviceIdentity &identity) const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The node is used as the key unresolved, so it must already be a canonical path to match
        // an entry.
        ++looked[identity.node];
        const auto it = adapters.constFind(identity.node);
        if (it == adapters.constEnd()) {
            SerialIdentitySource::describe(identity);
            return;
        }
        identity.pseudoTerminal = false;
        identity.hasUsbIds = true;
        identity.vendorId = it->vendorId;
        identity.productId = it->productId;
        identity.serialNumber = it->serialNumber;
    }

private:
    mutable std::mutex mutex;
    QMap<QString, SerialDeviceIdentity> adapters;
    mutable QMap<QString, int> looked;
};
