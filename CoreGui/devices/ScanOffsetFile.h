#pragma once

#include "DeviceProfile.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

// Scanning-offset files (.ztso): {"ScanOffsets": [{"Speed", "LineShift", "StartAdjust"}, ...]},
// speeds mm/s and shifts mm whatever the display units.

// A real table is a few hundred bytes; anything this large is not one.
constexpr qint64 MaxScanOffsetFileSize = 1024 * 1024;

enum class ScanOffsetFileStatus { Ok, Empty, TooLarge, ParseError, NoOffsets };

// Parses the document and hands out the value of "ScanOffsets" (of any type) on Ok; a
// ParseError fills `error` with the parser's text and offset.
ScanOffsetFileStatus readScanOffsetDocument(const QByteArray &data, QJsonValue &offsets, QString &error);

// The entries of the "ScanOffsets" value in file order; false, `out` untouched, when it is not an
// array. A field that is absent, not a number or outside float range takes the previous
// element's value (0 for the first element).
bool scanOffsetsFromJson(const QJsonValue &offsets, QVector<ScanOffsetEntry> &out);

// The indented document of a list, in list order.
QByteArray scanOffsetsToJson(const QVector<ScanOffsetEntry> &list);

// Writes the list's document at path in place of any file there, which stays as it was unless
// true comes back; error then gets the system's reason.
bool writeScanOffsetFile(const QString &path, const QVector<ScanOffsetEntry> &list, QString *error = nullptr);
