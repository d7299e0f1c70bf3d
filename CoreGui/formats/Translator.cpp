#include "Translator.h"

Shape *Translator::importShapes(const char *, qint64)
{
    return nullptr;
}

bool Translator::exportShapes(const QVector<Shape *> &, QIODevice *)
{
    return false;
}
