#include "VariableTextSettings.h"

#include "XmlValue.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

VariableTextSettings GlobalVariableText;

bool VariableTextSettings::loadFile(const QString &path)
{
    rows.clear();
    // The name comes from a project file: a device or a pipe would never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd())
        rows.append(in.readLine());
    return true;
}

bool VariableTextSettings::readXml(QXmlStreamReader &r)
{
    QString file;
    bool hasFile = false;
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == QLatin1String("Start"))
            readXmlInt(r, start);
        else if (n == QLatin1String("End"))
            readXmlInt(r, end);
        else if (n == QLatin1String("Current"))
            readXmlInt(r, current);
        else if (n == QLatin1String("Increment"))
            readXmlInt(r, increment);
        else if (n == QLatin1String("AutoAdvance"))
            readXmlBool(r, autoAdvance);
        else if (n == QLatin1String("Filename"))
            hasFile = readXmlString(r, file) && !file.isEmpty();
        r.skipCurrentElement();
    }
    if (!hasFile)
        return true;
    fileName = file;
    return loadFile(fileName);
}

void VariableTextSettings::writeXml(QXmlStreamWriter &w) const
{
    writeXmlInt(w, QStringLiteral("Start"), start);
    writeXmlInt(w, QStringLiteral("End"), end);
    writeXmlInt(w, QStringLiteral("Current"), current);
    writeXmlInt(w, QStringLiteral("Increment"), increment);
    writeXmlBool(w, QStringLiteral("AutoAdvance"), autoAdvance);
    writeXmlValue(w, QStringLiteral("Filename"), fileName);
}

void VariableTextSettings::advance()
{
    current += increment;
    if (current > end)
        current = start;
}
