/*
 * Adapts the EZCad import to Tolvex files. The constructor builds the key table by pairing each
 * file key with a device key and borrowing the remaining details from the EZCad row. convertValue
 * turns laser numbers into device numbers and sets the laser flags as it goes; applyToDevice and
 * summaryValueText depend on those flags, so the laser type has to be converted first. Swapped
 * axes are handled twice, in applyToDevice for the stored values and in summaryLabel for the
 * labels shown.
 */
#include "TolvexConfigImport.h"

#include "GlobalTables.h"
#include "NewDeviceWizard.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// One pairing: the key as the file spells it and the device setting it fills.
struct TolvexRow
{
    const char *configKey;
    const char *deviceKey;
};

// Kind, unit and label come from the EZCad row of the same device key.
const TolvexRow tolvexRows[] = {
        {"LASERTYPE", "Laser_Type"},
        {"m_nLaserReadyOutport", "ReadyPortBit"},
        {"FIBERTYPE", "Laser_FiberType"},
        {"m_nLaserReadyOutportLowValid", "ReadyBitHigh"},
        {"LEN_WORKSIZE", "UserDeviceDef.Size"},
        {"DOORINPORT", "DoorProtectPortBit"},
        {"LEN_ROTATEANGLE", "FieldAngle"},
        {"DoorInportLowValid", "DoorProtectBitHigh"},
        {"LEN_XYFLIP", "Galvo_1_is_X"},
        {"MKENDOUTPORT", "DoneMarkPortBit"},
        {"LEN_BUCKETX", "Galvo_1_Bulge"},
        {"m_nMarkFinishOutportLowValid", "DoneMarkBitHigh"},
        {"LEN_BUCKETY", "Galvo_2_Bulge"},
        {"MARKOUTPORT", "BusyPortBit"},
        {"LEN_PRRLX", "Galvo_1_Skew"},
        {"MKENDOUTPORTLOWVAL", "BusyBitHigh"},
        {"LEN_PRRLY", "Galvo_2_Skew"},
        {"REDLIGHTOUTPORT", "RedLightPortBit"},
        {"LEN_TRAPEX", "Galvo_1_Trapezoid"},
        {"nRedLightOutportLowValid", "RedLightBitHigh"},
        {"LEN_TRAPEY", "Galvo_2_Trapezoid"},
        {"REDALWAYSSHOW", "RedLightAlways"},
        {"LEN_SCALEX", "Galvo_1_Scale"},
        {"REDLIGHTSPEED", "FrameSpeed"},
        {"LEN_SCALEY", "Galvo_2_Scale"},
        {"REDLIGHTOFFSETX", "RedDotOffsetX"},
        {"LEN_XINVERT", "Galvo_1_Sign"},
        {"REDLIGHTOFFSETY", "RedDotOffsetY"},
        {"LEN_YINVERT", "Galvo_2_Sign"},
        {"REDLIGHTSCALEX", "RedDotScaleX"},
        {"OPC_ENPWMOUT", "Laser_PWMEnabled"},
        {"REDLIGHTSCALEY", "RedDotScaleY"},
        {"MAXPWMFREQ", "Laser_MaxFreq"},
        {"AFTERPOSX", "RedDotRestX"},
        {"MINPWMFREQ", "Laser_MinFreq"},
        {"AFTERPOSY", "RedDotRestY"},
        {"ENPWMTICK", "Laser_TickleEnable"},
        {"ENABLECORFILE", "EnableCorFile"},
        {"OPC_PWMTICKPERIOD", "Laser_TickleFreq"},
        {"CORFILE", "CorrectionFile"},
        {"OPC_PWMTICKPULSEWIDTH", "Laser_TicklePulse"},
        {"OPENDEPLAY_000", "Default_LaserOn_TC"},
        {"OPC_ENCO2FPK", "Laser_CO2FPKEnable"},
        {"SHUTDEPLAY_000", "Default_LaserOff_TC"},
        {"OPC_CO2FPKSTARTPOWER", "Laser_CO2FPKStart"},
        {"ENDDEPLAY_000", "Default_End_TC"},
        {"OPC_CO2FPKINCPOWER", "Laser_CO2FPKIncrement"},
        {"CORNERDEPLAY_000", "Default_Polygon_TC"},
        {"OPC_SPISIMMERCUR", "Laser_SPI_Simmer"},
        {"ADV_JUMPSPEED_000", "Default_JumpSpeed"},
        {"m_bEnableIPGSetPulseWidth", "Laser_QPulseWidthEnabled"},
        {"ADV_JUMPMINDELAY_000", "Default_MinJumpDelay"},
        {"OPC_MoDelay", "Laser_OpenMODelay"},
        {"ADV_JUMPMAXDELAY_000", "Default_MaxJumpDelay"},
        {"STARTMARKPORT", "StartMarkPortBit"},
        {"ADV_JUMPMAXDISTANCE_000", "Default_MaxJumpDistance"},
        {"MarkInPortLowValid", "StartMarkBitHigh"},
};

// The corrections of the logical axes, which follow the axis to the other galvo when the file
// swaps them. The invert flags belong to each galvo's own output and stay: exchanged as well,
// the marking would come out mirrored against the file's program.
const char *const galvoMembers[] = {"Scale", "Bulge", "Skew", "Trapezoid"};

// The galvo 1 key for a galvo 2 one and the other way round; empty for any other key.
QString otherGalvoKey(const QString &deviceKey)
{
    // Galvo_1_Scale gives Galvo_2_Scale and the reverse; Galvo_1_Sign gives an empty text, since
    // Sign is not among the members that move.
    for (const char *member : galvoMembers) {
        const QString first = QStringLiteral("Galvo_1_%1").arg(QLatin1String(member));
        const QString second = QStringLiteral("Galvo_2_%1").arg(QLatin1String(member));
        if (deviceKey == first)
            return second;
        if (deviceKey == second)
            return first;
    }
    return QString();
}

} // namespace

TolvexConfigImport::TolvexConfigImport()
{
    sectionHeader = QStringLiteral("[default]");
    debugLine = "Invalid Tolvex Config!";
    vendor = QStringLiteral("Tolvex");
    displayOrder = &TolvexConfigKeys;
    // Looked up by device key because that is the one name both tables share; if two EZCad rows
    // had the same key, the later would win.
    QHash<QString, Row> byDeviceKey;
    for (const Row &r : ezCadRows())
        byDeviceKey.insert(QLatin1String(r.deviceKey), r);
    QVector<Row> rows;
    for (const TolvexRow &t : tolvexRows) {
        // The device key must exist in the EZCad table. For an unknown one value() returns a
        // default Row, and as just configKey is filled in below, the row would stay without a
        // device key.
        Row r = byDeviceKey.value(QLatin1String(t.deviceKey));
        r.configKey = t.configKey;
        const QLatin1String device(t.deviceKey);
        // The Tolvex file keeps these three ports as numbers of any kind.
        if (device == QLatin1String("StartMarkPortBit") || device == QLatin1String("DoorProtectPortBit")
            || device == QLatin1String("DoneMarkPortBit"))
            r.kind = ConfigKeyKind::Float;
        rows.append(r);
    }
    setKeyTable(rows);
}

// Reads nothing yet: it remembers the path and drops the pens an earlier file left.
void TolvexConfigImport::load(const QString &path)
{
    configPath = path;
    penLibrary.clear();
}

// Resets the whole correction state, so that a file loaded earlier cannot leave its correction or
// field size behind.
void TolvexConfigImport::resolveCorrectionFile()
{
    correctionEnabled = correctionCorrupt = correctionValid = false;
    correctionFieldSize = 0.0f;
}

// Has a side effect: converting the laser type also raises the laser flags. It does not lower
// those of the other laser kinds; summaryValueText does that.
QVariant TolvexConfigImport::convertValue(const QVariant &value, const ConfigKey &key)
{
    if (key.deviceKey == QLatin1String("Laser_FiberType"))
        return valueAsInt(value);
    if (key.deviceKey != QLatin1String("Laser_Type"))
        return EzCadConfigImport::convertValue(value, key);
    // File numbers differ from device numbers: 4 (UV) becomes 2 and 5 becomes 3. 2 and 3 both
    // become 1, so laserMOPA is the one thing that still tells them apart. A number not listed
    // counts as fiber, 1, and leaves laserMOPA as it was.
    switch (valueAsInt(value)) {
    case 0: laserCO2 = true; return 0;
    case 2: laserFiber = true; laserMOPA = false; return 1;
    case 3: laserFiber = true; laserMOPA = true; return 1;
    case 4: laserUV = true; return 2;
    case 5: laserFiber = true; return 3;
    default: laserFiber = true; return 1;
    }
}

QString TolvexConfigImport::summaryValueText(const QVariant &value, const ConfigKey &key)
{
    // Goes by the flags and not by the value passed in, so the laser type must have been handled
    // before this row; tolvexRows lists it first.
    if (key.deviceKey == QLatin1String("Laser_FiberType"))
        return laserMOPA && !laserCO2 && !laserUV ? QStringLiteral("MOPA") : QString();
    if (key.deviceKey != QLatin1String("Laser_Type"))
        return EzCadConfigImport::summaryValueText(value, key);
    const auto green = [](const char *name) {
        return QStringLiteral("<span style='color:green;'><b>%1</b></span>").arg(QLatin1String(name));
    };
    // Converts the file's number again, which also sets the flags afresh; the cases below are
    // therefore device numbers. A file value of 3 arrives as 1 with laserMOPA set.
    switch (valueAsInt(convertValue(value, key))) {
    case 0:
        laserCO2 = true;
        laserUV = laserFiber = laserMOPA = false;
        return green("CO2");
    case 1:
    case 3:
        // laserMOPA is left out on purpose of the reset: convertValue has just decided it, and
        // clearing it would lose the MOPA text of the fiber row.
        laserCO2 = laserUV = false;
        laserFiber = true;
        return green("Fiber");
    case 2:
        laserUV = true;
        laserCO2 = laserFiber = laserMOPA = false;
        return green("UV");
    default:
        laserError += QCoreApplication::translate("QObject", "No valid laser type found.<br/>");
        return QStringLiteral("<span style='color:red;'>Invalid Laser Type</span>");
    }
}

void TolvexConfigImport::applyToDevice(NewDeviceRecord &device)
{
    // Has to run first, since the code below overwrites and moves entries of device.settings.
    EzCadConfigImport::applyToDevice(device);
    const QString fiberKey = QStringLiteral("Laser_FiberType");
    // Asked before laserFiber because a MOPA laser sets both flags; the other way round it would
    // be stored as 0. With neither flag set the entry stays as it is.
    if (laserMOPA)
        device.settings.insert(fiberKey, 1);
    else if (laserFiber)
        device.settings.insert(fiberKey, 0);

    // Only a file that says the axes are swapped exchanges them, and only what it provided
    // moves: a missing member neither becomes 0 nor takes the other's place.
    const QJsonValue galvo1IsX = device.settings.value(QStringLiteral("Galvo_1_is_X"));
    // A missing entry is no bool and ends here too, as does true, which means galvo 1 already
    // drives X.
    if (!galvo1IsX.isBool() || galvo1IsX.toBool())
        return;
    for (const char *member : galvoMembers) {
        const QString first = QStringLiteral("Galvo_1_%1").arg(QLatin1String(member));
        const QString second = QStringLiteral("Galvo_2_%1").arg(QLatin1String(member));
        // Both are taken out before either goes back. With just Galvo_1_Scale at 1.02, the result
        // has Galvo_2_Scale and no Galvo_1_Scale. The way through float rounds to that precision,
        // so 1.02 is stored as about 1.01999998. An entry that is not a number is dropped.
        const QJsonValue a = device.settings.take(first);
        const QJsonValue b = device.settings.take(second);
        if (b.isDouble())
            device.settings.insert(first, double(float(b.toDouble())));
        if (a.isDouble())
            device.settings.insert(second, double(float(a.toDouble())));
    }
}

// Looks at the file's own value and not at the device settings, so it does not depend on
// applyToDevice having run. A file without the key counts as not swapped.
bool TolvexConfigImport::axesSwapped() const
{
    // Galvo_1_is_X is taken as true exactly when the value is 0.
    const auto flip = values.constFind(QStringLiteral("LEN_XYFLIP"));
    return flip != values.constEnd() && valueAsInt(flip.value()) != 0;
}

QString TolvexConfigImport::summaryLabel(const ConfigKey &key) const
{
    const QString other = otherGalvoKey(key.deviceKey);
    // Keys without a counterpart, such as the Sign ones, keep their label even in a swapped file.
    if (other.isEmpty() || !axesSwapped())
        return key.label;
    // In a swapped file the LEN_SCALEX row takes the label of the Galvo_2_Scale row, where
    // applyToDevice puts its value. If the table had no such row, its own label would stay.
    for (const ConfigKey &row : keyTable)
        if (row.deviceKey == other)
            return row.label;
    return key.label;
}
