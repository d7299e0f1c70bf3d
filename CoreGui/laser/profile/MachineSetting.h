#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// One row of a controller settings table; a table is a list of rows held by value.
struct MachineSetting
{
    enum Kind { Bool = 0, Int = 1, Double = 2, Enum = 3, Group = 4, Text = 5 };

    int id = 0;              // controller parameter number; group rows use 0, -1 or -2
    QString name;            // text shown, e.g. "Step pulse (microseconds) ($0)"
    int kind = Bool;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;
    bool readOnly = false;
    double singleStep = 0.0;
    bool extraFlag = false;
    double extraValue = 0.0;
    QVector<QPair<int, QString>> choices;
    bool tailFlag = false;
};
