#pragma once

#include <QJsonArray>

#include <initializer_list>

// A JSON array of numbers, as the camera keys hold them.
inline QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}
