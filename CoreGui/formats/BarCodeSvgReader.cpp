#include "BarCodeSvgReader.h"

#include "SVGTranslator.h"

#include <QByteArray>

Shape *readBarCodeSvg(const QByteArray &svg)
{
    SVGTranslator translator;
    return translator.importShapes(svg.constData(), svg.size());
}
