#pragma once

#include <QString>
#include <QVector>

class ProjectDocument;
class QIODevice;
class QXmlStreamReader;
class QXmlStreamWriter;
class Shape;

// The project file (root "ZentrelProject") and the shapes file (root "ZentrelShapes") of a
// document: the envelope around the shape elements, read and written in one pass.
class ProjectFile
{
public:
    // What readProject and the file helpers tell the user when nothing could be read.
    enum ReadStatus { Read_Ok, Read_Empty, Read_NotXml, Read_WrongRoot, Read_NoFile };

    // Reads only the root's header: the saving program's version and device.
    static void loadProject(ProjectDocument &doc, QIODevice *device, QString &fileVersion,
                            QString &fileDevice);
    // Reads the device as a project into the document. False, with the reason in the
    // document's load messages, when it holds no element, is not XML or has another root.
    static bool readProject(ProjectDocument &doc, QIODevice *device, ReadStatus *status = nullptr);
    // Reads the root element the reader stands on.
    static bool ReadProject(ProjectDocument &doc, QXmlStreamReader &reader);
    // Appends the shapes of a shapes or project file to the document's top-level list.
    static bool ReadShapes(ProjectDocument &doc, QIODevice *device, bool takeReferences);

    // Numbers the ids and writes the project; false when the writer failed.
    static bool saveProject(ProjectDocument &doc, QIODevice *device, int formatVersion,
                            const QString &deviceName);
    static bool writeProjectFile(ProjectDocument &doc, QIODevice *device);
    // Which step of saveProjectFile failed: the new file could not be made, or writing it did.
    enum SaveFailure { Save_Ok, Save_CannotCreate, Save_WriteFailed };
    // Saves to path through a new file that takes the old one's place only when the whole
    // project was written; false with the reason in error otherwise.
    static bool saveProjectFile(ProjectDocument &doc, const QString &path, int formatVersion,
                                const QString &deviceName, QString *error, SaveFailure *failure = nullptr);
    // The same for bytes already made: a new file replaces path only when all were written.
    static bool saveBytesToFile(const QByteArray &bytes, const QString &path, QString *error,
                                SaveFailure *failure = nullptr);
    // Opens and reads path as a project; false with the reason in the load messages.
    static bool readProjectFile(ProjectDocument &doc, const QString &path);

    static void writeShapes(ProjectDocument &doc, QIODevice *device,
                            const QVector<Shape *> &shapeList);

    static void writeOptimizePrefs(const ProjectDocument &doc, QXmlStreamWriter &writer);
    static void writeFeederPrefs(const ProjectDocument &doc, QXmlStreamWriter &writer);
    static void writeNotes(const ProjectDocument &doc, QXmlStreamWriter &writer);
    static void readOptimizePrefs(ProjectDocument &doc, QXmlStreamReader &reader);
    static void readFeederPrefs(ProjectDocument &doc, QXmlStreamReader &reader);

    // Both versions of exactly three dot-separated parts, compared as integers from the left.
    static bool isVersionAtLeast(const QString &version, const QString &threshold);

    // The clipboard's type for shapes files.
    static QString shapesMimeType();
};
