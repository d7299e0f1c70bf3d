/*
 * Gives bundle tests a fresh user profile, hand-made archives and short readers for entries and
 * JSON. Constructing a BundleProfile empties the profile folders, points GlobalPrefs at its own
 * preferences and makes sure a usable connection kind is registered; destroying it unloads the art
 * libraries and withdraws that pointer. Tests then add devices, build bundles in the temporary
 * folder and look up entries in a dialog's model. Folders, art libraries and GlobalPrefs are
 * shared by the whole process, so a second profile created while one is alive takes them over.
 */
#pragma once

#include "AppFolders.h"
#include "ArtLibrary.h"
#include "BundleFormat.h"
#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "Prefs.h"
#include "ZipAction.h"
#include "ZipActionModel.h"

#include "HandMadeZip.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An art library with no graphics, as the library writes one.
inline QByteArray emptyArtLibraryBytes()
{
    return QByteArray::fromHex("0000000800000000");
}

// The manifest member of a bundle listing these entries, written by that program version.
inline QByteArray bundleManifestBytes(const QJsonArray &entries, const QString &version = QStringLiteral("1.7.00"))
{
    // The entries sit beside the version under one top-level key. The bundle version and the guid
    // are fixed, so a test that needs another bundle version has to write its own manifest.
    const QJsonObject top{{"ZentrelSoftware",
                           QJsonObject{{"version", QJsonObject{{"Bundle", "1.0"}, {"Zentrel", version}}},
                                       {"manifest", entries},
                                       {"guid", "abcdefghij"}}}};
    return QJsonDocument(top).toJson();
}

// A profile as the user's own: global preferences, an empty preferences folder and an empty
// "Zentrel" folder in the documents folder, no art library loaded. Unexpected questions fail.
struct BundleProfile
{
    BundleProfile()
    {
        // The folders outlive a profile object, so leftovers of an earlier test are cleared here
        // and not in the destructor.
        clearProfileFolders();
        GlobalPrefs = &prefs;
        // A profile is written only with a known connection kind.
        if (!connectionKindEntry(2))
            addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title) << " "
                          << qPrintable(q.text);
        };
    }
    // Runs before the members are destroyed, so GlobalPrefs does not outlive prefs. The comparison
    // leaves the pointer alone when a later profile has already put its own preferences there.
    ~BundleProfile()
    {
        ArtLibrary::unloadAll();
        if (GlobalPrefs == &prefs)
            GlobalPrefs = nullptr;
    }

    // An empty argument gives the "Zentrel" folder itself, which clearProfileFolders() relies on.
    static QString documents(const QString &relative)
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Zentrel/")
            + relative;
    }
    static QString prefsFile(const QString &relative) { return CachedPrefsDir() + QLatin1Char('/') + relative; }

    // The deletion is real: the "Zentrel" folder under whatever documents location Qt reports to
    // this process is removed with its content. Libraries are unloaded before their files go.
    static void clearProfileFolders()
    {
        ArtLibrary::unloadAll();
        QDir(documents(QString())).removeRecursively();
        for (const char *name : {"hotkeys.json", "vendor.json"})
            QFile::remove(prefsFile(QLatin1String(name)));
        // A test may have put a folder where the file belongs, and QFile::remove() does not delete
        // folders.
        QDir(prefsFile(QStringLiteral("hotkeys.json"))).removeRecursively();
        QDir(prefsFile(QStringLiteral("vendor.json"))).removeRecursively();
        QDir(prefsFile(QStringLiteral("presets"))).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }

    // The returned pointer is the object in the device list itself, so changes made through it
    // show there. Kind 2 is the one the constructor makes sure is registered.
    DeviceProfile *addDevice(const QString &name, const QString &guid, const QString &library = QString())
    {
        auto *profile = new DeviceProfile;
        profile->connectionKind = 2;
        profile->DisplayName = name;
        profile->GUID = guid;
        profile->LastDevLibraryPath = library;
        prefs.deviceList.append(profile);
        return profile;
    }

    // A hand-made bundle: the manifest of these entries and version, then the members.
    QString bundle(const QJsonArray &entries, const QList<QPair<QByteArray, QByteArray>> &members,
                   const QString &version = QStringLiteral("1.7.00"))
    {
        QList<QPair<QByteArray, QByteArray>> all = members;
        all.append({BundleManifestName, bundleManifestBytes(entries, version)});
        // The counter gives hand1.ztzip, hand2.ztzip and so on, so several bundles in one test do
        // not overwrite each other.
        return handMadeZip(dir.filePath(QStringLiteral("hand%1.ztzip").arg(++made)), all);
    }

    QTemporaryDir dir;
    Prefs prefs;
    DialogScript script;
    int made = 0;
};

// The first match wins. Groups are skipped because a group and an entry may carry the same name.
inline ZipAction *entryNamed(ZipActionModel *model, const QString &name)
{
    ZipAction *found = nullptr;
    model->rootAction.forEach([&](ZipAction *node) {
        if (!found && node->properties.value(QStringLiteral("class")).toString() != QLatin1String("group")
            && node->properties.value(QStringLiteral("name")).toString() == name)
            found = node;
    });
    return found;
}

// A missing entry gives a text that no property is expected to have, so the comparison fails
// readably instead of crashing on a null pointer.
inline QString prop(const ZipAction *entry, const char *key)
{
    return entry ? entry->properties.value(QLatin1String(key)).toString() : QStringLiteral("<no entry>");
}

// Comparing objects ignores spacing and key order. Text that is no JSON object gives an empty
// object.
inline QJsonObject jsonObjectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}
