// A user moves a device and an art library to a second, empty profile with one bundle.
#include "ArtBrowser.h"
#include "BundleExportDialog.h"
#include "BundleImport.h"
#include "BundleImportDialog.h"

#include "BundleFixture.h"
#include "NextModal.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

TEST(BundleEndToEnd, DeviceAndArtLibraryMoveToAnEmptyProfile)
{
    QTemporaryDir outside;
    const QString bundle = outside.filePath("move.ztzip");
    {
        BundleProfile first;
        first.addDevice("Cutter", "guidcutter");
        const QString art = first.dir.filePath("Shapes.ztart");
        writeFileBytes(art, emptyArtLibraryBytes());
        ASSERT_TRUE(ArtLibrary::loadLibrary(art));
        BundleExportDialog d(nullptr, false);
        d.show();
        ASSERT_TRUE(d.model()->rootAction.find("name", "Shapes"));
        first.script.answerFiles({bundle});
        d.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(first.prefs.lastExportPath, outside.path());
    }
    ASSERT_TRUE(QFile::exists(bundle));

    BundleProfile second;
    ASSERT_EQ(ArtLibrary::libraryCount(), 0);
    ArtBrowser browser;
    BundleImportHost host;
    host.artBrowser = &browser;
    onNextModal<BundleImportDialog>([](BundleImportDialog *d) { d->findChild<QPushButton *>("pbImport")->click(); });
    EXPECT_EQ(OpenBundle(&second.prefs, bundle, nullptr, host), QDialog::Accepted);
    ASSERT_EQ(second.prefs.deviceList.size(), 1);
    EXPECT_EQ(second.prefs.deviceList.at(0)->DisplayName, "Cutter");
    const QString stored = BundleProfile::documents("ArtLibraries/Shapes.ztart");
    EXPECT_EQ(readFileBytes(stored), emptyArtLibraryBytes());
    ASSERT_EQ(ArtLibrary::libraryCount(), 1);
    EXPECT_EQ(ArtLibrary::libraryAt(0)->path(), stored);
    EXPECT_EQ(browser.findChild<QTreeWidget *>("twLibs")->topLevelItemCount(), 1);

    // The same bundle again: the library is in place, the device is the one just made.
    BundleImportDialog again(bundle, nullptr, &second.prefs, host);
    ZipActionModel *m = again.model();
    ZipAction *library = entryNamed(m, "Shapes");
    ZipAction *device = entryNamed(m, "Cutter");
    ASSERT_TRUE(library && device);
    EXPECT_EQ(prop(library, "status"), "done");
    EXPECT_EQ(m->data(m->indexOf(library).siblingAtColumn(3)).toString(), "already done");
    EXPECT_FALSE(m->flags(m->indexOf(library)) & Qt::ItemIsEnabled);
    EXPECT_EQ(prop(device, "status"), "clone");
    EXPECT_EQ(m->data(m->indexOf(device), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(second.script.unexpected().isEmpty());
}

// A hostile bundle's device named "../../x" as its GUID and a private file as its correction
// file without data: the user's next export then held a climbing member and that file's bytes,
// and the device could not be imported again. Now it round-trips plain and carries nothing.
TEST(BundleEndToEnd, AHostileDeviceIsExportedPlainAndWithoutForeignFiles)
{
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.txt");
    writeFileBytes(secret, "my private text");
    const QString exported = outside.filePath("again.ztzip");
    {
        BundleProfile p;
        const QJsonObject device{{"GUID", "../../x"},
                                 {"DisplayName", "Borrowed"},
                                 {"Name", "Galvo"},
                                 {"Type", "UDP"},
                                 {"Settings", QJsonObject{{"CorrectionFile", secret}}}};
        const QJsonObject manifestEntry{{"action", "import-device"}, {"name", "Borrowed"}, {"filename", "d.ztdev"},
                                        {"source", "d.ztdev"}, {"group", "Devices"}};
        const QString hostile = p.bundle({manifestEntry}, {{"d.ztdev", QJsonDocument(DeviceListDocument(device)).toJson()}});
        BundleImportHost host;
        onNextModal<BundleImportDialog>([](BundleImportDialog *d) { d->findChild<QPushButton *>("pbImport")->click(); });
        ASSERT_EQ(OpenBundle(&p.prefs, hostile, nullptr, host), QDialog::Accepted);
        ASSERT_EQ(p.prefs.deviceList.size(), 1);
        const DeviceProfile *taken = p.prefs.deviceList.at(0);
        EXPECT_TRUE(IsBundleDeviceGuid(taken->GUID)) << qPrintable(taken->GUID);
        QString correction;
        taken->GetString("CorrectionFile", correction);
        EXPECT_TRUE(correction.isEmpty()) << qPrintable(correction);

        BundleExportDialog d(nullptr, false);
        d.show();
        p.script.answerFiles({exported});
        d.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(p.script.unexpected().isEmpty());
    }
    ASSERT_TRUE(QFile::exists(exported));
    // Member names are stored uncompressed in the archive's directory.
    EXPECT_FALSE(readFileBytes(exported).contains("../"));

    BundleProfile second;
    BundleImportHost host;
    onNextModal<BundleImportDialog>([](BundleImportDialog *d) { d->findChild<QPushButton *>("pbImport")->click(); });
    EXPECT_EQ(OpenBundle(&second.prefs, exported, nullptr, host), QDialog::Accepted);
    ASSERT_EQ(second.prefs.deviceList.size(), 1);
    EXPECT_EQ(second.prefs.deviceList.at(0)->DisplayName, "Borrowed");
    // Nothing of the private file came along: no correction path, no stored correction data.
    QString correction;
    second.prefs.deviceList.at(0)->GetString("CorrectionFile", correction);
    EXPECT_TRUE(correction.isEmpty()) << qPrintable(correction);
    EXPECT_TRUE(QDir(BundleProfile::documents("CorFiles")).entryList(QDir::Files).isEmpty());
}
