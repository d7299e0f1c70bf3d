#pragma once

#include "MachineSetting.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The ".ztset" file of a controller's settings: written from a settings table and its values,
// read back into property values for the same table. The file comes from outside (a user's file
// or a backup), so reading bounds its size and its number of elements.
namespace MachineSettingsFile {

constexpr qint64 MaxBytes = 4 * 1024 * 1024;
constexpr int MaxElements = 10000;

// The file's bytes: indented JSON with the keys in order. "Name" only when hasName.
QByteArray encode(const QVector<MachineSetting> &table, const QMap<int, QVariant> &source, bool hasName,
                  const QString &name);

// Parses and bounds the bytes; on failure error holds the parser's text and offset its place.
bool parse(const QByteArray &bytes, QJsonObject &top, QString &error, int &offset);

// The value a setting's property takes from the file, for each element that applies, in file
// order: a bool, an int, a double or a choice position by the row's kind. Elements that do not
// apply are skipped, each with a debug line. Values already equal to the held ones are left out.
struct Change
{
    int id;
    QVariant propertyValue;
};
QVector<Change> changesFor(const QJsonObject &top, const QVector<MachineSetting> &table,
                           const QMap<int, QVariant> &values);

// The browser's rich text for one backup's bytes, after its time line.
QString describe(const QByteArray &bytes);

// "0x21a" for 538; the text read back, or false for text that is no hexadecimal number.
QString idText(int id);
bool parseId(const QString &text, int &id);

} // namespace MachineSettingsFile
