#pragma once

#include "AITranslator.h"

#include <QByteArray>

// A PDF body held for the reader, which keeps pointers into it; ok once its first object is found.
struct PdfDoc
{
    explicit PdfDoc(const QByteArray &bytes) : bytes(bytes)
    {
        t.setData(this->bytes.constData(), this->bytes.size());
        ok = t.findObject();
    }
    QByteArray bytes;
    AITranslator t;
    bool ok = false;
};
