#pragma once

#include "GalvoConfigImport.h"
#include "GalvoConfigReader.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>

// Takes a JCZFiber device's settings over from an EZCad "markcfg" file and the default pen of
// its pen library "MarkParam.lib": laser type and fiber source, field, galvo corrections, laser
// timing, ports, red dot, jump and delay defaults, and the lens correction file, which it copies
// into the preferences folder.
class EzCadConfigImport : public GalvoConfigImport
{
public:
    EzCadConfigImport();

    void load(const QString &path) override;
    bool isValid() override;
    void resolveCorrectionFile() override;
    QString summaryHtml() override;
    QString errorText() const override { return laserError; }
    void applyToDevice(NewDeviceRecord &device) override;

    // False when the pen library cannot be read; the import goes on without its values.
    bool readDefaultPen();
    // The shown text of one value; empty: no row.
    virtual QString summaryValueText(const QVariant &value, const ConfigKey &key);
    // The device value of one configuration value.
    virtual QVariant convertValue(const QVariant &value, const ConfigKey &key);
    void applyValue(const QVariant &value, const ConfigKey &key, NewDeviceRecord &device);

    // A value as integer: rounded half up, held inside the int range.
    static int valueAsInt(const QVariant &value);
    static bool valueAsBool(const QVariant &value);

    QString configPath;
    QString penLibrary;
    QString sectionHeader;
    ConfigValueMap values;
    QMap<QString, ConfigKey> keyTable;
    QString laserError;
    QString correctionError;
    bool laserCO2 = false;
    bool laserUV = false;
    bool laserFiber = false;
    bool laserMOPA = false;
    bool correctionEnabled = false;
    bool correctionCorrupt = false;
    bool correctionValid = false;
    QString correctionFileName;
    QString correctionSourcePath;
    QString correctionCopyPath;
    // The copied file's own field size once the copy is valid; 0 leaves the configured one.
    float correctionFieldSize = 0.0f;

protected:
    struct Row
    {
        const char *configKey;
        const char *deviceKey;
        ConfigKeyKind kind;
        const char *unit;
        const char *label;
    };
    static const QVector<Row> &ezCadRows();
    void setKeyTable(const QVector<Row> &rows);
    // The configured field size, or the correction file's once its copy is valid.
    float workAreaSize(const QVariant &value) const;
    // Rows in the order the summary lists them.
    QStringList summaryOrder() const;
    // The label a summary row is shown with.
    virtual QString summaryLabel(const ConfigKey &key) const { return key.label; }

    const char *debugLine = "Invalid EZCad Config!";
    QString vendor = QStringLiteral("EZCad");
    const QStringList *displayOrder = nullptr;
};
