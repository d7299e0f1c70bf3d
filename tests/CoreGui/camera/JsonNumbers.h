#pragma once

#include <QJsonArray>

#include <initializer_list>

// A JSON list of numbers, as the camera keys hold them.
inline QJsonArray jsonNumbers(std::initializer_list<double> values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}
