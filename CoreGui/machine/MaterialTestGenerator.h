#pragma once

#include "Rect2.h"

#include <QString>
#include <QVector>

class CutSetting;
class GroupShape;
struct MaterialTestParam;

// One axis of a material test grid as the form gives it: the count, the varied parameter
// (0 Speed, 1 Power, 2 Interval, 3 Passes, 4 Frequency, 5 Q-Pulse), its first and last value
// as the boxes show them, and the cell size in millimetres.
struct MaterialTestAxis
{
    int count = 1;
    int param = 0;
    float first = 0.0f;
    float last = 0.0f;
    float sizeMm = 5.0f;
};

// What the generator needs of the form and the device.
struct MaterialTestLayout
{
    MaterialTestAxis rows;
    MaterialTestAxis columns;
    float centreX = 50.0f;
    float centreY = 50.0f;
    QString title;
    bool galvo = false;
    bool uv = false;
    bool supportsFrequency = false;
    bool supportsQPulse = false;
    // -1 on an axis the device mirrors.
    float mirrorX = 1.0f;
    float mirrorY = 1.0f;
};

// The grid's shapes and the layers made for them; the caller owns both.
struct MaterialTestResult
{
    GroupShape *group = nullptr;
    QVector<CutSetting *> settings;
    Rect2 border; // before the group is moved onto the centre
    QString outputSize;
};

// Builds the material test grid: one cell per pair of values, each with its own copy of the
// material setting, value labels, axis titles, a line of the other parameters, an optional
// title and a border, all in one group centred on the chosen point. No widgets.
class MaterialTestGenerator
{
public:
    static const MaterialTestParam &param(bool galvo, int number);
    static int paramCount(bool galvo);
    // The unit label of a unit slot (0 speed ... 5 none) in the current display units.
    static QString unitLabel(int slot);

    // Writes one varied value, as the boxes show it, into pass 0 of the setting. Passes,
    // frequency and Q-pulse are rounded to the decimals their label is written with, so the
    // cell burns what it says.
    static void applyParamValue(CutSetting &setting, int number, float value, int labelDecimals);
    // The decimals of an axis's labels.
    static int labelDecimals(bool galvo, int number, float first, float last);
    // The value at index i of an axis.
    static float axisValue(const MaterialTestAxis &axis, int index);

    static QString parameterLine(const MaterialTestLayout &layout, const CutSetting &material);

    static MaterialTestResult generate(const MaterialTestLayout &layout, const CutSetting &material,
                                       const CutSetting &text, const CutSetting &border);
};
