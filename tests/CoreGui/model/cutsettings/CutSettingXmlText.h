#pragma once

#include "CutSetting.h"

#include <QByteArray>
#include <QXmlStreamWriter>

// A cut setting written as one element, as a project file holds it.
inline QByteArray toXml(const CutSetting &s, const QString &element = QStringLiteral("CutSetting"))
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartElement(element);
    s.writeXml(w);
    w.writeEndElement();
    return bytes;
}
