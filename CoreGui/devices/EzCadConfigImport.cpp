/*
 * Turns a galvo laser's configuration file, with an optional pen library beside it, into settings
 * for a new device. load() sets the paths, isValid() fills the shared map of raw values by
 * configuration key, and resolveCorrectionFile() then fetches the lens correction file those
 * values name. summaryHtml() and applyToDevice() both walk the key table over that map and share
 * convertValue(), so the page the user confirms and the stored settings come from the same
 * conversions. The correction flags must be settled before either of them runs, since they decide
 * the work area size and the correction path.
 */
#include "EzCadConfigImport.h"

#include "AppFolders.h"
#include "GalvoCorrectionFile.h"
#include "GlobalTables.h"
#include "NewDeviceWizard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QUuid>

#include <climits>
#include <cmath>

namespace {

// Short names that keep each row of the key table on one line.
constexpr ConfigKeyKind CBool = ConfigKeyKind::Bool;
constexpr ConfigKeyKind CFloat = ConfigKeyKind::Float;
constexpr ConfigKeyKind CInt = ConfigKeyKind::Int;
constexpr ConfigKeyKind CText = ConfigKeyKind::Text;

// This device key never becomes a setting of its own: applyValue() writes its value to the
// device's width and height instead.
const QLatin1String workAreaKey("UserDeviceDef.Size");

// The default pen's keys in the pen library, where they are stored and their defaults.
struct PenKey
{
    // Key inside the library's "Default" section.
    const char *penKey;
    // Key under which the value enters the value map; ezCadRows() has a row of the same name,
    // which carries it on to the summary and the device.
    const char *storedAs;
    // True cuts the number to a whole one, so 99.9 becomes 99.
    bool integer;
    // Used when the key is absent, is not a JSON number or does not fit single precision.
    double fallback;
};
const PenKey penKeys[] = {
    {"STARTTC", "Default_LaserOn_TC", true, 100},
    {"LASEROFFTC", "Default_LaserOff_TC", true, 100},
    {"ENDTC", "Default_End_TC", true, 100},
    {"POLYTC", "Default_Polygon_TC", true, 100},
    {"JUMPSPEED", "Default_JumpSpeed", false, 4000},
    {"m_nMinJumpDelayTCUs", "Default_MinJumpDelay", true, 100},
    {"m_nMaxJumpDelayTCUs", "Default_MaxJumpDelay", true, 200},
    {"m_dJumpLengthLimit", "Default_MaxJumpDistance", false, 10},
};

// The labels of the key tables, marked for translation where they are listed.
QString importTr(const char *text)
{
    // The context has to equal the one given to QT_TRANSLATE_NOOP in the key table, or the lookup
    // finds no translation and returns the English text.
    return QCoreApplication::translate("QObject", text);
}

// The text goes in as markup, so a caller passing text from the file must escape it first. Both
// markers are replaced in one pass, which leaves a "%1" inside the text alone.
QString importSpan(const char *style, const QString &text)
{
    return QStringLiteral("<span style='%1'>%2</span>").arg(QLatin1String(style), text);
}

const QString &invalidLaserType()
{
    static const QString t = QStringLiteral("<span style='color:red;'>Invalid Laser Type</span>");
    return t;
}

// Six letters and digits of a random identifier: two imports of one file keep two copies.
QString copyTag()
{
    // Encoding the identifier's text as Base64 spreads it over upper and lower case letters and
    // digits; the loop below drops the other characters Base64 can produce.
    QString text = QString::fromLatin1(QUuid::createUuid().toString().toUtf8().toBase64());
    QString tag;
    for (QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            tag.append(c);
    }
    // The start is drawn from 0 to size - 7, so six characters always remain after it: with 50
    // characters the last possible start is 43, which takes 43 to 48.
    if (tag.size() > 6)
        tag = tag.mid(int(QRandomGenerator::global()->bounded(tag.size() - 6)), 6);
    return tag;
}

// The last element of a path written on either system.
QString lastPathElement(const QString &path)
{
    // Without a separator both searches give -1 and the whole text is the name. "C:\cal\lens.cor"
    // gives "lens.cor", and a path ending in a separator gives an empty name, which
    // resolveCorrectionFile() refuses.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Copies a correction file without overwriting: only a regular file the correction reader can
// read whole, so a device or a pipe named by the configuration neither fills the disk nor hangs.
// False with tooLarge set for a regular file above the limit.
bool copyCorrectionFile(const QString &source, const QString &target, bool &tooLarge)
{
    tooLarge = false;
    const QFileInfo info(source);
    if (!info.isFile())
        return false;
    if (info.size() > GalvoCorrectionFile::MaxFileBytes) {
        tooLarge = true;
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Asking for one byte more than the limit reveals a file that grew after its size was checked,
    // while the memory used stays bounded.
    const QByteArray bytes = in.read(GalvoCorrectionFile::MaxFileBytes + 1);
    if (bytes.size() > GalvoCorrectionFile::MaxFileBytes) {
        tooLarge = true;
        return false;
    }
    QFile out(target);
    // NewOnly makes the open fail when the target already exists, even if it appeared after the
    // caller looked for it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A partial copy is removed, because resolveCorrectionFile() goes on with whatever regular
    // file it finds at the target path.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        out.remove();
        return false;
    }
    return true;
}

} // namespace

// Each row gives the key in the configuration, the key in the device settings, the value's kind,
// the unit shown in the summary and the label. The "Default_" rows have the same key twice because
// readDefaultPen() files the pen's values under their device names. A new row needs a case in
// convertValue() if the file and the device use different units or senses.
const QVector<EzCadConfigImport::Row> &EzCadConfigImport::ezCadRows()
{
    static const QVector<Row> rows = {
        {"LASERTYPE", "Laser_Type", CInt, "", QT_TRANSLATE_NOOP("QObject", "Laser Type")},
        {"m_nIPGSerialNo", "Laser_FiberType", CInt, "", QT_TRANSLATE_NOOP("QObject", "Fiber Source Type")},
        {"FIELDSIZE", "UserDeviceDef.Size", CFloat, "mm", QT_TRANSLATE_NOOP("QObject", "Field Size")},
        {"FIELDANGLE", "FieldAngle", CFloat, "\xC2\xB0", QT_TRANSLATE_NOOP("QObject", "Field Angle")},
        {"GALVOX", "Galvo_1_is_X", CBool, "", QT_TRANSLATE_NOOP("QObject", "Galvo 1 is X")},
        {"GALVODISTOR0", "Galvo_1_Bulge", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 1 Bulge")},
        {"GALVODISTOR1", "Galvo_2_Bulge", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 2 Bulge")},
        {"GALVOHORVER0", "Galvo_1_Skew", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 1 Skew")},
        {"GALVOHORVER1", "Galvo_2_Skew", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 2 Skew")},
        {"GALVOTRAPEDISTOR0", "Galvo_1_Trapezoid", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 1 Trapezoid")},
        {"GALVOTRAPEDISTOR1", "Galvo_2_Trapezoid", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 2 Trapezoid")},
        {"GALVOASPECT0", "Galvo_1_Scale", CFloat, "%", QT_TRANSLATE_NOOP("QObject", "Galvo 1 Scale")},
        {"GALVOASPECT1", "Galvo_2_Scale", CFloat, "%", QT_TRANSLATE_NOOP("QObject", "Galvo 2 Scale")},
        {"GALVONEGATE0", "Galvo_1_Sign", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 1 Negate")},
        {"GALVONEGATE1", "Galvo_2_Sign", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Galvo 2 Negate")},
        {"ENPWMOUT", "Laser_PWMEnabled", CBool, "", QT_TRANSLATE_NOOP("QObject", "Enable PWM")},
        {"MAXPWMFREQ", "Laser_MaxFreq", CFloat, "kHz", QT_TRANSLATE_NOOP("QObject", "Max Freq")},
        {"MINPWMFREQ", "Laser_MinFreq", CFloat, "kHz", QT_TRANSLATE_NOOP("QObject", "Min Freq")},
        {"ENPWMTICK", "Laser_TickleEnable", CBool, "", QT_TRANSLATE_NOOP("QObject", "Enable Tickle")},
        {"PWMTICKPERIOD", "Laser_TickleFreq", CFloat, "kHz", QT_TRANSLATE_NOOP("QObject", "Tickle Frequency")},
        {"PWMTICKPULSEWIDTH", "Laser_TicklePulse", CFloat, "us", QT_TRANSLATE_NOOP("QObject", "Tickle Pulse")},
        {"ENCO2FPK", "Laser_CO2FPKEnable", CBool, "", QT_TRANSLATE_NOOP("QObject", "Enable CO2 FPK")},
        {"CO2FPKSTARTPOWER", "Laser_CO2FPKStart", CFloat, "%", QT_TRANSLATE_NOOP("QObject", "FPK Start Power")},
        {"CO2FPKINCPOWER", "Laser_CO2FPKIncrement", CFloat, "%", QT_TRANSLATE_NOOP("QObject", "FPK Increment Power")},
        {"SPISIMMERCUR", "Laser_SPI_Simmer", CFloat, "%", QT_TRANSLATE_NOOP("QObject", "SPI Simmer Current")},
        {"m_bEnableIPGSetPulseWidth", "Laser_QPulseWidthEnabled", CBool, "", QT_TRANSLATE_NOOP("QObject", "Enable Q-Pulse Width")},
        {"m_nIPGOpenMoDelayTimeMs", "Laser_OpenMODelay", CFloat, "ms", QT_TRANSLATE_NOOP("QObject", "Open MO Delay")},
        {"STARTMARKPORT", "StartMarkPortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Start Marking Port")},
        {"REDLIGHTINPORT", "StartFramePortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Start Framing Port")},
        {"m_nMarkStartPortLowValid", "StartMarkBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Start Mark High/Low")},
        {"m_nLaserReadyOutport", "ReadyPortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Ready Light Port")},
        {"m_nLaserReadyOutportLowValid", "ReadyBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Ready Light High/Low")},
        {"DOORINPORT", "DoorProtectPortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Door Protect Switch Input")},
        {"m_nDoorInportLowValid", "DoorProtectBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Door Protect High/Low")},
        {"MARKFINISHOUTPORT", "DoneMarkPortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Done Mark Port")},
        {"m_nMarkFinishOutportLowValid", "DoneMarkBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Done Mark Input High/Low")},
        {"m_nMarkFinishPulseTimeMs", "DoneMarkDuration", CInt, "", QT_TRANSLATE_NOOP("QObject", "Done Mark Pulse Duration (ms)")},
        {"MARKOUTPORT", "BusyPortBit", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Laser Busy Port")},
        {"m_nMarkOutportLowValid", "BusyBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Laser Busy Light High/Low")},
        {"REDLIGHTOUTPORT", "RedLightPortBit", CInt, "", QT_TRANSLATE_NOOP("QObject", "Red Light Port")},
        {"m_nRedLightOutportLowValid", "RedLightBitHigh", CBool, "", QT_TRANSLATE_NOOP("QObject", "Red Dot High/Low")},
        {"REDALWAYSSHOW", "RedLightAlways", CBool, "", QT_TRANSLATE_NOOP("QObject", "Red Dot Always On")},
        {"REDLIGHTSPEED", "FrameSpeed", CFloat, "mm/s", QT_TRANSLATE_NOOP("QObject", "Frame Speed")},
        {"REDLIGHTOFFSETX", "RedDotOffsetX", CFloat, "mm", QT_TRANSLATE_NOOP("QObject", "Red Dot Offset X")},
        {"REDLIGHTOFFSETY", "RedDotOffsetY", CFloat, "mm", QT_TRANSLATE_NOOP("QObject", "Red Dot Offset Y")},
        {"REDLIGHTSCALE", "RedDotScaleX", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Red Dot Scale X")},
        {"REDLIGHTSCALEY", "RedDotScaleY", CFloat, "", QT_TRANSLATE_NOOP("QObject", "Red Dot Scale Y")},
        {"AFTERPOSX", "RedDotRestX", CFloat, "mm", QT_TRANSLATE_NOOP("QObject", "Red Dot Rest Pos X")},
        {"AFTERPOSY", "RedDotRestY", CFloat, "mm", QT_TRANSLATE_NOOP("QObject", "Red Dot Rest Pos Y")},
        {"ENABLECORFILE", "EnableCorFile", CBool, "", QT_TRANSLATE_NOOP("QObject", "Use COR File")},
        {"CORFILE", "CorrectionFile", CText, "", QT_TRANSLATE_NOOP("QObject", "Correction File")},
        {"Default_LaserOn_TC", "Default_LaserOn_TC", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "Laser On Delay uS")},
        {"Default_LaserOff_TC", "Default_LaserOff_TC", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "Laser Off Delay uS")},
        {"Default_End_TC", "Default_End_TC", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "End Delay uS")},
        {"Default_Polygon_TC", "Default_Polygon_TC", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "Polygon Delay uS")},
        {"Default_JumpSpeed", "Default_JumpSpeed", CFloat, "mm/sec", QT_TRANSLATE_NOOP("QObject", "Jump Speed")},
        {"Default_MinJumpDelay", "Default_MinJumpDelay", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "Min Jump Delay uS")},
        {"Default_MaxJumpDelay", "Default_MaxJumpDelay", CInt, "uS", QT_TRANSLATE_NOOP("QObject", "Max Jump Delay uS")},
        {"Default_MaxJumpDistance", "Default_MaxJumpDistance", CInt, "mm", QT_TRANSLATE_NOOP("QObject", "Max Jump Distance")},
    };
    return rows;
}

// The display order is kept as a pointer to a shared list, not as a copy, so that list has to
// outlive this object.
EzCadConfigImport::EzCadConfigImport()
{
    sectionHeader = QStringLiteral("[LMC_CFG]");
    displayOrder = &EzCadConfigKeys;
    setKeyTable(ezCadRows());
}

// Replaces the whole table. Labels are translated here, not in the static rows, so they follow the
// language in use at the time of this call. If two rows share a configuration key, the later one
// wins. Units are read as UTF-8 because the degree sign is written as its two bytes.
void EzCadConfigImport::setKeyTable(const QVector<Row> &rows)
{
    keyTable.clear();
    for (const Row &r : rows)
        keyTable.insert(QLatin1String(r.configKey),
                        ConfigKey{QLatin1String(r.deviceKey), r.kind, QString::fromUtf8(r.unit), importTr(r.label)});
}

// Only the paths are set here; the values come with isValid().
void EzCadConfigImport::load(const QString &path)
{
    configPath = path;
    penLibrary = penLibraryPath(path);
}

// Does more than test: each call reads the configuration again and drops the outcome of an earlier
// correction lookup, so resolveCorrectionFile() has to be called after it. False means that the
// configuration could not be read.
bool EzCadConfigImport::isValid()
{
    correctionEnabled = correctionValid = false;
    correctionCopyPath.clear();
    if (!readGalvoConfigValues(configPath, sectionHeader, values)) {
        qDebug() << debugLine;
        return false;
    }
    // The result is ignored on purpose of the flow here: an unreadable pen library adds no pen
    // values but leaves the configuration valid. Running after the main read, the pen's values
    // replace any of the same name.
    if (!penLibrary.isEmpty())
        readDefaultPen();
    return true;
}

// False if the library cannot be read. A library without a "Default" section counts as read and
// adds nothing, so the device keeps its own delays and speeds; once the section exists, every key
// in the table gets a value, from the file or from its fallback.
bool EzCadConfigImport::readDefaultPen()
{
    QJsonObject library;
    if (!readIniFile(penLibrary, library))
        return false;
    const QJsonValue pen = library.value(QStringLiteral("Default"));
    if (!pen.isObject())
        return true;
    const QJsonObject section = pen.toObject();
    for (const PenKey &k : penKeys) {
        const QJsonValue v = section.value(QLatin1String(k.penKey));
        // A number stored as text is not converted: it takes the fallback like a missing key.
        double number = v.isDouble() ? v.toDouble() : k.fallback;
        // Limiting to the int range comes before the cut, so 1e12 becomes INT_MAX. Single
        // precision rounds that up to 2147483648, which valueAsInt() limits again when the value
        // is used.
        if (k.integer)
            number = std::trunc(std::max(double(INT_MIN), std::min(double(INT_MAX), number)));
        // The map holds single-precision values; one beyond their range is no value.
        if (!std::isfinite(float(number)))
            number = k.fallback;
        values.insert(QLatin1String(k.storedAs), float(number));
    }
    return true;
}

// Copies the named correction file into the preferences folder and checks the copy. The flags tell
// four outcomes apart: not enabled; enabled and valid; enabled and corrupt; enabled with neither,
// meaning no usable copy could be made. summaryValueText() words its message by them. The tag is
// random, so each call that gets as far as copying leaves another file.
void EzCadConfigImport::resolveCorrectionFile()
{
    correctionEnabled = correctionCorrupt = correctionValid = false;
    correctionFieldSize = 0.0f;
    const QString corKey = QStringLiteral("CORFILE");
    const QString enableKey = QStringLiteral("ENABLECORFILE");
    // Both keys must be present and the switch must be on; a file name alone does not turn the
    // correction on.
    if (!values.contains(corKey) || !values.contains(enableKey) || !valueAsBool(values.value(enableKey)))
        return;
    correctionEnabled = true;
    correctionSourcePath = values.value(corKey).toString();
    correctionFileName = lastPathElement(correctionSourcePath);
    const QString folder = QDir(CachedPrefsDir()).absolutePath();
    // For "lens.cor" this gives a name such as "Ab3xY9_lens.cor". The path is set before the
    // checks below, so it proves nothing by itself: correctionValid tells whether it can be used.
    correctionCopyPath = folder + QLatin1Char('/') + copyTag() + QLatin1Char('_') + correctionFileName;

    // The name stays one element of the preferences folder.
    const bool usableName = !correctionFileName.isEmpty() && correctionFileName != QLatin1String(".")
                            && correctionFileName != QLatin1String("..");
    if (!usableName || QFileInfo(correctionCopyPath).absolutePath() != folder)
        return;
    bool tooLarge = false;
    if (!QFileInfo::exists(correctionCopyPath))
        copyCorrectionFile(correctionSourcePath, correctionCopyPath, tooLarge);
    // A file above the limit was found, so it is reported as corrupt and not as missing.
    if (tooLarge) {
        correctionCorrupt = true;
        return;
    }
    // Leaving here with the corrupt flag still false makes the summary say that the file could not
    // be located.
    if (!QFileInfo(correctionCopyPath).isFile())
        return;
    GalvoCorrectionFile file;
    file.setFileName(correctionCopyPath);
    correctionValid = file.isValid();
    correctionCorrupt = !correctionValid;
    // A size that is zero, negative or beyond single precision leaves the field at 0, which
    // workAreaSize() takes as "use the configuration's size". The correction itself stays valid.
    if (correctionValid && file.fieldSize > 0.0 && std::isfinite(float(file.fieldSize)))
        correctionFieldSize = float(file.fieldSize);
}

// Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2. NaN,
// like text that is no number, gives 0, and values beyond the int range are limited to it, since
// converting them directly would be undefined.
int EzCadConfigImport::valueAsInt(const QVariant &value)
{
    const double v = value.toDouble();
    if (std::isnan(v))
        return 0;
    const double rounded = std::floor(v + 0.5);
    return int(std::max(double(INT_MIN), std::min(double(INT_MAX), rounded)));
}

// Numbers are rounded first, so 0.4 is false and 0.5 is true; -1 is true as well. Text that is not
// a number counts as 0, which makes even the word "true" false.
bool EzCadConfigImport::valueAsBool(const QVariant &value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    return valueAsInt(value) != 0;
}

// A valid correction file's field size takes precedence: with 110 in that file and 100 in the
// configuration the result is 110.
float EzCadConfigImport::workAreaSize(const QVariant &value) const
{
    return correctionValid && correctionFieldSize > 0.0f ? correctionFieldSize : value.toFloat();
}

// Gives the value in the device's units and sense; keys without a case pass through unchanged.
// Apply it once to a raw value: a second pass would divide a scale by 100 again or flip a level
// back.
QVariant EzCadConfigImport::convertValue(const QVariant &value, const ConfigKey &key)
{
    const QString &k = key.deviceKey;
    if (k == QLatin1String("Laser_FiberType"))
        return ConvertImportedValue(ImportFiberTypeMap, valueAsInt(value));
    if (k == workAreaKey)
        return workAreaSize(value);
    if (k == QLatin1String("Laser_Type"))
        return ConvertImportedValue(ImportLaserTypeMap, valueAsInt(value));
    // Percent to factor: 100 becomes 1.0 and 98.5 becomes 0.985.
    if (k == QLatin1String("Galvo_1_Scale") || k == QLatin1String("Galvo_2_Scale"))
        return value.toFloat() / 100.0f;
    // The file holds a yes/no for negating the axis, the device a factor to multiply by.
    if (k == QLatin1String("Galvo_1_Sign") || k == QLatin1String("Galvo_2_Sign"))
        return valueAsBool(value) ? -1.0f : 1.0f;
    if (k == QLatin1String("Laser_OpenMODelay"))
        return value.toFloat() * 1000.0f; // ms to us
    if (k == QLatin1String("Laser_MinFreq") || k == QLatin1String("Laser_MaxFreq")
        || k == QLatin1String("Laser_TickleFreq"))
        return value.toFloat() / 1000.0f; // Hz to kHz
    // The sense is reversed: 0 in the file means that galvo 1 is X.
    if (k == QLatin1String("Galvo_1_is_X"))
        return valueAsInt(value) == 0;
    // The configuration names the low level as the active one.
    if (k.endsWith(QLatin1String("BitHigh")))
        return !valueAsBool(value);
    if (k == QLatin1String("Laser_CO2FPKStart") || k == QLatin1String("Laser_CO2FPKIncrement"))
        return value.toFloat();
    return value;
}

// Empty text makes summaryHtml() leave the row out. Besides returning text, this appends to the
// two error strings and sets the laser kind flags that later rows depend on, so the laser type has
// to come before the source, pulse and tickle rows in the display order.
QString EzCadConfigImport::summaryValueText(const QVariant &value, const ConfigKey &key)
{
    const QVariant device = convertValue(value, key);
    const QString &k = key.deviceKey;
    if (k == QLatin1String("Laser_Type")) {
        const int kind = valueAsInt(device);
        // Kinds 0 to 2 are accepted. Kind 1 leaves both flags false, and it is the one valid kind
        // for which the source row below is shown.
        if (kind < 0 || kind > 2) {
            laserError += QObject::tr("No valid laser type found.<br/>");
            return invalidLaserType();
        }
        laserCO2 = kind == 0;
        laserUV = kind == 2;
        return importSpan("color:green;", QStringLiteral("<b>%1</b>").arg(LaserKindNames.value(kind)));
    }
    if (k == QLatin1String("Laser_FiberType")) {
        if (laserCO2 || laserUV)
            return QString();
        const int source = valueAsInt(device);
        // A source in neither or just one of the two tables is invalid. One found in both but
        // marked as not offered is still shown by name, as unsupported, and adds its own error.
        if (!LaserSourceNames.contains(source) || !LaserSourceOffered.contains(source)) {
            laserError += QObject::tr("No valid laser type found.<br/>");
            return invalidLaserType();
        }
        const QString name = LaserSourceNames.value(source);
        if (LaserSourceOffered.value(source))
            return importSpan("color:blue;", QStringLiteral("<b>%1</b>").arg(name));
        laserError += QObject::tr("Laser type %1 is not currently supported.<br/>").arg(name);
        return importSpan("color:red;", QStringLiteral("%1 (Unsupported)").arg(name));
    }
    if (k == QLatin1String("CorrectionFile")) {
        if (!correctionEnabled)
            return QString();
        // The path is the file's text: shown as text, never as markup the page would load.
        if (correctionValid)
            return correctionFileName.toHtmlEscaped();
        const QString source = correctionSourcePath.toHtmlEscaped();
        if (correctionCorrupt)
            correctionError += QObject::tr("Data in specified COR file appears to be corrupt:<br/>%1<br/>").arg(source);
        else
            correctionError += QObject::tr("Unable to locate specified COR file: %1<br/>You will have to manually load your COR "
                                        "file in Device Settings.<br/>")
                                   .arg(source);
        return importSpan("color:red;", QStringLiteral("Invalid COR file: %1").arg(source));
    }
    // The switch gets no row of its own, as the correction file's row already shows its effect.
    if (k == QLatin1String("EnableCorFile"))
        return QString();
    // These rows name the file's units (percent, milliseconds), so they show the file's value.
    if (k == QLatin1String("Galvo_1_Scale") || k == QLatin1String("Galvo_2_Scale")
        || k == QLatin1String("Laser_OpenMODelay"))
        return QString::number(value.toDouble(), 'g', 6);
    // Uses the converted factor: 1 in the file becomes -1.0 and reads "Yes".
    if (k == QLatin1String("Galvo_1_Sign") || k == QLatin1String("Galvo_2_Sign"))
        return device.toDouble() < 0 ? QObject::tr("Yes") : QObject::tr("No");
    // The converted value is already turned round, so 1 in the file, meaning active low, reads
    // "Low".
    if (k.endsWith(QLatin1String("BitHigh")))
        return valueAsBool(device) ? QObject::tr("High") : QObject::tr("Low");
    static const QStringList co2Only = {QStringLiteral("Laser_CO2FPKStart"), QStringLiteral("Laser_CO2FPKIncrement"),
                                        QStringLiteral("Laser_CO2FPKEnable"), QStringLiteral("Laser_TickleEnable"),
                                        QStringLiteral("Laser_TickleFreq"), QStringLiteral("Laser_TicklePulse")};
    if (!laserCO2 && co2Only.contains(k))
        return QString();
    // Comes before the switch on the kind, so the busy port, listed as a float, is also shown as a
    // whole number, and -1 reads as no port.
    if (k.endsWith(QLatin1String("PortBit")))
        return device.toDouble() == -1.0 ? QObject::tr("None") : QString::number(valueAsInt(device));
    switch (key.kind) {
    case ConfigKeyKind::Bool: return valueAsBool(device) ? QObject::tr("Yes") : QObject::tr("No");
    case ConfigKeyKind::Float: return QString::number(device.toDouble(), 'g', 6);
    case ConfigKeyKind::Int: return QString::number(valueAsInt(device));
    case ConfigKeyKind::Text: return device.toString();
    }
    return QString();
}

// Keys of the table that the display order lacks go to the end, so a new row still reaches the
// summary. Keys without a row stay in the list and are skipped by summaryHtml().
QStringList EzCadConfigImport::summaryOrder() const
{
    QStringList order = displayOrder ? *displayOrder : QStringList();
    for (auto it = keyTable.cbegin(); it != keyTable.cend(); ++it) {
        if (!order.contains(it.key()))
            order.append(it.key());
    }
    return order;
}

QString EzCadConfigImport::summaryHtml()
{
    // The rows append to these strings, so without clearing them a page built twice would repeat
    // its errors.
    laserError.clear();
    correctionError.clear();
    QString page = QObject::tr("<h4>%1 Config Summary:</h4> Click Next if settings are correct.<br/>Otherwise import another "
                      "config or cancel.<ul>")
                       .arg(vendor);
    for (const QString &configKey : summaryOrder()) {
        const auto value = values.constFind(configKey);
        const auto row = keyTable.constFind(configKey);
        if (value == values.constEnd() || row == keyTable.constEnd())
            continue;
        const QString text = summaryValueText(value.value(), row.value());
        if (!text.isEmpty())
            page += QStringLiteral("<li><b>%1</b>: %2 %3</li>\n").arg(summaryLabel(row.value()), text, row->unit);
    }
    page += QStringLiteral("</ul>\n");
    // Each headline is put in front of the page built so far, so with both errors the correction
    // message ends up on top, then the laser message, then the list.
    const QString headline = QStringLiteral("<p style='color:red; font-size:1.5em'><b>%1</b></p>\n%2");
    if (!laserError.isEmpty())
        page = headline.arg(laserError, page);
    if (!correctionError.isEmpty())
        page = headline.arg(correctionError, page);
    return page;
}

// Rows without a value in the file are passed over, so the device keeps what it had for them.
// Errors shown in the summary do not stop this step.
void EzCadConfigImport::applyToDevice(NewDeviceRecord &device)
{
    for (auto it = keyTable.cbegin(); it != keyTable.cend(); ++it) {
        const auto value = values.constFind(it.key());
        if (value != values.constEnd())
            applyValue(value.value(), it.value(), device);
    }
}

void EzCadConfigImport::applyValue(const QVariant &value, const ConfigKey &key, NewDeviceRecord &device)
{
    const QString &k = key.deviceKey;
    if (k == QLatin1String("Laser_FiberType")) {
        device.settings.insert(k, valueAsInt(convertValue(value, key)));
    } else if (k == workAreaKey) {
        // A size of 0 or less would leave a device without a work area: the type's own stays.
        const float size = workAreaSize(value);
        // The work area is set square. NaN fails this comparison too, so it also leaves the size
        // alone.
        if (size > 0.0f)
            device.width = device.height = size;
    } else if (k == QLatin1String("CorrectionFile")) {
        // Stores the path of the copy in the preferences folder, so the device does not depend on
        // the original file staying where it was.
        if (correctionValid)
            device.settings.insert(k, correctionCopyPath);
    } else if (k != QLatin1String("EnableCorFile")) {
        // The correction switch is left out above: a stored correction path takes its place.
        const QVariant v = convertValue(value, key);
        switch (key.kind) {
        case ConfigKeyKind::Bool: device.settings.insert(k, valueAsBool(v)); break;
        case ConfigKeyKind::Float: {
            // For example, a delay of 1e36 ms times 1000 exceeds the largest float, about 3.4e38,
            // and becomes infinite; the setting is then skipped.
            const float f = v.toFloat();
            // A conversion that left the single-precision range would store no number.
            if (std::isfinite(f))
                device.settings.insert(k, double(f));
            break;
        }
        case ConfigKeyKind::Int: device.settings.insert(k, valueAsInt(v)); break;
        case ConfigKeyKind::Text: device.settings.insert(k, v.toString()); break;
        }
    }
}
