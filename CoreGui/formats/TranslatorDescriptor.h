#pragma once

#include "MinList.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Translator;

// One design format of the translator registry: its name in file dialogs, its extensions and
// the translator that reads or writes it. The registry lists the formats in a fixed order; a
// descriptor without a factory is never offered.
class TranslatorDescriptor : public MinNode
{
public:
    using Factory = Translator *(*)();

    TranslatorDescriptor(const QString &name, const QStringList &extensions, bool canImport, bool canExport,
                         Factory factory);

    bool imports() const { return importFlag && factory; }
    bool exports() const { return exportFlag && factory; }
    bool hasExtension(const QString &extension) const;

    // The first descriptor of the registry; the walk goes on through nextDescriptor.
    static TranslatorDescriptor *first();
    TranslatorDescriptor *nextDescriptor() const { return static_cast<TranslatorDescriptor *>(next); }
    // A new translator (owned by the caller) of the first format listing the extension (no dot,
    // any case) that can import (direction 1) or export (direction 0); null otherwise.
    static Translator *createTranslator(const QString &extension, int direction);
    // An importable format's extension, or the suffix of a name that is an image file.
    static bool canImport(const QString &extension);
    // "*.ai *.pdf …" of every importable format.
    static QString importFilter();
    // "SVG Files (*.svg)" and the like, one entry per exportable format.
    static QStringList exportFilters();

    QString name;
    QStringList extensions;
    bool importFlag;
    bool exportFlag;
    Factory factory;
};

// The registry: a non-owning list of the static descriptors, in their fixed order.
MinList &translatorRegistry();
// The extensions (any case) that more than one of the descriptors lists, each once.
QStringList duplicateExtensions(const QVector<const TranslatorDescriptor *> &descriptors);
// "bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "tga", "webp".
const QStringList &imageExtensions();
// The name's suffix after its last '.' (the whole name without one) is an image extension.
bool imageFileKind(const QString &fileName);
// "*.ai *.pdf …": the extensions of every importable format, in registry order.
QString VectorFilePatterns();
// "*.bmp *.jpg …": the image extensions in their order.
QString ImageFilePatterns();
// The Open and Import dialogs' filters: all supported, image files, vector files.
QStringList ImportFileFilters();
QStringList ImportFileFilters(const QString &vectorPatterns, const QString &imagePatterns);
