#include "TranslatorDescriptor.h"

#include "Translator.h"

namespace {

// The formats in the order of every walk over the registry. A translator's own issue fills in
// its factory; until then the row only reserves its place.
TranslatorDescriptor illustratorRow(QStringLiteral("Illustrator"), {QStringLiteral("ai")}, true, true, nullptr);
TranslatorDescriptor pdfRow(QStringLiteral("PDF"), {QStringLiteral("pdf")}, true, false, nullptr);
TranslatorDescriptor signCutRow(QStringLiteral("SignCut"), {QStringLiteral("sc")}, true, false, nullptr);
TranslatorDescriptor dxfRow(QStringLiteral("AutoCAD DXF"), {QStringLiteral("dxf")}, true, true, nullptr);
TranslatorDescriptor gcodeRow(QStringLiteral("GCode File"),
                              {QStringLiteral("gc"), QStringLiteral("gcode"), QStringLiteral("nc")}, true, false,
                              nullptr);
TranslatorDescriptor hpglRow(QStringLiteral("HPGL Plot"), {QStringLiteral("hpgl"), QStringLiteral("plt")}, true,
                             false, nullptr);
TranslatorDescriptor rdRow(QStringLiteral("Ruida UFile"), {QStringLiteral("rd")}, true, false, nullptr);
TranslatorDescriptor scproRow(QStringLiteral("SignCut Pro"), {QStringLiteral("scpro2")}, true, false, nullptr);
TranslatorDescriptor svgRow(QStringLiteral("SVG"), {QStringLiteral("svg")}, true, true, nullptr);
TranslatorDescriptor ztrlRow(QStringLiteral("ZTRL"),
                             {QStringLiteral("ztrl"), QStringLiteral("ztrl2"), QStringLiteral("qmon")}, true, false,
                             nullptr);

QString suffixOf(const QString &name)
{
    const QString lower = name.toLower();
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? lower : lower.mid(dot + 1);
}

} // namespace

MinList &translatorRegistry()
{
    // Filled once on first use; the descriptors are static objects, so the list never owns them.
    static MinList registry(false);
    static const bool filled = [] {
        for (TranslatorDescriptor *row : {&illustratorRow, &pdfRow, &signCutRow, &dxfRow, &gcodeRow, &hpglRow,
                                          &rdRow, &scproRow, &svgRow, &ztrlRow})
            registry.append(row);
        return true;
    }();
    Q_UNUSED(filled)
    return registry;
}

TranslatorDescriptor::TranslatorDescriptor(const QString &name, const QStringList &extensions, bool canImport,
                                           bool canExport, Factory factory)
    : name(name), extensions(extensions), importFlag(canImport), exportFlag(canExport), factory(factory)
{
}

bool TranslatorDescriptor::hasExtension(const QString &extension) const
{
    return extensions.contains(extension, Qt::CaseInsensitive);
}

TranslatorDescriptor *TranslatorDescriptor::first()
{
    return static_cast<TranslatorDescriptor *>(translatorRegistry().head);
}

Translator *TranslatorDescriptor::createTranslator(const QString &extension, int direction)
{
    if (direction != 0 && direction != 1)
        return nullptr;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (!d->hasExtension(extension))
            continue;
        if ((direction == 1 && d->imports()) || (direction == 0 && d->exports()))
            return d->factory();
    }
    return nullptr;
}

bool TranslatorDescriptor::canImport(const QString &extension)
{
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor())
        if (d->imports() && d->hasExtension(extension))
            return true;
    return !extension.isEmpty() && imageExtensions().contains(suffixOf(extension));
}

QString TranslatorDescriptor::importFilter()
{
    QStringList patterns;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor())
        if (d->imports())
            for (const QString &e : d->extensions)
                patterns << QStringLiteral("*.") + e;
    return patterns.join(QLatin1Char(' '));
}

QStringList TranslatorDescriptor::exportFilters()
{
    QStringList filters;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (!d->exports())
            continue;
        QStringList patterns;
        for (const QString &e : d->extensions)
            patterns << QStringLiteral("*.") + e;
        filters << d->name + QStringLiteral(" Files (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

const QStringList &imageExtensions()
{
    static const QStringList list{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tif"),
                                  QStringLiteral("tiff"), QStringLiteral("tga"), QStringLiteral("webp")};
    return list;
}

bool imageFileKind(const QString &fileName)
{
    return imageExtensions().contains(suffixOf(fileName));
}
