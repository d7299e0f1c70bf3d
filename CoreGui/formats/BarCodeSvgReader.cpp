/*
 * Runs one SVG import on a local translator, handing it the caller's preferences first.
 */
#include "BarCodeSvgReader.h"

#include "SVGTranslator.h"

#include <QByteArray>

Shape *readBarCodeSvg(const QByteArray &svg, const Prefs *prefs)
{
    SVGTranslator translator;
    translator.setPrefs(prefs);
    return translator.importShapes(svg.constData(), svg.size());
}
