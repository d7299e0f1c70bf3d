#pragma once

#include "Translator.h"

// Stands in for a format whose reader is not built yet: it carries the format's name and
// imports nothing, so the caller reports "Nothing imported".
class PlaceholderTranslator : public Translator
{
public:
    explicit PlaceholderTranslator(const QString &name);

    QString formatName() const override { return name; }

private:
    QString name;
};
