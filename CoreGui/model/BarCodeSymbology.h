#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// One encoder option a symbology offers: a choice among listed values, or a switch.
struct BarCodeOption
{
    enum Kind { Kind_Choice = 1, Kind_Switch = 2 };

    bool present = false;
    int kind = Kind_Choice;
    QString name;
    QVector<int> values;
    QStringList valueNames; // may be shorter than values
    int defaultValue = 0;
};

// A symbology the bar-code encoder supports, keyed by the encoder's number.
struct BarCodeSymbology
{
    int id = 0;
    QString name;
    int maxLength = 0;
    bool singleLine = true;
    BarCodeOption options[3];
    bool hasText = false;
};

// The supported symbologies, ordered by id.
QMap<int, BarCodeSymbology> buildBarCodeSymbologies();
// first, first + 1, ..., last; empty when first > last.
QVector<int> barCodeOptionRange(int first, int last);
