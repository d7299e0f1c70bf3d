#pragma once

#include "EzCadConfigImport.h"

// Takes an MvkFiber device's settings over from a Tolvex ".cfg" file. The twin of the EZCad
// import with its own key table: the laser type read by a rule of its own, the fiber source
// taken as a number and decided by fiber or MOPA at the end, and the two galvos' per-axis
// corrections exchanged when the file swaps the axes. The default pen values are keys of the
// file itself.
class TolvexConfigImport : public EzCadConfigImport
{
public:
    TolvexConfigImport();

    void load(const QString &path) override;
    // Its configurations' correction file is not taken over: the Mvk protocol applies none.
    void resolveCorrectionFile() override;
    void applyToDevice(NewDeviceRecord &device) override;
    QString summaryValueText(const QVariant &value, const ConfigKey &key) override;
    QVariant convertValue(const QVariant &value, const ConfigKey &key) override;

protected:
    // A swapped file's per-axis corrections are shown under the galvo they end on.
    QString summaryLabel(const ConfigKey &key) const override;

private:
    // The file says the axes are swapped: galvo 1 does not drive X.
    bool axesSwapped() const;
};
