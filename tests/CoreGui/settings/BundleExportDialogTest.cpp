#include "BundleExportDialog.h"

#include "AppFolders.h"
#include "BundleFormat.h"
#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "Prefs.h"
#include "ZipActionModel.h"
#include "ZipReader.h"

#include "NextModal.h"
#include "TestFiles.h"

#include <QMessageBox>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Global preferences with two devices, one linked to an open material library.
struct ExportFixture
{
    ExportFixture()
    {
        library = dir.filePath("Wood.czt");
        GlobalPrefs = &prefs;
        // A profile is written only with a known connection kind.
        if (!connectionKindEntry(2))
            addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
        auto *linked = new DeviceProfile;
        linked->connectionKind = 2;
        linked->DisplayName = "Cutter";
        linked->GUID = "guid-cutter";
        linked->LastDevLibraryPath = library;
        auto *plain = new DeviceProfile;
        plain->connectionKind = 2;
        plain->DisplayName = "Engraver";
        plain->GUID = "guid-engraver";
        prefs.deviceList = {linked, plain};
    }
    ~ExportFixture()
    {
        GlobalPrefs = nullptr;
    }
    QTemporaryDir dir;
    QString library;
    Prefs prefs;
};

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
    ASSERT_TRUE(ReadBundleManifest(r, "1.7.00", entries));
    QStringList files;
    for (ZipAction *e : entries) {
        files << e->properties.value("filename").toString();
        delete e;
    }
    EXPECT_EQ(files, (QStringList{"settings.ztprefs", "guid-cutter.ztdev", "guid-engraver.ztdev"}));
    const QJsonObject prefsJson = QJsonDocument::fromJson(r.readMember("settings.ztprefs", BundleParsedLimit)).object();
    EXPECT_FALSE(prefsJson.isEmpty());
    for (const QString &key : BundleStrippedPrefKeys())
        EXPECT_FALSE(prefsJson.contains(key)) << qPrintable(key);
    const QJsonObject dev = QJsonDocument::fromJson(r.readMember("guid-cutter.ztdev", BundleParsedLimit)).object();
    ASSERT_EQ(dev.value("DeviceList").toArray().size(), 1);
    const QJsonObject cutterJson = dev.value("DeviceList").toArray().at(0).toObject();
    EXPECT_EQ(cutterJson.value("GUID").toString(), "guid-cutter");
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
    QString shown;
    onNextModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    d.done(QDialog::Accepted);
    EXPECT_EQ(shown, "Vendor Info: Some vendor information fields are still empty");
    EXPECT_EQ(d.result(), 0);
}

TEST(BundleExportDialog, FailedWriteIsReportedAndLeavesNoFile)
{
    ExportFixture f;
    BundleExportDialog d(nullptr, false);
    d.populate();
    const QString path = f.dir.filePath("missing/out.ztzip");
    QString shown;
    onNextModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(d.writeBundle(path));
    EXPECT_TRUE(shown.contains("no file was saved")) << qPrintable(shown);
    EXPECT_FALSE(QFile::exists(path));
}
