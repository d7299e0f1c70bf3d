// A user moves a device and an art library to a second, empty profile with one bundle.
#include "ArtBrowser.h"
#include "BundleExportDialog.h"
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
