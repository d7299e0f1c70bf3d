#pragma once

#include "ImportColorMap.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Prefs;
class ProjectDocument;
class QIODevice;
class Shape;

// The questions an import may ask of whoever started it. The window answers them with its
// dialogs; an unattended import has no one to ask.
class ImportQuestions
{
public:
    virtual ~ImportQuestions() = default;
    virtual bool controlHeld() = 0;
    // The chosen page, 1 to count, or 0 when the question was cancelled.
    virtual int askPageNumber(int count) = 0;
};

// A design format's reader and writer; one instance serves one import or one export.
class Translator
{
public:
    Translator() = default;
    virtual ~Translator() = default;
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

    virtual QString formatName() const = 0;
    // A new shape tree built from the whole file content, owned by the caller; null when
    // nothing was imported.
    virtual Shape *importShapes(const char *data, qint64 length);
    // Writes the given top-level shapes to a device opened for writing.
    virtual bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device);
    // Exports into a new file that takes the place of path only once the whole export was
    // written, so a failed export never leaves half a file over a good one.
    bool exportToFile(const QVector<Shape *> &shapes, const QString &path, QString *error = nullptr);

    // Groups the imported shapes by colour and gives each colour a layer.
    ImportColorMap colorMap;

    // Options of one import. Readers never open dialogs: a question goes to these answers, and
    // without them (the command port, a paste) the first page is read and no key counts as held.
    ImportQuestions *questions = nullptr;
    // Why the last import gave nothing, for the user; empty when there is no more to say.
    QString nullMessage;
    // Set when that reason is a refusal of the whole file kind: the window shows nullMessage
    // alone in a critical box of this title.
    QString nullTitle;
    // What an import that gave shapes left out, one line each, for the user.
    QStringList importNotes;
    // The note of an import whose shapes (a count above 0) reach past a clip, which no reader
    // applies.
    static QString pastClipNote(int shapes);

    // The preferences the reader or writer follows (mirroring, units, tolerances, fonts), the
    // caller's; null reads and writes with the defaults.
    const Prefs *prefs() const { return m_prefs; }
    void setPrefs(const Prefs *prefs)
    {
        m_prefs = prefs;
        colorMap.prefs = prefs;
    }

    // The open design: an import links the shapes it pairs in it, an export takes its name;
    // null: none.
    ProjectDocument *document() const { return m_document; }
    void setDocument(ProjectDocument *document) { m_document = document; }

private:
    const Prefs *m_prefs = nullptr;
    ProjectDocument *m_document = nullptr;
};
