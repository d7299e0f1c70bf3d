#pragma once

#include <QString>

#include <functional>
#include <memory>

struct NewDeviceRecord;

// What the new-device wizard asks of a vendor galvo configuration importer: read a file, tell
// whether it holds a usable configuration, find its correction file, summarise it and write its
// values into the wizard's record.
class GalvoConfigImport
{
public:
    virtual ~GalvoConfigImport() = default;

    virtual void load(const QString &path) = 0;
    virtual bool isValid() = 0;
    virtual void resolveCorrectionFile() = 0;
    // Fills the error text as a side effect.
    virtual QString summaryHtml() = 0;
    // No valid laser type, or one that is not supported; empty when the import may be applied.
    virtual QString errorText() const = 0;
    virtual void applyToDevice(NewDeviceRecord &device) = 0;

    // The importer of a device type: EZCad for "JCZFiber", Tolvex for "MvkFiber", null for any
    // other. Tests may put another factory in its place.
    using Factory = std::function<std::unique_ptr<GalvoConfigImport>(const QString &typeName)>;
    static Factory &factory();
    static std::unique_ptr<GalvoConfigImport> create(const QString &typeName);
};
