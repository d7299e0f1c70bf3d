#pragma once

#include "MinList.h"

#include <QString>
#include <QVector>

class Protocol;

// A machine model of a device type with its bed size.
struct DeviceModel
{
    QString name;
    float width = 0.0f;
    float height = 0.0f;
};

// One device type: a static registry entry that names the type, gives the defaults of a new
// device profile of the type and creates the type's protocol. Entries register themselves while
// the program starts; names are stored in device profiles and matched exactly.
class ProtocolDescriptor : public MinNode
{
public:
    using Factory = Protocol *(*)();

    ProtocolDescriptor(const QString &name, const QString &iconPath, int kind, Factory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, int firstKind, int secondKind,
                       Factory factory);
    ~ProtocolDescriptor() override;

    ProtocolDescriptor(const ProtocolDescriptor &) = delete;
    ProtocolDescriptor &operator=(const ProtocolDescriptor &) = delete;

    // "DSP", "Galvo" or "GCode".
    QString Category() const;
    ProtocolDescriptor *Next() const;
    // True when the entry made it into the registry (false for a duplicate name).
    bool IsRegistered() const { return registered; }

    // The global registry; never null, never owns its entries.
    static MinList *List();
    static ProtocolDescriptor *First();
    static ProtocolDescriptor *Find(const QString &name);
    // A new protocol of the named type, owned by the caller; null for an unknown name.
    static Protocol *CreateProtocol(const QString &name);
    // Resource path of the named type's icon, empty when the type is unknown.
    static QString IconPathFor(const QString &name);

    QString name;
    QString iconPath;
    QVector<int> connectionKinds;
    QString description;
    float defaultWidth = 0.0f;
    float defaultHeight = 0.0f;
    float finishX = 0.0f;
    float finishY = 0.0f;
    QVector<DeviceModel> models;
    bool originPreset = false;
    bool originChangeable = true;
    bool defaultMirrorX = false;
    bool defaultMirrorY = false;
    bool fixedBedSize = false;
    bool keepHomeDefault = false;
    bool defaultHomeOnStartup = true;
    bool keepEnableZDefault = true;
    bool defaultEnableZ = false;
    bool isDSP = false;
    bool isGalvo = false;
    Factory factory = nullptr;

private:
    void Register();

    bool registered = false;
};
