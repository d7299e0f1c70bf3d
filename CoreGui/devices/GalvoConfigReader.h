#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>

// How one imported value is written into the device settings and shown when no rule of its own
// applies.
enum class ConfigKeyKind { Bool = 0, Float = 1, Int = 2, Text = 3 };

// One row of an import's key table.
struct ConfigKey
{
    // A device key (GalvoDeviceKeys.h) or "UserDeviceDef.Size", the work-area size.
    QString deviceKey;
    ConfigKeyKind kind = ConfigKeyKind::Float;
    QString unit;
    QString label; // translated
};

// Imported values by key in ascending order: a float, or the text of "CORFILE".
using ConfigValueMap = QMap<QString, QVariant>;

// Neither a configuration file nor a pen library is read above this size.
constexpr qint64 MaxGalvoConfigBytes = 1024 * 1024;

// Reads the pairs after the first line that starts with the header into out (replaced on
// success); false when the file cannot be read, is too large or has no header line.
bool readGalvoConfigValues(const QString &path, const QString &header, ConfigValueMap &out);
// The same on text already read.
bool parseGalvoConfigValues(const QByteArray &bytes, const QString &header, ConfigValueMap &out);

// An INI file as an object of sections of numbers and texts; out is replaced only on success.
bool readIniFile(const QString &path, QJsonObject &out);
QJsonObject parseIniText(const QByteArray &bytes);

// Where EZCad keeps the pen library of a configuration: two folders up, in "PARAM" when it
// exists, "/MarkParam.lib".
QString penLibraryPath(const QString &configPath);

// A number as the readers take it: decimal, C locale, blanks around it ignored.
bool readConfigNumber(const QString &text, double &out);
