/*
 * Converts scan offset tables to and from JSON. Reading takes two steps: readScanOffsetDocument
 * checks size and syntax and hands out the raw value, which scanOffsetsFromJson turns into entries
 * once the status is Ok. Writing goes through scanOffsetsToJson to SaveFileWriter.
 */
#include "ScanOffsetFile.h"

#include "SaveFileWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {
const QLatin1String OffsetsKey("ScanOffsets");

// Changes value just when the key holds a usable number; the caller passes the previous element's
// field, which is how a missing one is inherited.
void takeNumber(const QJsonObject &element, const char *key, float &value)
{
    const QJsonValue v = element.value(QLatin1String(key));
    if (!v.isDouble())
        return;
    const double d = v.toDouble();
    // A number beyond float range would reach the planner as infinity.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return;
    value = float(d);
}
} // namespace

ScanOffsetFileStatus readScanOffsetDocument(const QByteArray &data, QJsonValue &offsets, QString &error)
{
    if (data.isEmpty())
        return ScanOffsetFileStatus::Empty;
    // Tested before parsing, so an oversized document costs no parse.
    if (data.size() > MaxScanOffsetFileSize)
        return ScanOffsetFileStatus::TooLarge;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("%1 %2").arg(parseError.errorString()).arg(parseError.offset);
        return ScanOffsetFileStatus::ParseError;
    }
    // A root that is an array gives an empty object here and so ends as NoOffsets, not as
    // ParseError.
    const QJsonObject root = doc.object();
    if (!root.contains(OffsetsKey))
        return ScanOffsetFileStatus::NoOffsets;
    offsets = root.value(OffsetsKey);
    return ScanOffsetFileStatus::Ok;
}

bool scanOffsetsFromJson(const QJsonValue &offsets, QVector<ScanOffsetEntry> &out)
{
    if (!offsets.isArray())
        return false;
    const QJsonArray array = offsets.toArray();
    QVector<ScanOffsetEntry> list;
    // Carried from element to element: after {Speed 100, LineShift 0.1}, an element with just
    // Speed 200 yields 200 and 0.1. Elements that are no objects add no entry and leave it alone.
    ScanOffsetEntry previous;
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        takeNumber(element, "Speed", previous.Speed);
        takeNumber(element, "LineShift", previous.LineShift);
        takeNumber(element, "StartAdjust", previous.StartAdjust);
        list.append(previous);
    }
    // Replaces what out held; an empty array therefore empties it and still returns true.
    out = list;
    return true;
}

QByteArray scanOffsetsToJson(const QVector<ScanOffsetEntry> &list)
{
    QJsonArray array;
    for (const ScanOffsetEntry &e : list) {
        QJsonObject element;
        element.insert(QStringLiteral("Speed"), double(e.Speed));
        element.insert(QStringLiteral("LineShift"), double(e.LineShift));
        element.insert(QStringLiteral("StartAdjust"), double(e.StartAdjust));
        array.append(element);
    }
    QJsonObject root;
    root.insert(OffsetsKey, array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeScanOffsetFile(const QString &path, const QVector<ScanOffsetEntry> &list, QString *error)
{
    return SaveFileWriter::write(path, scanOffsetsToJson(list), error);
}
