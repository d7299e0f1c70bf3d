#pragma once

#include <QString>

class QJsonObject;

// Typed JSON readers: each stores only when the key holds a value of its JSON type. Numbers
// read as ints are truncated toward zero and clamped to the int range.
bool readJsonInt(const QJsonObject &object, const QString &key, int &out);
bool readJsonFloat(const QJsonObject &object, const QString &key, float &out);
bool readJsonBool(const QJsonObject &object, const QString &key, bool &out);
bool readJsonString(const QJsonObject &object, const QString &key, QString &out);
void setJsonString(QJsonObject &object, const QString &key, const QString &value);
