/*
 * Drives the export dialog against a profile in a temporary folder and checks what it offers, what
 * it writes and how it behaves when it cannot finish. Each test fills the preferences first, then
 * creates the dialog and calls populate(), and reads or changes the entries through the dialog's
 * ZipActionModel. The written bundle is opened again with ZipReader, so the archive's real content
 * is compared and not the model that produced it. File names and messages go through the fixture's
 * DialogScript, which stands in for the user.
 */
#include "BundleExportDialog.h"

#include "AppFolders.h"
#include "BundleFormat.h"
#include "DeviceProfile.h"
#include "Prefs.h"
#include "ZipActionModel.h"
#include "ZipReader.h"

#include "BundleFixture.h"
#include "CutLibrary.h"
#include "TestFiles.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Global preferences with two devices, one linked to a material library.
struct ExportFixture : BundleProfile
{
    // The BundleProfile base is built first, so its folder and preferences can be used here.
    // Wood.czt is just a path at this point; a test that needs the file has to save a library
    // there itself.
    ExportFixture()
    {
        library = dir.filePath("Wood.czt");
        addDevice("Cutter", "guid-cutter", library);
        addDevice("Engraver", "guid-engraver");
    }
    QString library;
};

// Nothing here skips group nodes, as the fixture's overload for a model does, so use it for names
// that no group shares.
ZipAction *entryNamed(BundleExportDialog &d, const QString &name)
{
    return d.model()->rootAction.find("name", name);
}

} // namespace

TEST(BundleExportDialog, SettingsBundleOffersPreferencesAndDevices)
{
    ExportFixture f;
    BundleExportDialog d(nullptr, false);
    d.populate();
    ZipAction *settings = entryNamed(d, "Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->properties.value("filename").toString(), "settings.ztprefs");
    ZipAction *cutter = entryNamed(d, "Cutter");
    ASSERT_TRUE(cutter);
    // The member is named after the device's GUID, not after its display name.
    EXPECT_EQ(cutter->properties.value("filename").toString(), "guid-cutter.ztdev");
    EXPECT_TRUE(cutter->properties.value("checked").toBool());
    EXPECT_EQ(cutter->properties.value("group").toString(), "Devices");
    EXPECT_TRUE(d.findChild<QWidget *>("saVendorInfo")->isHidden());

    // None, then All, through the buttons.
    d.findChild<QPushButton *>("pbSelectNone")->click();
    EXPECT_FALSE(cutter->properties.value("checked").toBool());
    d.findChild<QPushButton *>("pbSelectAll")->click();
    EXPECT_TRUE(settings->properties.value("checked").toBool());

    const QString path = f.dir.filePath("out.ztzip");
    ASSERT_TRUE(d.writeBundle(path));
    ZipReader r(path);
    QVector<ZipAction *> entries;
    // The entries come back as plain pointers that the caller owns, which is why the loop below
    // deletes each one after reading its file name.
    ASSERT_TRUE(ReadBundleManifest(r, "1.7.00", entries));
    QStringList files;
    for (ZipAction *e : entries) {
        files << e->properties.value("filename").toString();
        delete e;
    }
    // The settings come first, then the devices in the order of the preferences' device list.
    EXPECT_EQ(files, (QStringList{"settings.ztprefs", "guid-cutter.ztdev", "guid-engraver.ztdev"}));
    const QJsonObject prefsJson = QJsonDocument::fromJson(r.readMember("settings.ztprefs", BundleParsedLimit)).object();
    EXPECT_FALSE(prefsJson.isEmpty());
    // Runs over the shared key list, so a key added there is covered here as well.
    for (const QString &key : BundleStrippedPrefKeys())
        EXPECT_FALSE(prefsJson.contains(key)) << qPrintable(key);
    const QJsonObject dev = QJsonDocument::fromJson(r.readMember("guid-cutter.ztdev", BundleParsedLimit)).object();
    ASSERT_EQ(dev.value("DeviceList").toArray().size(), 1);
    const QJsonObject cutterJson = dev.value("DeviceList").toArray().at(0).toObject();
    EXPECT_EQ(cutterJson.value("GUID").toString(), "guid-cutter");
    // The profile holds the full path in the temporary folder; the bundle carries the bare file
    // name.
    EXPECT_EQ(cutterJson.value("LastDevLibraryPath").toString(), "Wood.czt");
}

TEST(BundleExportDialog, VendorBundleStartsUncheckedAndNeedsVendorInfo)
{
    ExportFixture f;
    BundleExportDialog d(nullptr, true);
    d.populate();
    EXPECT_FALSE(entryNamed(d, "Settings"));
    ZipAction *cutter = entryNamed(d, "Cutter");
    ASSERT_TRUE(cutter);
    EXPECT_FALSE(cutter->properties.value("checked").toBool());
    // The required vendor keys are missing, so accepting keeps the dialog open.
    d.done(QDialog::Accepted);
    ASSERT_EQ(f.script.questions().size(), 1);
    EXPECT_EQ(f.script.questions().at(0).title + ": " + f.script.questions().at(0).text,
              "Vendor Info: Some vendor information fields are still empty");
    // A QDialog starts with result 0, so this shows that done() did not go through as accepted.
    EXPECT_EQ(d.result(), 0);
}

TEST(BundleExportDialog, FailedWriteIsReportedAndLeavesNoFile)
{
    ExportFixture f;
    BundleExportDialog d(nullptr, false);
    d.populate();
    // The folder "missing" does not exist, so the archive cannot be created at this path.
    const QString path = f.dir.filePath("missing/out.ztzip");
    d.show();
    f.script.answerFiles({path});
    d.done(QDialog::Accepted);
    // Two prompts are recorded: the request for a file name, answered above, and at index 1 the
    // message about the failure.
    ASSERT_EQ(f.script.questions().size(), 2);
    EXPECT_TRUE(f.script.questions().at(1).text.contains("no file was saved")) << qPrintable(f.script.questions().at(1).text);
    EXPECT_FALSE(QFile::exists(path));
    // The dialog stays open for another try.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
}

TEST(BundleExportDialog, ArtLibrariesAndLinkedMaterialLibraries)
{
    ExportFixture f;
    {
        // This test needs the library as a real file, and it must be listed in the preferences
        // below before populate() runs.
        CutLibrary wood;
        ASSERT_TRUE(wood.save(f.library));
    }
    f.prefs.materialLibraries = QStringList{f.library};
    const QString art = f.dir.filePath("Shapes.ztart");
    writeFileBytes(art, emptyArtLibraryBytes());
    ASSERT_TRUE(ArtLibrary::loadLibrary(art));
    BundleExportDialog d(nullptr, false);
    d.populate();
    ZipAction *shapes = entryNamed(d, "Shapes");
    ASSERT_TRUE(shapes);
    EXPECT_EQ(prop(shapes, "group"), "Art Libraries");
    EXPECT_EQ(prop(shapes, "action"), "import-artlib");
    EXPECT_EQ(prop(shapes, "icon"), "filetype:art-library");
    EXPECT_EQ(prop(shapes->parent, "name"), "Art Libraries");
    EXPECT_EQ(d.model()->rootAction.children.last(), shapes->parent);

    // The device names its library in the notes, greyed while the library is left out.
    ZipAction *cutter = entryNamed(d, "Cutter");
    ZipAction *wood = d.model()->rootAction.find("path", f.library);
    ASSERT_TRUE(cutter && wood);
    // Column 3 holds the notes. The cell's enabled flag tells whether the linked library is part
    // of the bundle, so it has to follow the library's check box and not the device's own.
    const QModelIndex note = d.model()->indexOf(cutter).siblingAtColumn(3);
    EXPECT_EQ(d.model()->data(note).toString(), "Wood");
    EXPECT_TRUE(d.model()->flags(note) & Qt::ItemIsEnabled);
    d.model()->setData(d.model()->indexOf(wood), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(d.model()->flags(note) & Qt::ItemIsEnabled);
    // Select All checks the library again, and the note of the device linked to it is enabled with
    // it.
    d.findChild<QPushButton *>("pbSelectAll")->click();
    EXPECT_TRUE(d.model()->flags(note) & Qt::ItemIsEnabled);
    EXPECT_EQ(prop(cutter, "link-filename"), "Wood.czt");
}
