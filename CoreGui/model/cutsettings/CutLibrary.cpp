#include "CutLibrary.h"

#include "CutSettingRanges.h"
#include "LayerLists.h"
#include "SaveFileWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CutLibrary", text);
}

CutLibraryEntry *findInLoaded(const QString &path)
{
    return LoadedCutLibrary().findEntry(path);
}

// One entry read from a file, added only once the whole file is accepted.
struct PendingEntry
{
    QString material;
    float thickness = 0.0f;
    QString description;
    QString noThickTitle;
    bool locked = false;
    CutSetting setting;
};

// How the library names an entry to the user: material, thickness and description.
QString entryTitle(const PendingEntry &e)
{
    QStringList parts{e.material};
    if (e.thickness > 0.0f)
        parts << QStringLiteral("%1 mm").arg(double(e.thickness));
    if (!e.description.isEmpty())
        parts << e.description;
    return parts.join(QLatin1Char(' '));
}

} // namespace

CutLibrary &LoadedCutLibrary()
{
    static CutLibrary loaded;
    FindCutLibraryEntry = &findInLoaded;
    return loaded;
}

CutLibrary::CutLibrary(const CutLibrary &other)
{
    *this = other;
}

CutLibrary &CutLibrary::operator=(const CutLibrary &other)
{
    if (&other == this)
        return *this;
    clear();
    for (const CutLibraryEntry *entry : other.entriesById)
        addEntryCopy(*entry);
    modified = other.modified;
    filePath = other.filePath;
    displayName = other.displayName;
    loadMessage = other.loadMessage;
    partiallyLoaded = other.partiallyLoaded;
    heldMessage = other.heldMessage;
    return *this;
}

CutLibrary::~CutLibrary()
{
    qDeleteAll(entriesById);
}

CutLibraryEntry *CutLibrary::addEntry(const QString &material, float thickness, const QString &description,
                                      const QString &noThickTitle, const CutSetting &setting, bool locked)
{
    retainMaterial(material);
    auto *entry = new CutLibraryEntry;
    entry->material = material;
    // Keyed by the value the file gives back, so a reopened library has the same paths.
    entry->thickness = CutLibraryEntry::normalisedThickness(thickness);
    entry->description = description;
    entry->noThickTitle = noThickTitle;
    entry->locked = locked;
    entry->id = nextId++;
    // A fresh setting keeps its own palette record and empty name; values, passes and the link
    // come from the given one.
    entry->setting.copy(setting, -1);
    entry->setting.doOutput = true;
    entry->setting.LinkPath = entry->path();
    entry->setting.linkChanged = true;
    entriesById.insert(entry->id, entry);
    entriesByPath.insert(entry->path(), entry);
    modified = true;
    return entry;
}

CutLibraryEntry *CutLibrary::addEntryCopy(const CutLibraryEntry &entry)
{
    return addEntry(entry.material, entry.thickness, entry.description, entry.noThickTitle, entry.setting,
                    entry.locked);
}

bool CutLibrary::removeEntry(int id)
{
    CutLibraryEntry *entry = entryById(id);
    if (!entry || entry->locked)
        return false;
    releaseMaterial(entry->material);
    entriesById.remove(id);
    entriesByPath.remove(entry->path());
    delete entry;
    modified = true;
    return true;
}

QString CutLibrary::renameEntry(CutLibraryEntry *entry, const QString &material, float thickness,
                                const QString &noThickTitle, const QString &description)
{
    const QString oldPath = entry->path();
    const bool indexed = entriesByPath.value(oldPath) == entry;
    if (material != entry->material) {
        releaseMaterial(entry->material);
        retainMaterial(material);
    }
    entry->material = material;
    entry->thickness = CutLibraryEntry::normalisedThickness(thickness);
    entry->noThickTitle = noThickTitle;
    entry->description = description;
    const QString newPath = entry->path();
    modified = true;
    if (newPath == oldPath)
        return QString();

    if (indexed) {
        entriesByPath.remove(oldPath);
        // An older entry of the same path is the one that path now names.
        for (auto it = entriesById.constEnd(); it != entriesById.constBegin();) {
            --it;
            if (it.value() != entry && it.value()->path() == oldPath) {
                entriesByPath.insert(oldPath, it.value());
                break;
            }
        }
    }
    entriesByPath.insert(newPath, entry);
    entry->setting.LinkPath = newPath;
    entry->setting.linkChanged = true;
    // Layers linked to the former path followed this entry only when the path led to it.
    return indexed && !entriesByPath.contains(oldPath) ? oldPath : QString();
}

void CutLibrary::retainMaterial(const QString &material)
{
    ++materialCounts[material];
}

void CutLibrary::releaseMaterial(const QString &material)
{
    auto it = materialCounts.find(material);
    if (it == materialCounts.end())
        return;
    if (--it.value() <= 0)
        materialCounts.erase(it);
}

void CutLibrary::clear()
{
    qDeleteAll(entriesById);
    entriesById.clear();
    materialCounts.clear();
    entriesByPath.clear();
    nextId = 1;
    modified = false;
}

void CutLibrary::rebuildPathIndex()
{
    entriesByPath.clear();
    for (CutLibraryEntry *entry : qAsConst(entriesById))
        entriesByPath.insert(entry->path(), entry);
}

bool CutLibrary::load(const QString &path)
{
    filePath = path;
    displayName = QFileInfo(path).completeBaseName();
    loadMessage.clear();
    partiallyLoaded = false;
    // A pipe or a device would block the reader for good.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        loadMessage = tr("%1 is not a file and was not read.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loadMessage = tr("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileBytes) {
        loadMessage = tr("%1 is larger than %2 MB and was not read.").arg(path).arg(MaxFileBytes / (1024 * 1024));
        return false;
    }
    const QByteArray data = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        loadMessage = tr("%1: %2").arg(path, file.errorString());
        return false;
    }
    return loadData(data, path);
}

bool CutLibrary::loadData(const QByteArray &data, const QString &sourcePath)
{
    filePath = sourcePath;
    displayName = QFileInfo(sourcePath).completeBaseName();
    loadMessage.clear();
    heldMessage.clear();
    partiallyLoaded = false;
    if (data.size() > MaxFileBytes) {
        loadMessage = tr("%1 is larger than %2 MB and was not read.")
                          .arg(sourcePath)
                          .arg(MaxFileBytes / (1024 * 1024));
        return false;
    }

    QXmlStreamReader reader(data);
    if (!reader.readNextStartElement()) {
        // No element at all is an empty library; a broken prologue is not a library.
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            loadMessage = tr("%1, line %2: %3").arg(sourcePath).arg(reader.lineNumber()).arg(reader.errorString());
            return false;
        }
        modified = false;
        rebuildPathIndex();
        return true;
    }
    if (reader.name() != QLatin1String("ZentrelLibrary")) {
        loadMessage = tr("%1 is not a material library.").arg(sourcePath);
        return false;
    }
    const QXmlStreamAttributes rootAttributes = reader.attributes();
    if (rootAttributes.hasAttribute(QLatin1String("DisplayName")))
        displayName = rootAttributes.value(QLatin1String("DisplayName")).toString();

    std::vector<PendingEntry> pending;
    QList<QPair<QString, QStringList>> held;
    const int room = MaxEntries - entriesById.size();
    bool tooMany = false;
    while (!tooMany && reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Material")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString material = reader.attributes().value(QLatin1String("name")).toString();
        while (!tooMany && reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("Entry")) {
                reader.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = reader.attributes();
            PendingEntry head;
            head.material = material;
            head.thickness = a.value(QLatin1String("Thickness")).toFloat();
            head.locked = a.value(QLatin1String("Locked")).toInt() == 1;
            head.description = a.value(QLatin1String("Desc")).toString();
            if (a.hasAttribute(QLatin1String("NoThickTitle")))
                head.noThickTitle = a.value(QLatin1String("NoThickTitle")).toString();
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("CutSetting")) {
                    reader.skipCurrentElement();
                    continue;
                }
                if (int(pending.size()) >= room) {
                    tooMany = true;
                    break;
                }
                PendingEntry entry = head;
                CutSetting::readXml(reader, &entry.setting);
                if (!entry.setting.heldOnRead.isEmpty())
                    held.append({entryTitle(entry), entry.setting.heldOnRead});
                entry.setting.doOutput = true;
                pending.push_back(std::move(entry));
            }
        }
    }
    if (tooMany) {
        loadMessage = tr("%1 holds more than %2 entries and was not read.").arg(sourcePath).arg(MaxEntries);
        return false;
    }
    if (reader.hasError()) {
        loadMessage = tr("%1, line %2: %3").arg(sourcePath).arg(reader.lineNumber()).arg(reader.errorString());
        qDebug().noquote() << "Material library" << sourcePath << reader.errorString() << "on line"
                           << reader.lineNumber();
        partiallyLoaded = true;
    }
    heldMessage = CutSettingRanges::describeHeld(held);
    for (const PendingEntry &entry : pending)
        addEntry(entry.material, entry.thickness, entry.description, entry.noThickTitle, entry.setting, entry.locked);
    modified = false;
    rebuildPathIndex();
    return true;
}

void CutLibrary::writeEntry(QXmlStreamWriter &w, const CutLibraryEntry &entry) const
{
    w.writeStartElement(QStringLiteral("Entry"));
    w.writeAttribute(QStringLiteral("Thickness"), CutLibraryEntry::thicknessText(entry.thickness));
    if (entry.locked)
        w.writeAttribute(QStringLiteral("Locked"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("Desc"), entry.description);
    if (entry.thickness == -1.0f && !entry.noThickTitle.isEmpty())
        w.writeAttribute(QStringLiteral("NoThickTitle"), entry.noThickTitle);
    w.writeStartElement(QStringLiteral("CutSetting"));
    entry.setting.writeXml(w);
    w.writeEndElement();
    w.writeEndElement();
}

QByteArray CutLibrary::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ZentrelLibrary"));
    if (!displayName.isEmpty())
        w.writeAttribute(QStringLiteral("DisplayName"), displayName);
    QMap<QString, QVector<const CutLibraryEntry *>> byMaterial;
    for (const CutLibraryEntry *entry : entriesById)
        byMaterial[entry->material].append(entry);
    for (auto m = byMaterial.constBegin(); m != byMaterial.constEnd(); ++m) {
        w.writeStartElement(QStringLiteral("Material"));
        w.writeAttribute(QStringLiteral("name"), m.key());
        for (const CutLibraryEntry *entry : m.value())
            writeEntry(w, *entry);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool CutLibrary::save(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (displayName.isEmpty())
        displayName = info.completeBaseName();
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
    if (SaveFileWriter::write(path, toXml(), nullptr, &result))
        return true;
    if (result == SaveFileWriter::Write_NotOpened)
        qWarning("Couldn't open library file for writing");
    return false;
}

void CutLibrary::saveIfNamed()
{
    if (filePath.isEmpty() || partiallyLoaded)
        return;
    if (save(filePath))
        modified = false;
}
