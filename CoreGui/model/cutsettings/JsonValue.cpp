/*
 * Reads single typed values out of a JSON object, leaving out untouched and answering false when
 * the key is absent or of another type; nothing is converted, so "5" is no number.
 */
#include "JsonValue.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

bool readJsonInt(const QJsonObject &object, const QString &key, int &out)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return false;
    // Clamped before the cast, which is undefined for a double outside the int range: -2.9 gives
    // -2 and 3e9 gives 2147483647.
    const double d = std::trunc(v.toDouble());
    if (d >= double(std::numeric_limits<int>::max()))
        out = std::numeric_limits<int>::max();
    else if (d <= double(std::numeric_limits<int>::min()))
        out = std::numeric_limits<int>::min();
    else
        out = int(d);
    return true;
}

bool readJsonFloat(const QJsonObject &object, const QString &key, float &out)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    const double big = double(std::numeric_limits<float>::max());
    // A number too large for a float becomes infinite, such as 1e39, which a later range check can
    // still clamp.
    out = d > big ? std::numeric_limits<float>::infinity()
                  : d < -big ? -std::numeric_limits<float>::infinity() : float(d);
    return true;
}

bool readJsonBool(const QJsonObject &object, const QString &key, bool &out)
{
    const QJsonValue v = object.value(key);
    // Strict: 0, 1 or "true" are not accepted.
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool readJsonString(const QJsonObject &object, const QString &key, QString &out)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

void setJsonString(QJsonObject &object, const QString &key, const QString &value)
{
    object.insert(key, value);
}
