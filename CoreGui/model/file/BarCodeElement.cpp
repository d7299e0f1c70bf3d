/*
 * Converts a barcode shape to and from the attributes of its XML element and writes its logo as a
 * child shape. Sizes are held as halves but stored in full, so writing doubles them and reading
 * halves them. The symbology table decides which optional attributes are written, while reading
 * takes what is present without asking the table. The attributes must be written before the logo,
 * because an XML writer takes none once a child has begun.
 */
#include "BarCodeElement.h"

#include "BarCodeShape.h"
#include "BarCodeSymbology.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "ShapeElementWriter.h"
#include "ShapeFileNumbers.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <memory>

using ShapeFileNumbers::g8;
using ShapeFileNumbers::toInt;
using ShapeFileNumbers::toReal;

namespace {

const QMap<int, BarCodeSymbology> &symbologies()
{
    // Built once, on the first call. Handing out a reference matters: write compares iterators
    // from two calls, and they must belong to the same map.
    static const QMap<int, BarCodeSymbology> table = buildBarCodeSymbologies();
    return table;
}

QString bitText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void BarCodeElement::write(const BarCodeShape *b, QXmlStreamWriter &w)
{
    w.writeAttribute(QStringLiteral("W"), g8(b->halfWidth * 2.0f));
    w.writeAttribute(QStringLiteral("H"), g8(b->halfHeight * 2.0f));
    w.writeAttribute(QStringLiteral("Content"), QString::fromUtf8(b->content));
    if (b->contentMode != 0) {
        w.writeAttribute(QStringLiteral("VariableTextEval"), QString::number(b->contentMode));
        w.writeAttribute(QStringLiteral("VariableOffset"), QString::number(b->variableOffset));
    }
    w.writeAttribute(QStringLiteral("BarCodeType"), QString::number(b->symbology));
    // A symbology that the table lacks still has its number written, but no ShowText and no
    // options.
    auto it = symbologies().constFind(b->symbology);
    if (it != symbologies().constEnd()) {
        if (it->hasText)
            w.writeAttribute(QStringLiteral("ShowText"), bitText(b->showText));
        const int options[3] = {b->option1, b->option2, b->option3};
        for (int i = 0; i < 3; ++i) {
            if (it->options[i].present)
                w.writeAttribute(QStringLiteral("Option_%1").arg(i + 1), QString::number(options[i]));
        }
    }
    w.writeAttribute(QStringLiteral("ProcessControlChars"), bitText(b->processControlChars));
}

void BarCodeElement::writeLogo(BarCodeShape *b, QXmlStreamWriter &w, ShapeElementWriter &writer)
{
    if (!b->logo)
        return;
    PathShape *outline = b->logo->toPath();
    if (!outline)
        return;
    // The logo's transform and cut setting go onto a clone, so the outline that toPath answered is
    // not changed by saving. The clone is freed on return.
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(outline->clone()));
    copy->transform = b->logo->transform;
    copy->cutSetting = b->logo->cutSetting;
    writer.writeUnsharedShape(copy.get(), w, QStringLiteral("LogoPath"));
}

void BarCodeElement::read(const QXmlStreamAttributes &a, BarCodeShape *b)
{
    auto has = [&](const char *name) { return a.hasAttribute(QLatin1String(name)); };
    auto value = [&](const char *name) { return a.value(QLatin1String(name)); };
    // In this order, so that a later attribute overrides what an older one stood for.
    b->content = value("Content").toString().toUtf8();
    b->halfWidth = toReal(value("W")) * 0.5f;
    b->halfHeight = toReal(value("H")) * 0.5f;
    if (has("Variable") && toInt(value("Variable")) != 0)
        b->setContentMode(2);
    if (has("VariableTextEval"))
        b->setContentMode(toInt(value("VariableTextEval")));
    // Needs the mode settled by the lines above. An offset beside mode 0 is ignored, just as write
    // stores none for that mode.
    if (has("VariableOffset") && b->contentMode != 0)
        b->variableOffset = toInt(value("VariableOffset"));
    b->symbology = has("BarCodeType") ? toInt(value("BarCodeType")) : 58;
    if (has("ShowText"))
        b->showText = toInt(value("ShowText")) != 0;
    // Must follow the choice of symbology, since the value counts for 58 alone, which is also the
    // default. ErrorCorrection 2 gives option1 = 3, unless an Option_1 attribute then replaces it.
    if (has("ErrorCorrection") && b->symbology == 58)
        b->option1 = toInt(value("ErrorCorrection")) + 1;
    if (has("Option_1"))
        b->option1 = toInt(value("Option_1"));
    if (has("Option_2"))
        b->option2 = toInt(value("Option_2"));
    if (has("Option_3"))
        b->option3 = toInt(value("Option_3"));
    if (has("ProcessControlChars"))
        b->processControlChars = toInt(value("ProcessControlChars")) != 0;
    b->markModified();
}
