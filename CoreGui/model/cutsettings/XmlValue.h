#pragma once

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// Option values in XML: an empty element named by the key whose first attribute "Value" holds
// the value. The readers store only when that attribute is there and its text parses.
bool readXmlInt(QXmlStreamReader &reader, int &out);
bool readXmlFloat(QXmlStreamReader &reader, float &out);
bool readXmlBool(QXmlStreamReader &reader, bool &out);
bool readXmlString(QXmlStreamReader &reader, QString &out);

void writeXmlValue(QXmlStreamWriter &writer, const QString &key, const QString &value);
void writeXmlInt(QXmlStreamWriter &writer, const QString &key, int value);
void writeXmlBool(QXmlStreamWriter &writer, const QString &key, bool value);
void writeXmlFloat(QXmlStreamWriter &writer, const QString &key, float value);

// Six significant digits as the files have always held them, more only when six would not read
// back as the same float.
QString formatCutFloat(float value);
