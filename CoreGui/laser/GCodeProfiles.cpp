/*
 * Turns two JSON documents of G-code flavours into fully inherited block texts and connection
 * settings. Settings are loaded and resolved by Init, which the constructor runs; block texts take
 * a separate LoadDefaults followed by ApplyFlavor, which resolves them and hands the chosen
 * flavour's set, with the user's overrides, to the GCodeBlocks target. Both kinds pass through the
 * same helpers: readFlavours feeds a loaded map, then resolveEvery and inheritItems build a
 * resolved copy from it. flavourIndex ties document keys to indexes and has to be filled before
 * either load.
 */
#include "GCodeProfiles.h"

#include "DebugLog.h"
#include "GCodeBlocks.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The built-in documents live in this static library's resources; the linker keeps them only
// when something refers to their initialiser.
static void initLaserResources()
{
    // The static makes the registration run once, however many objects are built. The function
    // stays outside the unnamed namespace because Q_INIT_RESOURCE does not work inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(laser);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

struct FlavorRow
{
    int index;
    const char *key;
    const char *title;
};

// A row's index must equal its GCodeProfiles::Flavor value, and its key must match the documents'
// spelling: a flavour under an unlisted key is never read.
const FlavorRow flavorTable[] = {
    {0, "base", "ERROR"},          {1, "grbl", "GRBL"},     {2, "grbl_m3", "GRBL M3"},
    {3, "gerbil_stm", "GRBL-STM"}, {4, "smoothie", "Smoothie"}, {5, "marlin", "Marlin"},
    {6, "linuxcnc", "LinuxCNC"},
};

// LoadProfiles copies these settings and drops others, so a setting that Init starts to read needs
// its name here too, or it stays false or 0.
const char *const configKeys[] = {
    "AllowComms", "DwellIsMilliseconds", "UseHardwareFlow", "EnableDTR", "IsTextBased",
    "S_Scale", "BaudRate", "TransferMode", "TargetBufferSize",
};

// A block text: a string, or an array whose strings are joined; anything else is empty.
QString blockText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    QString text;
    if (value.isArray()) {
        // Parts are joined without a separator: "G0" and "X1" become "G0X1", so line breaks must
        // be inside the strings.
        for (const QJsonValue &part : value.toArray()) {
            if (part.isString())
                text += part.toString();
        }
    }
    return text;
}

bool readDocument(const QString &path, const char *what, QJsonObject &root)
{
    QFile file(path);
    QByteArray data;
    // A file that cannot be opened leaves data empty, which the parser reports as an error, so
    // both failures take the same return.
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        if (DebugLogging())
            qDebug() << what << error.errorString() << error.offset;
        return false;
    }
    // Valid JSON whose root is not an object gives an empty object here: the read succeeds but
    // finds no flavours.
    root = document.object();
    return true;
}

// Calls read(index, flavour object, parent index) for every known flavour the document holds,
// in the order of the flavour keys; a parent that names no known flavour is the base.
template <class Read>
void readFlavours(const QJsonObject &root, const QMap<QString, int> &flavourIndex, Read read)
{
    for (auto it = flavourIndex.constBegin(); it != flavourIndex.constEnd(); ++it) {
        if (!root.contains(it.key()))
            continue;
        const QJsonObject flavor = root.value(it.key()).toObject();
        const int inherits =
            flavourIndex.value(flavor.value(QStringLiteral("inherits")).toString(), 0);
        read(it.value(), flavor, inherits);
    }
}

// Inheritance of one flavour's items (blocks or settings): its parent first, then whatever the
// parent has that missing(own items, key) says the flavour lacks.
template <class Entry, class Value, class Missing>
void inheritItems(QMap<int, Entry> &resolved, QMap<int, bool> &done,
                  QMap<QString, Value> Entry::*items, Missing missing, int index, int depth)
{
    if (done.value(index, false))
        return;
    // A parent that was not loaded starts as an empty entry below the base, so it passes the
    // base's items on.
    Entry entry = resolved.value(index);
    // A chain that returns to itself ends at the base flavour.
    const int parent = depth > GCodeProfiles::FlavorCount ? GCodeProfiles::Base : entry.inherits;
    // The parent must be finished before its items are read below. If flavours 1 and 2 name each
    // other, the calls alternate down to depth 8, where flavour 1 takes the finished base instead;
    // on the way back 2 fills from 1 and 1 from 2.
    inheritItems(resolved, done, items, missing, parent, depth + 1);
    const QMap<QString, Value> inherited = resolved.value(parent).*items;
    QMap<QString, Value> &own = entry.*items;
    for (auto it = inherited.constBegin(); it != inherited.constEnd(); ++it) {
        if (missing(own, it.key()))
            own.insert(it.key(), it.value());
    }
    resolved.insert(index, entry);
    done.insert(index, true);
}

// Starts the resolution over from the loaded entries and resolves every one of them, in
// ascending index order; the base counts as resolved, so every chain stops there.
template <class Entry, class Resolve>
void resolveEvery(const QMap<int, Entry> &loaded, QMap<int, Entry> &resolved,
                  QMap<int, bool> &done, Resolve resolve)
{
    resolved = loaded;
    done.clear();
    done.insert(GCodeProfiles::Base, true);
    // The keys are copied first because resolving inserts into the same map, including parents
    // that were not loaded.
    const QList<int> indexes = resolved.keys();
    for (int index : indexes)
        resolve(index);
}

} // namespace

GCodeProfiles::GCodeProfiles(GCodeBlocks *target) : target(target)
{
    // Registration has to precede Init, which reads from the resource paths. Init leaves the
    // target alone; blocks reach it through ApplyFlavor.
    initLaserResources();
    Init();
}

GCodeProfiles::~GCodeProfiles() = default;

void GCodeProfiles::Init()
{
    flavourIndex.clear();
    flavourTitles.clear();
    for (const FlavorRow &row : flavorTable) {
        flavourIndex.insert(QLatin1String(row.key), row.index);
        flavourTitles.insert(row.index, QLatin1String(row.title));
    }
    // Looks flavours up in flavourIndex, so the table rows must be in place by now.
    LoadProfiles();
    profileConfigs.clear();
    for (int index = 0; index < FlavorCount; ++index) {
        const QMap<QString, QVariant> config = resolvedProfiles.value(index).config;
        GCodeProfileConfig c;
        c.allowComms = config.value(QStringLiteral("AllowComms")).toBool();
        c.dwellIsMilliseconds = config.value(QStringLiteral("DwellIsMilliseconds")).toBool();
        c.useHardwareFlow = config.value(QStringLiteral("UseHardwareFlow")).toBool();
        c.enableDTR = config.value(QStringLiteral("EnableDTR")).toBool();
        c.isTextBased = config.value(QStringLiteral("IsTextBased")).toBool();
        c.sScale = config.value(QStringLiteral("S_Scale")).toInt();
        c.baudRate = config.value(QStringLiteral("BaudRate")).toInt();
        c.transferMode = config.value(QStringLiteral("TransferMode")).toInt();
        c.targetBufferSize = config.value(QStringLiteral("TargetBufferSize")).toInt();
        profileConfigs.insert(index, c);
    }
    flavourKeys.clear();
    for (auto it = flavourIndex.constBegin(); it != flavourIndex.constEnd(); ++it)
        flavourKeys.insert(it.value(), it.key());
}

void GCodeProfiles::LoadDefaults()
{
    // Cleared before reading, so after a failed read no old texts remain and ApplyFlavor stops at
    // its base check.
    loadedDefaults.clear();
    QJsonObject root;
    if (!readDocument(defaultsPath, "Error parsing generic gcode defaults:", root))
        return;
    readFlavours(root, flavourIndex, [this](int index, const QJsonObject &flavor, int inherits) {
        FlavorDefaults entry;
        entry.inherits = inherits;
        const QJsonObject blocks = flavor.value(QStringLiteral("blocks")).toObject();
        for (auto b = blocks.constBegin(); b != blocks.constEnd(); ++b)
            entry.blocks.insert(b.key(), blockText(b.value()));
        loadedDefaults.insert(index, entry);
    });
}

void GCodeProfiles::LoadProfiles()
{
    loadedProfiles.clear();
    resolvedProfiles.clear();
    QJsonObject root;
    if (!readDocument(profilesPath, "Error parsing generic gcode profiles:", root))
        return;
    readFlavours(root, flavourIndex, [this](int index, const QJsonObject &flavor, int inherits) {
        GCodeProfileEntry entry;
        entry.inherits = inherits;
        const QJsonObject config = flavor.value(QStringLiteral("config")).toObject();
        for (const char *key : configKeys) {
            // A setting the flavour does not mention stays out of the map, which is what lets
            // ResolveProfile fill it from the parent.
            if (config.contains(QLatin1String(key)))
                entry.config.insert(QLatin1String(key), config.value(QLatin1String(key)).toVariant());
        }
        loadedProfiles.insert(index, entry);
    });
    resolveEvery(loadedProfiles, resolvedProfiles, profilesResolved,
                 [this](int index) { ResolveProfile(index); });
}

void GCodeProfiles::ResolveDefaults(int index, int depth)
{
    // An empty text inherits too, so a flavour cannot switch a default block off.
    inheritItems(resolvedDefaults, defaultsResolved, &FlavorDefaults::blocks,
                 [](const QMap<QString, QString> &own, const QString &key) {
                     return own.value(key).isEmpty();
                 },
                 index, depth);
}

void GCodeProfiles::ResolveProfile(int index, int depth)
{
    inheritItems(resolvedProfiles, profilesResolved, &GCodeProfileEntry::config,
                 [](const QMap<QString, QVariant> &own, const QString &key) {
                     // A JSON null inherits like a missing key, while an explicit false or 0
                     // counts as the flavour's own value and hides the parent's.
                     return !own.contains(key) || own.value(key).isNull();
                 },
                 index, depth);
}

void GCodeProfiles::ApplyFlavor(bool ignoreUserBlocks)
{
    // Without base texts, be it that LoadDefaults has not run or that its read failed, the target
    // keeps its present blocks.
    if (!loadedDefaults.contains(Base)) {
        if (DebugLogging())
            qDebug() << "No base default gcode blocks found!";
        return;
    }
    // Resolution restarts from the loaded texts on each call, so a changed flavour or changed user
    // blocks take effect only after calling this again.
    resolveEvery(loadedDefaults, resolvedDefaults, defaultsResolved,
                 [this](int index) { ResolveDefaults(index); });

    const QMap<QString, QString> defaults = resolvedDefaults.value(flavour).blocks;
    QMap<QString, QString> overrides;
    if (!ignoreUserBlocks) {
        for (auto it = userBlocks.constBegin(); it != userBlocks.constEnd(); ++it)
            overrides.insert(it.key(), it.value().toString());
    }
    if (target != nullptr)
        target->SetBlocks(defaults, overrides);
}

QString GCodeProfiles::FlavorName(int index) const
{
    // The base is only a parent to inherit from, so it gets an empty name just like an index out
    // of range.
    if (index < Grbl || index >= FlavorCount)
        return {};
    return flavourKeys.value(index);
}

QString GCodeProfiles::FlavorTitle(int index) const
{
    if (index < Grbl || index >= FlavorCount)
        return {};
    return flavourTitles.value(index);
}

int GCodeProfiles::FlavorIndex(const QString &key) const
{
    // The result 0 is ambiguous: it stands for the base's own key as well as for an unknown one.
    return flavourIndex.value(key, Base);
}

GCodeProfileConfig GCodeProfiles::ProfileConfig(int index) const
{
    // Init stores an entry for every index from 0 to 6; the struct's own defaults, with allowComms
    // on, answer for other indexes.
    return profileConfigs.value(index, GCodeProfileConfig());
}
