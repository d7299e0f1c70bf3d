#include "ProjectFile.h"

#include "BitmapElement.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingRanges.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "SaveFileWriter.h"
#include "ShapeElementReader.h"
#include "ShapeElementWriter.h"
#include "ShapeFileNumbers.h"
#include "ShapeIterator.h"
#include "VariableTextSettings.h"
#include "Version.h"
#include "XmlValue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <memory>
#include <vector>

namespace {

const QString projectRoot = QStringLiteral("ZentrelProject");
const QString shapesRoot = QStringLiteral("ZentrelShapes");

QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectFile", text);
}

QString boolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

bool prefMirrorX()
{
    return GlobalPrefs && GlobalPrefs->mirrorX;
}

bool prefMirrorY()
{
    return GlobalPrefs && GlobalPrefs->mirrorY;
}

bool isShapesRoot(QStringView name)
{
    return name == QLatin1String("ZentrelShapes") || name == QLatin1String("QuarmontShapes")
           || name == QLatin1String("ZentrelProject") || name == QLatin1String("QuarmontProject");
}

void skipRest(QXmlStreamReader &r)
{
    while (r.readNextStartElement())
        r.skipCurrentElement();
}

// Moves to the first start element; false when there is none.
bool firstElement(QXmlStreamReader &r)
{
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

bool startsAnElement(const QByteArray &data)
{
    for (int i = 0; i + 1 < data.size(); ++i) {
        const char c = data.at(i + 1);
        if (data.at(i) == '<' && (std::isalpha(static_cast<unsigned char>(c)) || c == '_'))
            return true;
    }
    return false;
}

QString damagedFileMessage(const QXmlStreamReader &r)
{
    return tr("The file is damaged or incomplete and was not opened: %1 (line %2).")
            .arg(r.errorString())
            .arg(r.lineNumber());
}

// The text of a file, read straight from its device. The reader is fed in small blocks so
// that a large file is never copied and decoded whole: those copies cost more than the
// parsing once the file outgrows the processor's cache. A device that cannot seek is read
// into memory once, since a file may have to be read twice.
class XmlInput
{
public:
    explicit XmlInput(QIODevice *device)
    {
        if (device && !device->isSequential()) {
            m_device = device;
        } else {
            if (device)
                m_data = device->readAll();
            m_buffer.setBuffer(&m_data);
            m_buffer.open(QIODevice::ReadOnly);
            m_device = &m_buffer;
        }
        m_start = m_device->pos();
    }
    XmlInput(const XmlInput &) = delete;
    XmlInput &operator=(const XmlInput &) = delete;

    // The device at the start of the text, for a new reader.
    QIODevice *rewind()
    {
        m_device->seek(m_start);
        return m_device;
    }

    // The whole text; only needed to tell an empty file from a damaged one.
    QByteArray all()
    {
        return rewind()->readAll();
    }

private:
    QIODevice *m_device = nullptr;
    QByteArray m_data;
    QBuffer m_buffer;
    qint64 m_start = 0;
};

// Reads up to the root element and tells whether it is a wanted one; accept tells a wanted
// root. The reader is left on the root.
template<typename Accept>
ProjectFile::ReadStatus checkRoot(QXmlStreamReader &r, XmlInput &input, QStringList &messages,
                                  Accept accept)
{
    if (!firstElement(r)) {
        // A declaration and nothing else ends early too; that is an empty file, not a damaged one.
        if (r.hasError() && (r.error() != QXmlStreamReader::PrematureEndOfDocumentError
                             || startsAnElement(input.all()))) {
            messages.append(tr("The file is not a Zentrel project: it holds no readable XML "
                               "(%1, line %2).")
                                    .arg(r.errorString())
                                    .arg(r.lineNumber()));
            return ProjectFile::Read_NotXml;
        }
        messages.append(tr("The file is empty: it holds no project."));
        return ProjectFile::Read_Empty;
    }
    if (!accept(r.name())) {
        messages.append(tr("The file is not a Zentrel project (its content is \"%1\").")
                                .arg(r.name().toString()));
        return ProjectFile::Read_WrongRoot;
    }
    return ProjectFile::Read_Ok;
}

// Checks the whole text before anything is read from it, so that a damaged file changes
// nothing it is read into.
template<typename Accept>
ProjectFile::ReadStatus checkFile(XmlInput &input, QStringList &messages, Accept accept)
{
    QXmlStreamReader r(input.rewind());
    const ProjectFile::ReadStatus root = checkRoot(r, input, messages, accept);
    if (root != ProjectFile::Read_Ok)
        return root;
    // Whatever follows the end of the root is not read, so it does not count either.
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (r.hasError()) {
        messages.append(damagedFileMessage(r));
        return ProjectFile::Read_NotXml;
    }
    return ProjectFile::Read_Ok;
}

// What reading a project changes outside an empty document: the program-wide layers, the
// variable text and the document's own values. A file found damaged halfway puts them back,
// so that it can be read in one pass instead of being checked first.
class ProjectReadRollback
{
public:
    explicit ProjectReadRollback(ProjectDocument &doc)
        : m_doc(doc), m_variableText(GlobalVariableText), m_formatVersion(doc.formatVersion),
          m_axisDirectionsKnown(doc.axisDirectionsKnown), m_mirrorX(doc.mirrorX),
          m_mirrorY(doc.mirrorY), m_materialHeight(doc.materialHeight), m_options(doc.options),
          m_feeder(doc.feeder), m_notes(doc.notes), m_appVersion(doc.appVersion),
          m_deviceName(doc.deviceName), m_showNotesOnLoad(doc.showNotesOnLoad),
          m_modified(doc.modified)
    {
        save(vectorLayers, m_vector);
        save(imageLayers, m_image);
    }
    ProjectReadRollback(const ProjectReadRollback &) = delete;
    ProjectReadRollback &operator=(const ProjectReadRollback &) = delete;

    void restore()
    {
        // The document was empty: everything the read put in it goes.
        while (Shape *s = m_doc.lastShape()) {
            m_doc.removeShape(s, true);
            delete s;
        }
        m_doc.linkMap.clear();
        m_doc.shapeIds.clear();
        m_doc.shapesById.clear();
        m_doc.pendingRefs.clear();
        m_doc.arrayIds.clear();
        m_doc.arrayMembers.clear();
        m_doc.primsById.clear();
        m_doc.vertsById.clear();
        m_doc.formatVersion = m_formatVersion;
        m_doc.axisDirectionsKnown = m_axisDirectionsKnown;
        m_doc.mirrorX = m_mirrorX;
        m_doc.mirrorY = m_mirrorY;
        m_doc.materialHeight = m_materialHeight;
        m_doc.options = m_options;
        m_doc.feeder = m_feeder;
        m_doc.notes = m_notes;
        m_doc.appVersion = m_appVersion;
        m_doc.deviceName = m_deviceName;
        m_doc.showNotesOnLoad = m_showNotesOnLoad;
        m_doc.modified = m_modified;
        GlobalVariableText = m_variableText;
        // After the shapes, whose removal marks their layers modified.
        put(vectorLayers, m_vector);
        put(imageLayers, m_image);
    }

private:
    // A copy does not carry the stale-output flag, so it is kept beside it.
    struct SavedSetting
    {
        std::unique_ptr<CutSetting> values;
        bool modified = false;
    };

    static void save(const QVector<CutSetting *> &list, std::vector<SavedSetting> &out)
    {
        out.reserve(size_t(list.size()));
        for (const CutSetting *s : list) {
            SavedSetting saved;
            if (s) {
                saved.values = std::make_unique<CutSetting>(*s);
                saved.modified = s->modified;
            }
            out.push_back(std::move(saved));
        }
    }
    static void put(const QVector<CutSetting *> &list, const std::vector<SavedSetting> &saved)
    {
        for (int i = 0; i < list.size() && size_t(i) < saved.size(); ++i) {
            const SavedSetting &from = saved[size_t(i)];
            if (!list.at(i) || !from.values)
                continue;
            *list.at(i) = *from.values;
            list.at(i)->modified = from.modified;
        }
    }

    ProjectDocument &m_doc;
    std::vector<SavedSetting> m_vector;
    std::vector<SavedSetting> m_image;
    VariableTextSettings m_variableText;
    int m_formatVersion;
    bool m_axisDirectionsKnown;
    bool m_mirrorX;
    bool m_mirrorY;
    float m_materialHeight;
    OptimizeSettings m_options;
    FeederSettings m_feeder;
    QString m_notes;
    QString m_appVersion;
    QString m_deviceName;
    int m_showNotesOnLoad;
    bool m_modified;
};

void readMirrorAttributes(ProjectDocument &doc, const QXmlStreamAttributes &a)
{
    const QStringRef mx = a.value(QLatin1String("MirrorX"));
    if (!mx.isEmpty()) {
        doc.axisDirectionsKnown = true;
        doc.mirrorX = mx.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    const QStringRef my = a.value(QLatin1String("MirrorY"));
    if (!my.isEmpty()) {
        doc.axisDirectionsKnown = true;
        doc.mirrorY = my.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
}

void readFormatVersion(ProjectDocument &doc, const QXmlStreamAttributes &a)
{
    const QStringRef v = a.value(QLatin1String("FormatVersion"));
    if (!v.isEmpty())
        doc.formatVersion = ShapeFileNumbers::toInt(v);
}

// Images are shared while a file is read, whatever the preference says.
class ShareImagesDuringLoad
{
public:
    explicit ShareImagesDuringLoad(ProjectDocument &doc) : m_doc(doc)
    {
        if (!GlobalPrefs)
            return;
        m_was = GlobalPrefs->shareImages;
        m_doc.imagesPrivateDuringLoad = !m_was;
        GlobalPrefs->shareImages = true;
    }
    ~ShareImagesDuringLoad()
    {
        m_doc.imagesPrivateDuringLoad = false;
        if (GlobalPrefs)
            GlobalPrefs->shareImages = m_was;
        BitmapElement::finishLoad(m_doc, m_was);
    }
    ShareImagesDuringLoad(const ShareImagesDuringLoad &) = delete;
    ShareImagesDuringLoad &operator=(const ShareImagesDuringLoad &) = delete;

private:
    ProjectDocument &m_doc;
    bool m_was = true;
};

// Projects saved before tabs were a layer setting cut their tabs whenever a shape had some.
void enableTabsOfOlderProject(ProjectDocument &doc)
{
    for (ShapeIterator it(doc.firstShape()); it.current(); it.next(true)) {
        Shape *s = it.current();
        CutSetting *setting = s->cutSetting;
        if (!setting || setting->anyTabsEnabled())
            continue;
        if (s->testUser(Shape::manualTabs) && s->tabs[0].isEmpty())
            continue;
        setting->setTabsEnabled(true);
    }
}

void writeLayerList(QXmlStreamWriter &w, const QVector<CutSetting *> &list, bool allLayers,
                    const QString &element)
{
    for (const CutSetting *s : list) {
        const int index = (s && s->layer) ? s->layer->index : -1;
        if (index < 0 || index > 31 || (!allLayers && s->refCount <= 0))
            continue;
        w.writeStartElement(element);
        s->writeXml(w);
        w.writeEndElement();
    }
}

} // namespace

void ProjectFile::loadProject(ProjectDocument &doc, QIODevice *device, QString &fileVersion,
                              QString &fileDevice)
{
    doc.loadMessages.clear();
    QXmlStreamReader r(device);
    if (!firstElement(r))
        return;
    if (r.name() != projectRoot) {
        fileVersion.clear();
        fileDevice.clear();
        return;
    }
    const QXmlStreamAttributes a = r.attributes();
    const QString version = a.value(QLatin1String("AppVersion")).toString();
    fileVersion = version.isEmpty() ? QStringLiteral("0.8.06") : version;
    fileDevice = a.value(QLatin1String("DeviceName")).toString();
}

bool ProjectFile::readProject(ProjectDocument &doc, QIODevice *device, ReadStatus *status)
{
    doc.loadMessages.clear();
    XmlInput input(device);
    const auto isProjectRoot = [](QStringView n) { return n == projectRoot; };
    if (!doc.isEmpty()) {
        // Shapes already there cannot be told from read ones: check the whole file first.
        const ReadStatus checked = checkFile(input, doc.loadMessages, isProjectRoot);
        if (status)
            *status = checked;
        if (checked != Read_Ok)
            return false;
        QXmlStreamReader r(input.rewind());
        r.setNamespaceProcessing(false);
        firstElement(r);
        return ReadProject(doc, r);
    }
    QXmlStreamReader r(input.rewind());
    r.setNamespaceProcessing(false);
    const ReadStatus root = checkRoot(r, input, doc.loadMessages, isProjectRoot);
    if (status)
        *status = root;
    if (root != Read_Ok)
        return false;
    ProjectReadRollback rollback(doc);
    ReadProject(doc, r);
    if (!r.hasError())
        return true;
    rollback.restore();
    doc.loadMessages = QStringList{damagedFileMessage(r)};
    if (status)
        *status = Read_NotXml;
    return false;
}

bool ProjectFile::ReadProject(ProjectDocument &doc, QXmlStreamReader &r)
{
    doc.loadSequence = 0;
    QElapsedTimer timer;
    timer.start();

    const QXmlStreamAttributes a = r.attributes();
    const QString version = a.value(QLatin1String("AppVersion")).toString();
    doc.appVersion = version.isEmpty() ? QStringLiteral("0.8.06") : version;
    doc.deviceName = a.value(QLatin1String("DeviceName")).toString();
    readFormatVersion(doc, a);
    const QStringRef height = a.value(QLatin1String("MaterialHeight"));
    doc.materialHeight = height.isEmpty() ? 0.0f : ShapeFileNumbers::toReal(height);
    readMirrorAttributes(doc, a);

    // Only this file's holds are told.
    QList<CutSetting *> layers;
    for (const QVector<CutSetting *> *list : {&vectorLayers, &imageLayers})
        for (CutSetting *s : *list)
            if (s && !layers.contains(s)) {
                s->heldOnRead.clear();
                layers << s;
            }
    ShapeElementReader shapes(doc);
    shapes.startLoad();
    {
        ShareImagesDuringLoad sharing(doc);
        while (r.readNextStartElement()) {
            const QStringView n = r.name();
            if (n == QLatin1String("VariableText")) {
                if (!GlobalVariableText.readXml(r)) {
                    doc.loadMessages.append(
                            tr("Could not load CSV file %1").arg(GlobalVariableText.fileName));
                }
            } else if (n == QLatin1String("UIPrefs")) {
                readOptimizePrefs(doc, r);
            } else if (n == QLatin1String("AutoFeedPrefs")) {
                readFeederPrefs(doc, r);
            } else if (n == QLatin1String("CutSetting") || n == QLatin1String("CutSetting_Img")) {
                CutSetting::readXml(r, nullptr);
            } else if (n == QLatin1String("Shape")) {
                if (Shape *shape = shapes.readShape(r, nullptr))
                    doc.addShape(shape, true);
            } else if (n == QLatin1String("Notes")) {
                const QXmlStreamAttributes na = r.attributes();
                doc.showNotesOnLoad = ShapeFileNumbers::toInt(na.value(QLatin1String("ShowOnLoad")));
                doc.notes = na.value(QLatin1String("Notes")).toString();
                r.skipCurrentElement();
            } else {
                r.skipCurrentElement();
            }
            shapes.noteXmlError(r);
        }
        shapes.finishLoad();
    }
    const QString held = CutSettingRanges::describeHeld(layers);
    if (!held.isEmpty())
        doc.loadMessages.append(held);

    if (!isVersionAtLeast(doc.appVersion, QStringLiteral("0.9.17")))
        enableTabsOfOlderProject(doc);
    if (DebugLogging())
        qDebug() << "ReadProject:" << timer.elapsed() << "ms";
    return true;
}

bool ProjectFile::ReadShapes(ProjectDocument &doc, QIODevice *device, bool takeReferences)
{
    QElapsedTimer timer;
    timer.start();
    XmlInput input(device);
    QStringList problems;
    if (checkFile(input, problems, isShapesRoot) != Read_Ok) {
        doc.loadMessages += problems;
        return false;
    }
    QXmlStreamReader r(input.rewind());
    firstElement(r);
    const QXmlStreamAttributes a = r.attributes();
    readFormatVersion(doc, a);
    readMirrorAttributes(doc, a);

    ShapeElementReader shapes(doc);
    shapes.startLoad();
    {
        ShareImagesDuringLoad sharing(doc);
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("Shape")) {
                if (Shape *shape = shapes.readShape(r, nullptr))
                    doc.addShape(shape, takeReferences);
            } else {
                r.skipCurrentElement();
            }
            shapes.noteXmlError(r);
        }
        shapes.finishLoad();
    }
    if (DebugLogging())
        qDebug() << "ReadShapes:" << timer.elapsed() << "ms";
    return true;
}

bool ProjectFile::saveProject(ProjectDocument &doc, QIODevice *device, int formatVersion,
                              const QString &deviceName)
{
    ShapeElementWriter(doc, formatVersion).prepareIds();
    doc.formatVersion = formatVersion;
    doc.deviceName = deviceName;
    return writeProjectFile(doc, device);
}

bool ProjectFile::writeProjectFile(ProjectDocument &doc, QIODevice *device)
{
    if (!device || !device->isWritable())
        return false;
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    if (w.hasError())
        return false;

    w.writeStartElement(projectRoot);
    w.writeAttribute(QStringLiteral("AppVersion"), QLatin1String(AppVersion));
    w.writeAttribute(QStringLiteral("DeviceName"), doc.deviceName);
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(doc.formatVersion));
    w.writeAttribute(QStringLiteral("MaterialHeight"), ShapeFileNumbers::g8(doc.materialHeight));
    w.writeAttribute(QStringLiteral("MirrorX"), boolText(prefMirrorX()));
    w.writeAttribute(QStringLiteral("MirrorY"), boolText(prefMirrorY()));
    if (!doc.thumbnail.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("Thumbnail"));
        w.writeAttribute(QStringLiteral("Source"), QString::fromLatin1(doc.thumbnail.toBase64()));
    }
    w.writeStartElement(QStringLiteral("VariableText"));
    GlobalVariableText.writeXml(w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("UIPrefs"));
    writeOptimizePrefs(doc, w);
    w.writeEndElement();
    if (!doc.feeder.isDefault()) {
        w.writeStartElement(QStringLiteral("AutoFeedPrefs"));
        writeFeederPrefs(doc, w);
        w.writeEndElement();
    }
    if (w.hasError())
        return false;

    // A design of nothing but shapes that are not written reads back empty; it keeps every
    // layer now so the next save of what is read gives the same file.
    const bool allLayers = !ShapeElementWriter::writesAnyOf(doc.firstShape());
    writeLayerList(w, vectorLayers, allLayers, QStringLiteral("CutSetting"));
    if (w.hasError())
        return false;
    writeLayerList(w, imageLayers, allLayers, QStringLiteral("CutSetting_Img"));
    if (w.hasError())
        return false;

    ShapeElementWriter shapes(doc, doc.formatVersion);
    shapes.writeShapeList(doc.firstShape(), w);
    if (w.hasError())
        return false;

    shapes.clearShapeIdTables();
    writeNotes(doc, w);
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

namespace {

// The file at path was replaced only if the whole text was written.
bool reportSave(SaveFileWriter::Result result, const QString &path, const QString &reason, QString *error,
                ProjectFile::SaveFailure *failure)
{
    if (failure)
        *failure = result == SaveFileWriter::Write_Ok          ? ProjectFile::Save_Ok
                   : result == SaveFileWriter::Write_NotOpened ? ProjectFile::Save_CannotCreate
                                                               : ProjectFile::Save_WriteFailed;
    if (result != SaveFileWriter::Write_Ok && error)
        *error = tr("Could not write %1: %2").arg(path, reason);
    return result == SaveFileWriter::Write_Ok;
}

} // namespace

bool ProjectFile::saveProjectFile(ProjectDocument &doc, const QString &path, int formatVersion,
                                  const QString &deviceName, QString *error, SaveFailure *failure)
{
    QString reason;
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
    SaveFileWriter::write(
        path, [&](QSaveFile &file) { return saveProject(doc, &file, formatVersion, deviceName); }, &reason, &result);
    return reportSave(result, path, reason, error, failure);
}

bool ProjectFile::saveBytesToFile(const QByteArray &bytes, const QString &path, QString *error,
                                  SaveFailure *failure)
{
    QString reason;
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
    SaveFileWriter::write(path, bytes, &reason, &result);
    return reportSave(result, path, reason, error, failure);
}

bool ProjectFile::readProjectFile(ProjectDocument &doc, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc.loadMessages.clear();
        doc.loadMessages.append(tr("Could not open %1: %2").arg(path, file.errorString()));
        return false;
    }
    return readProject(doc, &file);
}

void ProjectFile::writeShapes(ProjectDocument &doc, QIODevice *device,
                              const QVector<Shape *> &shapeList)
{
    ShapeElementWriter shapes(doc, doc.formatVersion);
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(shapesRoot);
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(doc.formatVersion));
    w.writeAttribute(QStringLiteral("MirrorX"), boolText(prefMirrorX()));
    w.writeAttribute(QStringLiteral("MirrorY"), boolText(prefMirrorY()));
    shapes.prepareIds();
    for (Shape *s : shapeList) {
        if (s)
            shapes.writeShape(s, w, QStringLiteral("Shape"));
    }
    shapes.clearShapeIdTables();
    w.writeEndElement();
    w.writeEndDocument();
}

void ProjectFile::writeOptimizePrefs(const ProjectDocument &doc, QXmlStreamWriter &w)
{
    const OptimizeSettings &o = doc.options;
    if (GlobalPrefs && GlobalPrefs->saveSelectionPrefsToProject) {
        writeXmlBool(w, QStringLiteral("Optimize_CutSelected"), o.cutSelectedValue);
        writeXmlBool(w, QStringLiteral("Optimize_UseSelectedOrigin"), o.useSelectedOriginValue);
    }
    if (GlobalPrefs && GlobalPrefs->saveJobOriginPrefsToProject) {
        writeXmlInt(w, QStringLiteral("CutOrigin"), o.cutOrigin());
        writeXmlInt(w, QStringLiteral("AlignH"), o.alignH());
        writeXmlInt(w, QStringLiteral("AlignV"), o.alignV());
    }
    writeXmlInt(w, QStringLiteral("Optimize_ByLayer"), o.byLayer);
    writeXmlInt(w, QStringLiteral("Optimize_ByGroup"), o.byGroup);
    writeXmlInt(w, QStringLiteral("Optimize_ByPriority"), o.byPriority);
    writeXmlInt(w, QStringLiteral("Optimize_WhichDirection"), o.whichDirection);
    writeXmlBool(w, QStringLiteral("Optimize_InnerToOuter"), o.innerToOuter);
    writeXmlBool(w, QStringLiteral("Optimize_ByDirection"), o.byDirection);
    writeXmlBool(w, QStringLiteral("Optimize_ReduceTravel"), o.reduceTravel);
    writeXmlBool(w, QStringLiteral("Optimize_HideBacklash"), o.hideBacklash);
    writeXmlBool(w, QStringLiteral("Optimize_ReduceDirChanges"), o.reduceDirChanges);
    writeXmlBool(w, QStringLiteral("Optimize_ChooseCorners"), o.chooseCorners);
    writeXmlBool(w, QStringLiteral("Optimize_AllowReverse"), o.allowReverse);
    writeXmlBool(w, QStringLiteral("Optimize_RemoveOverlaps"), o.removeOverlaps);
    writeXmlBool(w, QStringLiteral("Optimize_OptimalEntryPoint"), o.optimalEntryPoint);
    writeXmlValue(w, QStringLiteral("Optimize_OverlapDist"), ShapeFileNumbers::g6(o.overlapDist));
}

void ProjectFile::writeFeederPrefs(const ProjectDocument &doc, QXmlStreamWriter &w)
{
    const FeederSettings &f = doc.feeder;
    writeXmlBool(w, QStringLiteral("Feeder_Enable"), f.enable);
    writeXmlBool(w, QStringLiteral("Feeder_FeedFirst"), f.feedFirst);
    writeXmlBool(w, QStringLiteral("Feeder_FeedPause"), f.feedPause);
    writeXmlBool(w, QStringLiteral("Feeder_FeedDelay"), f.feedDelay);
    static const char *const types[] = {"JOB_HEIGHT", "Y_LENGTH", "MANUAL"};
    if (f.distanceType < 0 || f.distanceType > 2)
        return;
    writeXmlValue(w, QStringLiteral("Feeder_DistanceType"), QLatin1String(types[f.distanceType]));
    writeXmlValue(w, QStringLiteral("Feeder_ManualDistance"), ShapeFileNumbers::g6(f.manualDistance));
    writeXmlValue(w, QStringLiteral("Feeder_DistanceAdjust"), ShapeFileNumbers::g6(f.distanceAdjust));
    writeXmlInt(w, QStringLiteral("Feeder_RepeatCount"), f.repeatCount);
}

void ProjectFile::writeNotes(const ProjectDocument &doc, QXmlStreamWriter &w)
{
    w.writeEmptyElement(QStringLiteral("Notes"));
    w.writeAttribute(QStringLiteral("ShowOnLoad"), QString::number(doc.showNotesOnLoad));
    w.writeAttribute(QStringLiteral("Notes"), doc.notes);
}

void ProjectFile::readOptimizePrefs(ProjectDocument &doc, QXmlStreamReader &r)
{
    OptimizeSettings &o = doc.options;
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        // The job origin values start from 0, so one that does not parse stores 0.
        auto origin = [&r] {
            int value = 0;
            readXmlInt(r, value);
            return value;
        };
        if (n == QLatin1String("Optimize_CutSelected"))
            readXmlBool(r, o.cutSelectedValue);
        else if (n == QLatin1String("Optimize_UseSelectedOrigin"))
            readXmlBool(r, o.useSelectedOriginValue);
        else if (n == QLatin1String("CutOrigin"))
            o.setCutOrigin(origin());
        else if (n == QLatin1String("AlignH"))
            o.setAlignH(origin());
        else if (n == QLatin1String("AlignV"))
            o.setAlignV(origin());
        else if (n == QLatin1String("Optimize_ByLayer"))
            readXmlInt(r, o.byLayer);
        else if (n == QLatin1String("Optimize_ByGroup"))
            readXmlInt(r, o.byGroup);
        else if (n == QLatin1String("Optimize_ByPriority"))
            readXmlInt(r, o.byPriority);
        else if (n == QLatin1String("Optimize_WhichDirection"))
            readXmlInt(r, o.whichDirection);
        else if (n == QLatin1String("Optimize_InnerToOuter"))
            readXmlBool(r, o.innerToOuter);
        else if (n == QLatin1String("Optimize_ByDirection"))
            readXmlBool(r, o.byDirection);
        else if (n == QLatin1String("Optimize_ReduceTravel"))
            readXmlBool(r, o.reduceTravel);
        else if (n == QLatin1String("Optimize_HideBacklash"))
            readXmlBool(r, o.hideBacklash);
        else if (n == QLatin1String("Optimize_ReduceDirChanges"))
            readXmlBool(r, o.reduceDirChanges);
        else if (n == QLatin1String("Optimize_ChooseCorners"))
            readXmlBool(r, o.chooseCorners);
        else if (n == QLatin1String("Optimize_AllowReverse"))
            readXmlBool(r, o.allowReverse);
        else if (n == QLatin1String("Optimize_RemoveOverlaps"))
            readXmlBool(r, o.removeOverlaps);
        else if (n == QLatin1String("Optimize_OptimalEntryPoint"))
            readXmlBool(r, o.optimalEntryPoint);
        else if (n == QLatin1String("Optimize_OverlapDist"))
            readXmlFloat(r, o.overlapDist);
        r.skipCurrentElement();
    }
}

void ProjectFile::readFeederPrefs(ProjectDocument &doc, QXmlStreamReader &r)
{
    FeederSettings &f = doc.feeder;
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == QLatin1String("Feeder_Enable"))
            readXmlBool(r, f.enable);
        else if (n == QLatin1String("Feeder_FeedFirst"))
            readXmlBool(r, f.feedFirst);
        else if (n == QLatin1String("Feeder_FeedPause"))
            readXmlBool(r, f.feedPause);
        else if (n == QLatin1String("Feeder_FeedDelay"))
            readXmlBool(r, f.feedDelay);
        else if (n == QLatin1String("Feeder_ManualDistance"))
            readXmlFloat(r, f.manualDistance);
        else if (n == QLatin1String("Feeder_DistanceAdjust"))
            readXmlFloat(r, f.distanceAdjust);
        else if (n == QLatin1String("Feeder_RepeatCount"))
            readXmlInt(r, f.repeatCount);
        else if (n == QLatin1String("Feeder_DistanceType")) {
            QString text;
            readXmlString(r, text);
            if (text.contains(QLatin1String("JOB_HEIGHT"))) {
                f.distanceType = FeederSettings::Distance_JobHeight;
            } else if (text.contains(QLatin1String("Y_LENGTH"))) {
                f.distanceType = FeederSettings::Distance_YLength;
            } else if (text.contains(QLatin1String("MANUAL"))) {
                f.distanceType = FeederSettings::Distance_Manual;
            } else {
                // An unknown distance type ends the feeder options; the rest is passed over so
                // that the project's later elements are still read.
                f.distanceType = FeederSettings::Distance_Manual;
                r.skipCurrentElement();
                skipRest(r);
                return;
            }
        }
        r.skipCurrentElement();
    }
}

bool ProjectFile::isVersionAtLeast(const QString &version, const QString &threshold)
{
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = threshold.split(QLatin1Char('.'));
    if (a.size() != 3 || b.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int x = a.at(i).toInt();
        const int y = b.at(i).toInt();
        if (x != y)
            return x > y;
    }
    return true;
}

QString ProjectFile::shapesMimeType()
{
    return QStringLiteral("Zentrel/shapeList");
}
