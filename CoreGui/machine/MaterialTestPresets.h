#pragma once

#include "CutSetting.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// Material test presets (".ztmt"): a JSON object whose members map a preset's name to its
// axes ("XCount", "YParam", ...) and its three cut settings ("MaterialCut", "TextCut",
// "BorderCut"). Reading and naming only; the dialog puts the values into its fields.
class MaterialTestPresets
{
public:
    static QString userFileName() { return QStringLiteral("material_test_presets.ztmt"); }
    static QString userFilePath();
    static QString builtInPath() { return QStringLiteral(":/res/misc/MaterialTestPresets.ztmt"); }
    static const QStringList &cutKeys();

    // One key of a preset, as the fields take it.
    struct Entry
    {
        QString key;
        int cut = -1;      // 0 MaterialCut, 1 TextCut, 2 BorderCut; -1 an axis field
        bool rows = false; // "Y" keys
        int field = 0;     // 0 Count, 1 Param, 2 Min, 3 Max, 4 Size
        double value = 0.0;
        CutSetting setting;
        QStringList held; // the setting's fields held to their ranges on reading
    };

    // The keys a preset sets, in the order they are applied: "YParam", "XParam", then the rest
    // ascending; keys of no known kind and values of the wrong type are left out. Numbers are
    // bounded so that they convert to the fields' integers safely.
    static QVector<Entry> readPreset(const QVariantMap &preset);
    // The stored parameter position of an axis, 0 when absent: it decides the units of Min, Max.
    static int storedParam(const QVariantMap &preset, bool rows);
};
