/*
 * Turns one preset's variant map into typed entries that can be applied one by one. readPreset
 * puts the keys in order, passes the three cut keys through CutSetting's JSON reader and the X and
 * Y keys through the column table, and drops what matches neither; storedParam reads an axis's
 * parameter straight from the map.
 */
#include "MaterialTestPresets.h"

#include "AppFolders.h"
#include "GlobalTables.h"
#include "JsonVariantFile.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Fields hold at most a few thousand; anything far outside would overflow an int.
double bounded(double v)
{
    return std::max(-1.0e6, std::min(v, 1.0e6));
}

} // namespace

QString MaterialTestPresets::userFilePath()
{
    return PresetsDir() + userFileName();
}

const QStringList &MaterialTestPresets::cutKeys()
{
    // The position in this list is the cut index an Entry carries.
    static const QStringList keys = {QStringLiteral("MaterialCut"), QStringLiteral("TextCut"),
                                     QStringLiteral("BorderCut")};
    return keys;
}

QVector<MaterialTestPresets::Entry> MaterialTestPresets::readPreset(const QVariantMap &preset)
{
    QStringList keys = preset.keys(); // ascending
    // Each key found moves to the front, XParam first and YParam after it, so the list begins
    // YParam, XParam.
    for (const QString &first : {QStringLiteral("XParam"), QStringLiteral("YParam")}) {
        if (keys.removeOne(first))
            keys.prepend(first);
    }
    QVector<Entry> entries;
    for (const QString &key : qAsConst(keys)) {
        const QVariant value = preset.value(key);
        Entry e;
        e.key = key;
        const int cut = cutKeys().indexOf(key);
        if (cut >= 0) {
            if (value.type() != QVariant::Map)
                continue;
            e.cut = cut;
            CutSetting::readJson(JsonVariantFile::jsonObjectFromMap(value.toMap()), &e.setting);
            e.held = e.setting.heldOnRead;
            entries.append(e);
            continue;
        }
        if (key.size() < 2 || (key.at(0) != QLatin1Char('X') && key.at(0) != QLatin1Char('Y')))
            continue;
        // "YMax" looks up "Max", field 3, and the Y sets rows.
        const int field = MaterialTestColumns.key(key.mid(1), -1);
        if (field < 0 || value.type() != QVariant::Double)
            continue;
        const double number = value.toDouble();
        if (!std::isfinite(number))
            continue;
        e.rows = key.at(0) == QLatin1Char('Y');
        e.field = field;
        e.value = bounded(number);
        entries.append(e);
    }
    return entries;
}

int MaterialTestPresets::storedParam(const QVariantMap &preset, bool rows)
{
    const QVariant v = preset.value(rows ? QStringLiteral("YParam") : QStringLiteral("XParam"));
    // An absent, non-numeric or infinite value counts as 0; others lose their fraction.
    if (v.type() != QVariant::Double || !std::isfinite(v.toDouble()))
        return 0;
    return int(bounded(v.toDouble()));
}

