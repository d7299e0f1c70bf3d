#pragma once

#include "Translator.h"

// Imports the shapes of a project or shapes file as one group; the project reader does the
// reading in a document of its own.
class ZTRLTranslator : public Translator
{
public:
    enum NullReason { Null_None, Null_NotProject, Null_Empty, Null_Limit };

    QString formatName() const override { return QStringLiteral("ZTRL"); }
    Shape *importShapes(const char *data, qint64 length) override;

    qint64 maxBytes = qint64(256) << 20;
    NullReason nullReason = Null_None;
};
