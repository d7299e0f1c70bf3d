/*
 * Reads and writes single option values as XML elements. The typed readers share one attribute
 * lookup and leave the caller's variable untouched on failure, so a default set beforehand
 * survives a missing or bad value. The typed writers all end in writeXmlValue.
 */
#include "XmlValue.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Looks at the first attribute alone, so an element with Value in second place is refused.
bool valueText(QXmlStreamReader &reader, QString &text)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    if (attrs.isEmpty() || attrs.first().name() != QLatin1String("Value"))
        return false;
    text = attrs.first().value().toString();
    return true;
}

} // namespace

bool readXmlInt(QXmlStreamReader &reader, int &out)
{
    QString text;
    if (!valueText(reader, text))
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

bool readXmlFloat(QXmlStreamReader &reader, float &out)
{
    QString text;
    if (!valueText(reader, text))
        return false;
    bool ok = false;
    const float v = text.toFloat(&ok);
    if (ok)
        out = v;
    return ok;
}

bool readXmlBool(QXmlStreamReader &reader, bool &out)
{
    // Any non-zero number reads as true, while the text "true" is no integer and leaves out
    // unchanged.
    int v = 0;
    if (!readXmlInt(reader, v))
        return false;
    out = v != 0;
    return true;
}

bool readXmlString(QXmlStreamReader &reader, QString &out)
{
    return valueText(reader, out);
}

void writeXmlValue(QXmlStreamWriter &writer, const QString &key, const QString &value)
{
    writer.writeEmptyElement(key);
    writer.writeAttribute(QStringLiteral("Value"), value);
}

void writeXmlInt(QXmlStreamWriter &writer, const QString &key, int value)
{
    writeXmlValue(writer, key, QString::number(value));
}

void writeXmlBool(QXmlStreamWriter &writer, const QString &key, bool value)
{
    writeXmlValue(writer, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeXmlFloat(QXmlStreamWriter &writer, const QString &key, float value)
{
    writeXmlValue(writer, key, formatCutFloat(value));
}

QString formatCutFloat(float value)
{
    // 0.1f gives "0.1", which reads back as the same float and is kept; 1234.567f gives "1234.57",
    // which does not, so it gets nine digits.
    QString text = QString::number(double(value), 'g', 6);
    bool ok = false;
    const float back = text.toFloat(&ok);
    if (ok && back == value)
        return text;
    // NaN never compares equal; nine digits hold every other float exactly.
    if (value != value)
        return text;
    return QString::number(double(value), 'g', 9);
}
