/*
 * Runs the import dialog on bundles made by hand or by the export dialog and checks both of its
 * phases. The constructor reads the archive, checks each entry and gives it a status, a target
 * path and a check mark; pressing Import then carries out the checked entries and updates files,
 * preferences, loaded libraries and events. Tests look at the model between the two phases, change
 * check marks or the disk there, and afterwards compare what was stored. The status words seen
 * here are "merge" for work to do, "done" for nothing left to do, "clone" for a device that is
 * already configured and "error" for an entry that cannot be imported.
 */
#include "BundleImportDialog.h"

#include "ArtBrowser.h"
#include "BundleExportDialog.h"
#include "BundleImport.h"
#include "CutLibrary.h"
#include "LaserEvent.h"
#include "ZipReader.h"

#include "BundleFixture.h"
#include "DocumentFixtures.h"

#include <QBuffer>
#include <QDateTime>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// A null group leaves the key out, which is how an entry without a group is made. "source" equals
// the member name until a test overrides it.
QJsonObject entry(const char *action, const char *name, const char *filename, const char *group = "Application")
{
    QJsonObject e{{"action", action}, {"name", name}, {"filename", filename}, {"source", filename}};
    if (group)
        e.insert("group", group);
    return e;
}

// A missing entry counts as unchecked.
bool checked(const ZipAction *e)
{
    return e && e->properties.value("checked").toBool();
}

// The dialog's Import button, as the user presses it.
void pressImport(BundleImportDialog &d)
{
    // click() runs the connected slots before it returns, so tests can read the outcome on the
    // next line.
    d.findChild<QPushButton *>("pbImport")->click();
}

} // namespace

TEST(BundleImportDialog, ChecksGiveEachEntryItsStatusAndTarget)
{
    BundleProfile p;
    QDir().mkpath(p.prefsFile("presets"));
    // An existing presets file that shares the key B with the bundle's, so the import has a
    // conflict to settle.
    writeFileBytes(p.prefsFile("presets/image_presets.ztimg"), R"({"A":1,"B":2})");
    QJsonObject hotkeys = entry("import-hotkeys", "Hotkeys", "hotkeys.json");
    hotkeys.insert("size", 12.5);
    hotkeys.insert("checked", false);
    // Two libraries with the same source name but different member names, as an export with two
    // equal file names would list them.
    QJsonObject second = entry("import-artlib", "Second", "lib_1.ztart", "Art Libraries");
    second.insert("source", "lib.ztart");
    // The bundle mixes good entries with one of an unknown action, two whose names are no plain
    // file names and one whose member is absent. The second library has one byte too many, which
    // the check does not mind and loading does.
    const QString path = p.bundle(
        {hotkeys, entry("import-imagepresets", "Image Presets", "image_presets.ztimg"),
         entry("import-artlib", "First", "lib.ztart", "Art Libraries"), second,
         entry("import-everything", "Odd", "odd.bin", nullptr),
         entry("import-cutlib", "Climber", "../x.czt", "Material Libraries"),
         entry("import-cutlib", "Backslash", "a\\x.czt", "Material Libraries"),
         entry("import-cutlib", "Missing", "missing.czt", "Material Libraries")},
        {{"hotkeys.json", R"({"actionNew":"Ctrl+N"})"},
         {"image_presets.ztimg", R"({"B":3,"C":4})"},
         {"lib.ztart", emptyArtLibraryBytes()},
         {"lib_1.ztart", emptyArtLibraryBytes() + QByteArray(1, '\0')},
         {"odd.bin", "x"},
         {"../x.czt", "evil"}});

    QString reloaded;
    BundleImportHost host;
    host.reloadHotKeys = [&](const QString &file) { reloaded = file; };
    ArtBrowser browser;
    host.artBrowser = &browser;
    BundleImportDialog d(path, nullptr, nullptr, host);
    ZipActionModel *m = d.model();

    // An entry in error has no target path and is unchecked, so Import leaves it out.
    const struct
    {
        const char *name;
        const char *status;
        bool checked;
        QString target;
    } cases[] = {
        {"Hotkeys", "merge", true, p.prefsFile("hotkeys.json")},
        {"Image Presets", "merge", true, p.prefsFile("presets/image_presets.ztimg")},
        {"First", "merge", true, BundleProfile::documents("ArtLibraries/lib.ztart")},
        {"Second", "merge", true, BundleProfile::documents("ArtLibraries/lib_1.ztart")},
        {"Odd", "error", false, QString()},
        {"Climber", "error", false, QString()},
        {"Backslash", "error", false, QString()},
        {"Missing", "error", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZipAction *e = entryNamed(m, c.name);
        ASSERT_TRUE(e);
        EXPECT_EQ(prop(e, "status"), c.status);
        EXPECT_EQ(checked(e), c.checked);
        EXPECT_EQ(prop(e, "path"), c.target);
    }
    // A size that is no whole number reads as 0; the bundle's "checked" is not looked at.
    EXPECT_EQ(entryNamed(m, "Hotkeys")->properties.value("size").toInt(), 0);
    // Groups in the order of first use; an entry without one goes under "Ungrouped".
    QStringList groups;
    for (ZipAction *g : m->rootAction.children)
        groups << prop(g, "name");
    // "Ungrouped" comes third because Odd is listed before the first entry of "Material
    // Libraries".
    EXPECT_EQ(groups, (QStringList{"Application", "Art Libraries", "Ungrouped", "Material Libraries"}));
    EXPECT_EQ(m->data(m->indexOf(entryNamed(m, "Odd")).siblingAtColumn(3)).toString(), "error");
    EXPECT_TRUE(d.findChild<QScrollArea *>("saVendorInfo")->isHidden());

    pressImport(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(readFileBytes(p.prefsFile("hotkeys.json")), R"({"actionNew":"Ctrl+N"})");
    EXPECT_EQ(reloaded, p.prefsFile("hotkeys.json"));
    // The bundle's B wins the name with 3, the user's own B keeps its value 2 under the new name
    // "B (1)", A stays and C is added.
    EXPECT_EQ(jsonObjectOf(readFileBytes(p.prefsFile("presets/image_presets.ztimg"))),
              jsonObjectOf(R"j({"A":1,"B":3,"B (1)":2,"C":4})j"));
    EXPECT_EQ(readFileBytes(BundleProfile::documents("ArtLibraries/lib.ztart")), emptyArtLibraryBytes());
    EXPECT_TRUE(QFile::exists(BundleProfile::documents("ArtLibraries/lib_1.ztart")));
    // The good library is loaded and listed; the damaged one is stored but adds no item.
    EXPECT_GE(ArtLibrary::indexOfPath(BundleProfile::documents("ArtLibraries/lib.ztart")), 0);
    // Compared with the number of loaded libraries and not with a constant, so the tree has to
    // match the loaded list.
    EXPECT_EQ(browser.findChild<QTreeWidget *>("twLibs")->topLevelItemCount(), ArtLibrary::libraryCount());
    // Nothing was written from the names that are no plain file names.
    EXPECT_FALSE(QFile::exists(BundleProfile::documents("x.czt")));
    EXPECT_FALSE(QFile::exists(BundleProfile::documents("MaterialLibraries/a\\x.czt")));
    // Entries that were already in error when the dialog opened are not reported again after the
    // import.
    EXPECT_TRUE(p.script.questions().isEmpty());
}

TEST(BundleImportDialog, VersionRuleDecidesWhetherEntriesAreListed)
{
    const struct
    {
        const char *bundle;
        const char *program;
        int entries;
        bool warned;
    } cases[] = {
        {"1.0", "1.7.00", 1, false},
        {"1.0", "1.8.00", 1, true},
        {"1.0", "2.0.1", 1, true},
        {"1.0", "1.6", 0, false},
        {"1.0", "0.0.5", 0, false},
        {"1.0", "1.x.0", 0, false},
        {"1.1", "1.7.00", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        BundleProfile p;
        // Written out by hand because the fixture's manifest helper fixes the bundle version at
        // 1.0.
        QJsonObject top{{"ZentrelSoftware",
                         QJsonObject{{"version", QJsonObject{{"Bundle", c.bundle}, {"Zentrel", c.program}}},
                                     {"manifest", QJsonArray{entry("import-hotkeys", "Hotkeys", "hotkeys.json")}}}}};
        const QString path = handMadeZip(p.dir.filePath("v.ztzip"),
                                         {{"hotkeys.json", "{}"}, {BundleManifestName, QJsonDocument(top).toJson()}});
        BundleImportDialog d(path);
        // This counts groups under the root. With a single entry in a single group the two counts
        // are the same.
        EXPECT_EQ(d.model()->rootAction.children.size(), c.entries);
        QStringList shown;
        for (const DialogScript::Question &q : p.script.questions())
            shown << q.title + ": " + q.text;
        // A newer program version is listed with a warning. A refused version leaves the list
        // empty and shows no message.
        EXPECT_EQ(shown, c.warned ? QStringList{"Newer Bundle Format: Warning: This bundle was created with a later "
                                                "version of the application."}
                                  : QStringList{});
    }
}

TEST(BundleImportDialog, BrokenArchivesOpenEmptyAndImportNothing)
{
    BundleProfile p;
    const QString good = p.bundle({entry("import-hotkeys", "Hotkeys", "hotkeys.json")}, {{"hotkeys.json", "{}"}});
    const QByteArray bytes = readFileBytes(good);
    const QString truncated = p.dir.filePath("truncated.ztzip");
    // The directory of a zip archive stands at its end, so cutting the file in half removes it.
    writeFileBytes(truncated, bytes.left(bytes.size() / 2));
    const QString garbage = p.dir.filePath("garbage.ztzip");
    // Starts with the signature of a zip member, followed by text that is no archive.
    writeFileBytes(garbage, "PK\x03\x04 not really");
    for (const QString &path : {truncated, garbage, p.dir.filePath("absent.ztzip")}) {
        SCOPED_TRACE(qPrintable(path));
        BundleImportDialog d(path);
        EXPECT_EQ(d.model()->rowCount(), 0);
        EXPECT_TRUE(d.findChild<QScrollArea *>("saVendorInfo")->isHidden());
        pressImport(d);
        // Import on an empty list still closes the dialog as accepted; it simply has nothing to
        // do.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(QFile::exists(p.prefsFile("hotkeys.json")));
}

TEST(BundleImportDialog, DevicesCloneLinkAndImportUnderNewNames)
{
    BundleProfile p;
    const QString library = p.dir.filePath("Wood.czt");
    {
        CutLibrary lib;
        ASSERT_TRUE(lib.save(library));
    }
    p.addDevice("Cutter", "guidcutter", library);
    p.prefs.materialLibraries = QStringList{library};
    QString bundle = p.dir.filePath("own.ztzip");
    {
        // The bundle is exported from the same profile that imports it below, so the device in it
        // matches the configured one.
        BundleExportDialog exporter;
        exporter.populate();
        // Without the settings entry the bundle holds just the library and the device, and a
        // change in the preferences below can come only from these.
        exporter.model()->rootAction.find("name", "Settings")->properties.insert("checked", false);
        ASSERT_TRUE(exporter.writeBundle(bundle));
    }

    EventRecorder events;
    {
        BundleImportDialog d(bundle);
        ZipAction *cutter = entryNamed(d.model(), "Cutter");
        ZipAction *wood = d.model()->rootAction.find("filename", "Wood.czt");
        ASSERT_TRUE(cutter && wood);
        // The profile that is already configured, unchanged, is a clone and starts unchecked.
        EXPECT_EQ(prop(cutter, "status"), "clone");
        EXPECT_FALSE(checked(cutter));
        // The device itself is unchecked, but the library it links to is checked, and this
        // property follows the library.
        EXPECT_TRUE(cutter->properties.value("link-checked").toBool());
        EXPECT_EQ(prop(wood, "status"), "merge");
        // The target lies in the documents folder. The original in the temporary folder is a
        // different path, so there is still something to do although the library is listed in the
        // preferences.
        EXPECT_EQ(prop(wood, "path"), BundleProfile::documents("MaterialLibraries/Wood.czt"));

        // Unchecking the library greys the device's link note; checking the device imports it.
        const QModelIndex woodIndex = d.model()->indexOf(wood);
        const QModelIndex cutterNote = d.model()->indexOf(cutter).siblingAtColumn(3);
        d.model()->setData(woodIndex, Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_FALSE(d.model()->flags(cutterNote) & Qt::ItemIsEnabled);
        d.model()->setData(d.model()->indexOf(cutter), Qt::Checked, Qt::CheckStateRole);
        pressImport(d);
    }
    // The configured device stays as it is and the import adds a copy. The copy needs its own GUID
    // and display name to be told apart from the first.
    ASSERT_EQ(p.prefs.deviceList.size(), 2);
    DeviceProfile *copy = p.prefs.deviceList.at(1);
    EXPECT_NE(copy->GUID, "guidcutter");
    EXPECT_EQ(copy->DisplayName, "Cutter (1)");
    // The library was left out, so the link is emptied and does not point at a file that was not
    // imported.
    EXPECT_EQ(copy->LastDevLibraryPath, "");
    EXPECT_EQ(p.prefs.materialLibraries, QStringList{library});
    // A single event, and it is about the device list.
    EXPECT_EQ(events.take(), QVector<int>{LE_DeviceListChanged});

    // With the library checked, the device points at the library's new home.
    {
        BundleImportDialog d(bundle);
        ZipAction *cutter = entryNamed(d.model(), "Cutter");
        // The library keeps the check mark it got when the dialog opened, so checking the device
        // is enough to import both.
        d.model()->setData(d.model()->indexOf(cutter), Qt::Checked, Qt::CheckStateRole);
        pressImport(d);
    }
    ASSERT_EQ(p.prefs.deviceList.size(), 3);
    const QString stored = BundleProfile::documents("MaterialLibraries/Wood.czt");
    EXPECT_EQ(p.prefs.deviceList.at(2)->LastDevLibraryPath, stored);
    EXPECT_TRUE(QFile::exists(stored));
    // The stored copy is added behind the user's own library, which stays listed.
    EXPECT_EQ(p.prefs.materialLibraries, (QStringList{library, stored}));

    // Select None leaves what is already done checked.
    BundleImportDialog again(bundle);
    ZipAction *wood = again.model()->rootAction.find("filename", "Wood.czt");
    // The stored file now equals the bundle's member and is listed, so the entry has nothing left
    // to do.
    EXPECT_EQ(prop(wood, "status"), "done");
    again.findChild<QPushButton *>("pbSelectNone")->click();
    EXPECT_TRUE(checked(wood));
    EXPECT_FALSE(checked(entryNamed(again.model(), "Cutter")));
}

TEST(BundleImportDialog, CorrectionDataIsStoredUnderItsPlainNameOnly)
{
    BundleProfile p;
    // Builds a device member with its correction table embedded as base64 text beside the file
    // name it belongs to.
    const auto device = [](const QString &guid, const QString &file) {
        const QJsonObject d{{"GUID", guid},
                            {"DisplayName", "Galvo " + guid},
                            {"Name", "Galvo"},
                            {"Type", "UDP"},
                            {"Settings", QJsonObject{{"CorrectionFile", file},
                                                     {"CorrectionData", QString::fromLatin1(QByteArray("cor-table").toBase64())}}}};
        return QJsonDocument(DeviceListDocument(d)).toJson();
    };
    const QString path = p.bundle({entry("import-device", "Plain", "a.ztdev", "Devices"),
                                   entry("import-device", "Climbing", "b.ztdev", "Devices")},
                                  {{"a.ztdev", device("aaaa", "table.cor")}, {"b.ztdev", device("bbbb", "../../table.cor")}});
    BundleImportDialog d(path);
    EXPECT_EQ(prop(entryNamed(d.model(), "Plain"), "status"), "merge");
    // A correction file name with folders in it puts the whole device in error; the device is not
    // imported without its table.
    EXPECT_EQ(prop(entryNamed(d.model(), "Climbing"), "status"), "error");
    pressImport(d);
    ASSERT_EQ(p.prefs.deviceList.size(), 1);
    QString stored;
    ASSERT_TRUE(p.prefs.deviceList.at(0)->GetString("CorrectionFile", stored));
    // Compares just the start of the path, which leaves room for more between the base name and
    // the suffix.
    EXPECT_TRUE(stored.startsWith(BundleProfile::documents("CorFiles/table."))) << qPrintable(stored);
    // The stored file holds the decoded bytes, not the base64 text.
    EXPECT_EQ(readFileBytes(stored), "cor-table");
    QString data;
    // The table must live in the file alone: the profile either lacks the key or holds an empty
    // text.
    EXPECT_FALSE(p.prefs.deviceList.at(0)->GetString("CorrectionData", data) && !data.isEmpty());
    // The folder is emptied with the profile, so the one file is the table of the device that was
    // taken.
    EXPECT_EQ(QDir(BundleProfile::documents("CorFiles")).entryList(QDir::Files).size(), 1);
}

TEST(BundleImportDialog, SettingsReplaceThePreferencesButKeepTheUsersOwnKeys)
{
    BundleProfile p;
    p.addDevice("Mine", "guidmine");
    QJsonObject current;
    p.prefs.toJson(current);
    // The bundle's settings are the current ones with one value changed.
    QString changedKey;
    QJsonObject settings = BundlePrefsJson(current);
    // Flips the first boolean it finds, so the test does not depend on the name of a certain
    // preference. Assigning through the iterator changes the object in place.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (it.value().isBool()) {
            changedKey = it.key();
            it.value() = !it.value().toBool();
            break;
        }
    }
    ASSERT_FALSE(changedKey.isEmpty());
    // Two keys that a bundle must not be able to set. They are inserted after BundlePrefsJson()
    // has run, since an exported bundle would not contain the stripped ones.
    settings.insert("UpdateServerUrl", "http://127.0.0.1:1/evil");
    settings.insert("DeviceList", QJsonArray());
    const QString same = p.bundle({entry("import-settings", "Settings", "settings.ztprefs")},
                                  {{"settings.ztprefs", QJsonDocument(BundlePrefsJson(current)).toJson()}});
    const QString changed = p.bundle({entry("import-settings", "Settings", "settings.ztprefs")},
                                     {{"settings.ztprefs", QJsonDocument(settings).toJson()}});
    EventRecorder events;
    {
        BundleImportDialog d(same);
        // Settings equal to the current ones count as done, so importing them sends no event.
        EXPECT_EQ(prop(entryNamed(d.model(), "Settings"), "status"), "done");
        pressImport(d);
        EXPECT_TRUE(events.take().isEmpty());
    }
    int stored = 0;
    BundleImportHost host;
    host.storeUiState = [&] { ++stored; };
    BundleImportDialog d(changed, nullptr, nullptr, host);
    EXPECT_EQ(prop(entryNamed(d.model(), "Settings"), "status"), "merge");
    pressImport(d);
    // The host is asked once to store its UI state when settings are replaced.
    EXPECT_EQ(stored, 1);
    // The order matters here: the preferences are announced first, the device list after them.
    EXPECT_EQ(events.take(), (QVector<int>{LE_PreferencesApplied, LE_DeviceListChanged}));
    QJsonObject after;
    p.prefs.toJson(after);
    EXPECT_EQ(after.value(changedKey), settings.value(changedKey));
    // The server address and the device list come from the user's preferences. The bundle's empty
    // device list does not remove the device.
    EXPECT_EQ(after.value("UpdateServerUrl"), current.value("UpdateServerUrl"));
    ASSERT_EQ(p.prefs.deviceList.size(), 1);
    EXPECT_EQ(p.prefs.deviceList.at(0)->GUID, "guidmine");
}

TEST(BundleImportDialog, FailedWritesMarkTheEntryAndAreNamedOnce)
{
    BundleProfile p;
    // Targets that cannot be written: a folder where the hot keys go, a link where a library goes.
    QDir().mkpath(p.prefsFile("hotkeys.json"));
    // The folder has to exist already, because the link is created in it before the import would
    // make it.
    QDir().mkpath(BundleProfile::documents("ArtLibraries"));
    const QString outside = p.dir.filePath("outside.ztart");
    writeFileBytes(outside, "mine");
    const QString path = p.bundle({entry("import-hotkeys", "Hotkeys", "hotkeys.json"),
                                   entry("import-artlib", "Linked", "linked.ztart", "Art Libraries"),
                                   entry("import-imagepresets", "Image Presets", "image_presets.ztimg")},
                                  {{"hotkeys.json", "{}"}, {"linked.ztart", emptyArtLibraryBytes()},
                                   {"image_presets.ztimg", R"({"A":1})"}});
    BundleImportDialog d(path);
    ZipAction *linked = entryNamed(d.model(), "Linked");
    // Shows that the entry passed its check with the target still free, so the later error can
    // come only from the write.
    ASSERT_EQ(prop(linked, "path"), BundleProfile::documents("ArtLibraries/linked.ztart"));
    // The link appears after the check, before the write.
    ASSERT_TRUE(QFile::link(outside, BundleProfile::documents("ArtLibraries/linked.ztart")));
    pressImport(d);
    EXPECT_EQ(prop(entryNamed(d.model(), "Hotkeys"), "status"), "error");
    EXPECT_EQ(prop(linked, "status"), "error");
    // The write did not go through the link, so the file it points at is unchanged.
    EXPECT_EQ(readFileBytes(outside), "mine");
    // A library that could not be stored is not loaded either.
    EXPECT_EQ(ArtLibrary::libraryCount(), 0);
    // The entry after the two failures is still imported.
    EXPECT_EQ(jsonObjectOf(readFileBytes(p.prefsFile("presets/image_presets.ztimg"))), jsonObjectOf(R"({"A":1})"));
    // One message names both failed entries by display name, one to a line in bundle order.
    ASSERT_EQ(p.script.questions().size(), 1);
    EXPECT_EQ(p.script.questions().at(0).text,
              "These entries of the bundle could not be imported:\nHotkeys\nLinked");
}

TEST(BundleImportDialog, VendorAreaShowsTheBundlesVendorAsText)
{
    BundleProfile p;
    // The size has a ratio of 4 to 3, which the check of the scaled banner at the end depends on.
    QImage banner(400, 300, QImage::Format_ARGB32);
    banner.fill(Qt::blue);
    QByteArray png;
    {
        // The buffer is closed at the end of this block, before the bytes are encoded below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        banner.save(&buffer, "PNG");
    }
    // Markup in the name, a line break, two addresses with schemes that must not become links and
    // a plain mail address.
    const QJsonObject vendor{{"vendor_name", "<b>Acme</b>"},
                             {"vendor_about", "Line one\nLine two"},
                             {"vendor_url", "javascript:alert(1)"},
                             {"support_url", "file:///etc/passwd"},
                             {"support_email", "help@acme.test"},
                             {"banner_png", QString::fromLatin1(png.toBase64())}};
    const QString path = p.bundle({entry("import-hotkeys", "Hotkeys", "hotkeys.json")},
                                  {{"hotkeys.json", "{}"}, {"vendor.json", QJsonDocument(vendor).toJson()}});
    BundleImportDialog d(path);
    auto *area = d.findChild<QScrollArea *>("saVendorInfo");
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->isHidden());
    auto *splitter = qobject_cast<QSplitter *>(area->parentWidget());
    ASSERT_TRUE(splitter);
    // The tree is the second widget, so the vendor area stands before it.
    EXPECT_EQ(splitter->indexOf(d.findChild<QTreeView *>("tvBundle")), 1);
    const QString html = d.findChild<QLabel *>("lVendorDescription")->text();
    // The name is shown as typed: its markup is escaped and has no effect in the label.
    EXPECT_TRUE(html.contains("&lt;b&gt;Acme&lt;/b&gt;")) << qPrintable(html);
    EXPECT_TRUE(html.contains("Line one<br/>Line two"));
    // What is refused is the link. Whether the address appears as plain text is left open.
    EXPECT_FALSE(html.contains("href=\"javascript")) << qPrintable(html);
    EXPECT_FALSE(html.contains("href=\"file")) << qPrintable(html);
    EXPECT_TRUE(html.contains("<a href=\"mailto:help@acme.test\">help@acme.test</a>")) << qPrintable(html);
    const QLabel *bannerLabel = d.findChild<QLabel *>("lVendorBanner");
    ASSERT_TRUE(bannerLabel);
    // At a height of 128 the width would be 400 * 128 / 300 = 170.67, which is cut to 170, so the
    // banner keeps its proportions.
    EXPECT_EQ(bannerLabel->pixmap(Qt::ReturnByValue).size(), QSize(170, 128));
}

TEST(BundleImportDialog, AnIdenticalArtLibraryInPlaceIsLoadedNotCopied)
{
    BundleProfile p;
    const QString inPlace = BundleProfile::documents("ArtLibraries/lib.ztart");
    QDir().mkpath(BundleProfile::documents("ArtLibraries"));
    writeFileBytes(inPlace, emptyArtLibraryBytes());
    // Taken before the import, so that a rewrite with the same content would show as a changed
    // time.
    const QDateTime written = QFileInfo(inPlace).lastModified();
    const QString path = p.bundle({entry("import-artlib", "Lib", "lib.ztart", "Art Libraries")},
                                  {{"lib.ztart", emptyArtLibraryBytes()}});
    ArtBrowser browser;
    BundleImportHost host;
    host.artBrowser = &browser;
    {
        BundleImportDialog d(path, nullptr, nullptr, host);
        ZipAction *lib = entryNamed(d.model(), "Lib");
        // The file is in place but not loaded, so work remains. "skip-file" tells the import to
        // leave out the copying and just load the library.
        EXPECT_EQ(prop(lib, "status"), "merge");
        EXPECT_TRUE(lib->properties.value("skip-file").toBool());
        EXPECT_EQ(prop(lib, "path"), inPlace);
        pressImport(d);
    }
    // A second copy under a numbered name would appear in this listing.
    EXPECT_EQ(QDir(BundleProfile::documents("ArtLibraries")).entryList(QDir::Files), QStringList{"lib.ztart"});
    EXPECT_EQ(QFileInfo(inPlace).lastModified(), written);
    // No library was loaded before, so this one gets index 0.
    EXPECT_EQ(ArtLibrary::indexOfPath(inPlace), 0);
    EXPECT_EQ(browser.findChild<QTreeWidget *>("twLibs")->topLevelItemCount(), 1);
    // Loaded now, so the same bundle has nothing left to do.
    BundleImportDialog again(path, nullptr, nullptr, host);
    EXPECT_EQ(prop(entryNamed(again.model(), "Lib"), "status"), "done");
}

TEST(BundleProgress, FractionOfTheCheckedSizes)
{
    QProgressDialog progress;
    SetupProgressDialog(progress, "Importing Bundle");
    EXPECT_EQ(progress.maximum(), 1000);
    EXPECT_EQ(progress.minimumDuration(), 300);
    EXPECT_EQ(progress.labelText(), "Importing Bundle");
    // Left at the end, so that the last value can be read.
    progress.setAutoReset(false);
    // The value is done * 1000 / total without the fraction: 1 of 3 gives 333 and 2 of 3 gives
    // 666. A total of 0 gives 0 and is not divided by, and 7 of 3 stops at the maximum of 1000.
    const struct
    {
        quint64 done, total;
        int value;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 3, 333}, {2, 3, 666}, {3, 3, 1000}, {7, 3, 1000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.done);
        // Starting from 0 again keeps a case from passing on the value that the one before it
        // left.
        progress.setValue(0);
        SetProgressFraction(progress, c.done, c.total);
        EXPECT_EQ(progress.value(), c.value);
    }
}
