/*
 * Keeps one static table of design formats and answers from it which extensions can be opened or
 * saved and which translator handles them. The first call of translatorRegistry links the table
 * rows into a list, and the lookups and filter builders walk that list from first(). Where two
 * rows could serve a request the earlier one wins, so the row order is part of the behaviour.
 * Image extensions live in a separate list, because images have no translator here.
 */
#include "TranslatorDescriptor.h"

#include "AITranslator.h"
#include "DXFTranslator.h"
#include "GCodeTranslator.h"
#include "HPGLTranslator.h"
#include "RDTranslator.h"
#include "SCProTranslator.h"
#include "SVGTranslator.h"
#include "ZTRLTranslator.h"

#include <QCoreApplication>
#include <QSet>
#include <QtGlobal>

namespace {

// Every format in the order of every walk over the registry, from this one table so that the
// order never depends on link order.
Translator *makeAI()
{
    return new AITranslator;
}
Translator *makeDXF()
{
    return new DXFTranslator;
}
Translator *makeSVG()
{
    return new SVGTranslator;
}
Translator *makeGCode()
{
    return new GCodeTranslator;
}
Translator *makeHPGL()
{
    return new HPGLTranslator;
}
Translator *makeZTRL()
{
    return new ZTRLTranslator;
}

// The rows are not const because the registry links these very objects into its list. Several rows
// may share a factory: four of them create the same reader, and only the first of those also
// exports. A new row shows up in lookups and file filters at the place where it stands here.
TranslatorDescriptor rows[] = {
    {QStringLiteral("Illustrator"), {QStringLiteral("ai")}, true, true, makeAI},
    {QStringLiteral("PDF"), {QStringLiteral("pdf")}, true, false, makeAI},
    // Encapsulated PostScript as Illustrator writes it; other EPS files get the reader's refusal.
    {QStringLiteral("EPS"), {QStringLiteral("eps")}, true, false, makeAI},
    {QStringLiteral("SignCut"), {QStringLiteral("sc")}, true, false, makeAI},
    {QStringLiteral("AutoCAD DXF"), {QStringLiteral("dxf")}, true, true, makeDXF},
    {QStringLiteral("GCode File"), {QStringLiteral("gc"), QStringLiteral("gcode"), QStringLiteral("nc")}, true, false,
     makeGCode},
    {QStringLiteral("HPGL Plot"), {QStringLiteral("hpgl"), QStringLiteral("plt")}, true, false,
     makeHPGL},
    {QStringLiteral("Ruida UFile"), {QStringLiteral("rd")}, true, false, RDTranslator::create},
    {QStringLiteral("SignCut Pro"), {QStringLiteral("scpro2")}, true, false, SCProTranslator::create},
    {QStringLiteral("SVG"), {QStringLiteral("svg")}, true, true, makeSVG},
    {QStringLiteral("ZTRL"), {QStringLiteral("ztrl"), QStringLiteral("ztrl2"), QStringLiteral("qmon")}, true, false,
     makeZTRL},
};

QString suffixOf(const QString &name)
{
    const QString lower = name.toLower();
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    // "Photo.PNG" gives "png", a bare "png" gives "png" too, and a name ending in a dot gives an
    // empty suffix.
    return dot < 0 ? lower : lower.mid(dot + 1);
}

} // namespace

QStringList duplicateExtensions(const QVector<const TranslatorDescriptor *> &descriptors)
{
    QSet<QString> seen;
    QStringList repeated;
    for (const TranslatorDescriptor *d : descriptors)
        for (const QString &e : d->extensions) {
            const QString key = e.toLower();
            if (seen.contains(key)) {
                // An extension met three times is still reported once.
                if (!repeated.contains(key))
                    repeated << key;
            } else {
                seen.insert(key);
            }
        }
    return repeated;
}

MinList &translatorRegistry()
{
    // Filled once on first use; the descriptors are static objects, so the list never owns them.
    static MinList registry(false);
    // A static initialised by a lambda makes the filling run once, even when several threads make
    // the first call. The list above must be declared first, since the lambda appends to it.
    static const bool filled = [] {
        QVector<const TranslatorDescriptor *> list;
        for (TranslatorDescriptor &row : rows) {
            registry.append(&row);
            list.append(&row);
        }
        // A repeated extension only draws a warning: the walk still works, and the earlier row is
        // found first.
        for (const QString &e : duplicateExtensions(list))
            qWarning("Translator registry: the extension \"%s\" is listed by two formats", qPrintable(e));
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
    // The downcast holds because the registry is filled with descriptors alone; a node of another
    // type in the list would break each walk.
    return static_cast<TranslatorDescriptor *>(translatorRegistry().head);
}

Translator *TranslatorDescriptor::createTranslator(const QString &extension, int direction)
{
    if (direction != 0 && direction != 1)
        return nullptr;
    for (TranslatorDescriptor *d = first(); d; d = d->nextDescriptor()) {
        if (!d->hasExtension(extension))
            continue;
        // A format that lists the extension but lacks the direction does not end the search, so a
        // later row with the same extension may still serve it. For "pdf" with direction 0 no row
        // exports, and the result is null.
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
    // Only this image test strips a name down to its suffix. "photo.png" is accepted here, while a
    // design format needs the bare extension: "svg" passes and "drawing.svg" does not.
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
        // The DXF row gives "AutoCAD DXF Files (*.dxf)"; several extensions are separated by
        // blanks, as Qt's file dialogs expect.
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

QString VectorFilePatterns()
{
    return TranslatorDescriptor::importFilter();
}

QString ImageFilePatterns()
{
    QStringList patterns;
    for (const QString &e : imageExtensions())
        patterns << QStringLiteral("*.") + e;
    return patterns.join(QLatin1Char(' '));
}

QStringList ImportFileFilters()
{
    return ImportFileFilters(VectorFilePatterns(), ImageFilePatterns());
}

QStringList ImportFileFilters(const QString &vectorPatterns, const QString &imagePatterns)
{
    const QString all = vectorPatterns + QLatin1Char(' ') + imagePatterns;
    // The order is fixed: everything first, then images, then vector files.
    return {QCoreApplication::translate("MainWindow", "All supported (%1)").arg(all),
            QCoreApplication::translate("MainWindow", "Image files (%1)").arg(imagePatterns),
            QCoreApplication::translate("MainWindow", "Vector files (%1)").arg(vectorPatterns)};
}
