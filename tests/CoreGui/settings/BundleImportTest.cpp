#include "BundleFormat.h"
#include "BundleImport.h"
#include "ZipActionModel.h"

#include "TestFiles.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QJsonObject jsonOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(BundlePresets, MergeKeepsTheUsersClashingPresetUnderANumber)
{
    const struct
    {
        const char *existing;
        const char *bundle;
        const char *status;
        const char *merged;
    } cases[] = {
        {R"j({"A":1,"B":2})j", R"j({"B":3,"C":4})j", "merge", R"j({"A":1,"B":3,"B (1)":2,"C":4})j"},
        {R"j({"A":1,"B":2})j", R"j({"B":2})j", "done", nullptr},
        {R"j({"B":2,"B (1)":5})j", R"j({"B":3})j", "merge", R"j({"B":3,"B (1)":5,"B (2)":2})j"},
        {R"j({})j", R"j({"P":{"x":1}})j", "merge", R"j({"P":{"x":1}})j"},
        {R"j({"P":{"x":1,"y":2}})j", R"j({"P":{"x":1}})j", "merge", R"j({"P":{"x":1},"P (1)":{"x":1,"y":2}})j"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.existing);
        QJsonObject merged;
        EXPECT_EQ(MergePresetObjects(jsonOf(c.existing), jsonOf(c.bundle), &merged), c.status);
        if (c.merged)
            EXPECT_EQ(merged, jsonOf(c.merged));
    }
    QJsonObject full{{"K", 1}};
    for (int n = 1; n <= 999; ++n)
        full.insert(QString("K (%1)").arg(n), n);
    EXPECT_EQ(UniqueJsonKey(full, "K", 999), "");
    EXPECT_EQ(UniqueJsonKey(full, "New", 999), "New");
    EXPECT_EQ(MergePresetObjects(full, QJsonObject{{"K", 0}}, nullptr), "error");
}

TEST(BundleTargets, ReservationsKeepOneBundlesTargetsApart)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ZipActionModel model;
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib.ztart");
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib_1.ztart");
    writeFileBytes(folder + "lib_2.ztart", "taken");
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib_3.ztart");
    writeFileBytes(folder + "a.b.czt", "on disk");
    EXPECT_EQ(model.uniqueTargetPath(folder, "a.b.czt"), folder + "a_1.b.czt");
    // A dangling link counts as taken: writing there would follow it.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", folder + "x.czt"));
    EXPECT_EQ(model.uniqueTargetPath(folder, "x.czt"), folder + "x_1.czt");
}

TEST(BundleTargets, TargetMustLieInItsFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("CorFiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("other")));
    ASSERT_TRUE(QFile::link(dir.filePath("other"), folder + "/linkdir"));
    ASSERT_TRUE(QFile::link(dir.filePath("victim"), folder + "/linkfile"));
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {folder + "/a.cor", true},
        {folder + "/../a.cor", false},
        {folder + "/linkdir/a.cor", false},
        {folder + "/linkfile", false},
        {dir.filePath("other/a.cor"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BundleTargetInFolder(folder, c.path), c.inside) << qPrintable(c.path);
}

TEST(BundleTargets, StoredDocumentFileIsReusedWhenIdentical)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString first = StoreUniqueDocumentFile("CorFiles", "table.cor", "correction bytes");
    ASSERT_FALSE(first.isEmpty());
    // The name ends in the first 16 hex digits of the SHA-1 of the bytes (from sha1sum), then the suffix.
    EXPECT_TRUE(first.endsWith("/Zentrel/CorFiles/table.27374e7e9b9e2087.cor")) << qPrintable(first);
    EXPECT_EQ(StoreUniqueDocumentFile("CorFiles", "other.cor", "correction bytes"), first);
    const QString second = StoreUniqueDocumentFile("CorFiles", "table.cor", "other bytes");
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(second));
    for (const char *bad : {"../x.cor", "a/b.cor", "", ".."})
        EXPECT_TRUE(StoreUniqueDocumentFile("CorFiles", bad, "x").isEmpty()) << bad;
    QDir(DocumentsSubfolder(QString())).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

namespace {

QString pngBase64(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

TEST(BundleDevices, IconsAreDecodedOnlyWhenSmall)
{
    bool present = false;
    QPixmap p = BundleDeviceIcon(pngBase64(128, 64), &present);
    EXPECT_TRUE(present);
    EXPECT_EQ(p.size(), QSize(64, 32));
    EXPECT_TRUE(BundleDeviceIcon(pngBase64(2000, 10), &present).isNull());
    EXPECT_TRUE(present);
    EXPECT_TRUE(BundleDeviceIcon("bm90IGEgcG5n", &present).isNull());
    EXPECT_TRUE(present);
    EXPECT_TRUE(BundleDeviceIcon(QString(), &present).isNull());
    EXPECT_FALSE(present);
}

TEST(BundleDevices, ExportFormEmbedsCorrectionAndVendorIcon)
{
    QTemporaryDir dir;
    const QString cor = dir.filePath("grid.cor");
    writeFileBytes(cor, "CORR");
    const QJsonObject device{{"GUID", "g1"}, {"LastDevLibraryPath", dir.filePath("Mat.czt")},
                             {"Settings", QJsonObject{{"CorrectionFile", cor}}}};
    const QJsonObject plain = DeviceExportJson(device, false, pngBase64(200, 100));
    EXPECT_EQ(plain.value("LastDevLibraryPath").toString(), "Mat.czt");
    const QJsonObject s = plain.value("Settings").toObject();
    EXPECT_EQ(s.value("CorrectionFile").toString(), "grid.cor");
    EXPECT_EQ(s.value("CorrectionData").toString(), "Q09SUg==");
    EXPECT_FALSE(s.contains("DeviceIcon"));

    const QJsonObject vendor = DeviceExportJson(device, true, pngBase64(200, 100));
    const QImage icon = QImage::fromData(QByteArray::fromBase64(
        vendor.value("Settings").toObject().value("DeviceIcon").toString().toLatin1()));
    EXPECT_EQ(icon.size(), QSize(64, 32));
    EXPECT_EQ(DeviceExportJson(device, true, "garbage").value("Settings").toObject().value("DeviceIcon"), QJsonValue(""));
    QJsonObject own = device;
    own.insert("Settings", QJsonObject{{"DeviceIcon", "mine"}});
    EXPECT_EQ(DeviceExportJson(own, true, pngBase64(10, 10)).value("Settings").toObject().value("DeviceIcon"),
              QJsonValue("mine"));

    // A correction file that is gone stays as it was, with no data.
    QJsonObject missing = device;
    missing.insert("Settings", QJsonObject{{"CorrectionFile", dir.filePath("gone.cor")}});
    const QJsonObject m = DeviceExportJson(missing, false, QString()).value("Settings").toObject();
    EXPECT_EQ(m.value("CorrectionFile").toString(), dir.filePath("gone.cor"));
    EXPECT_FALSE(m.contains("CorrectionData"));
}

TEST(BundleSettings, ImportKeepsTheUsersOwnKeys)
{
    const QJsonObject current{{"Units", 0}, {"DeviceList", QJsonArray{"mine"}}, {"UpdateServerUrl", "https://a"},
                              {"ArtLibraries", QJsonArray{"/home/me/lib.ztart"}}, {"Language", "en"}};
    const struct
    {
        const char *what;
        QJsonObject bundle;
        const char *status;
        QJsonObject merged;
    } cases[] = {
        {"equal values", QJsonObject{{"Units", 0}}, "done", current},
        {"a changed value",
         QJsonObject{{"Units", 1}, {"Extra", true}},
         "merge",
         QJsonObject{{"Units", 1}, {"Extra", true}, {"DeviceList", QJsonArray{"mine"}}, {"UpdateServerUrl", "https://a"},
                     {"ArtLibraries", QJsonArray{"/home/me/lib.ztart"}}, {"Language", "en"}}},
        {"protected keys only",
         QJsonObject{{"DeviceList", QJsonArray{}}, {"UpdateServerUrl", "https://evil"}, {"HelpBaseUrl", "https://evil"},
                     {"ArtLibraries", QJsonArray{"/tmp/x"}}, {"WindowPosX", 5}},
         "done", current},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject merged;
        EXPECT_EQ(MergeBundleSettings(current, c.bundle, &merged), c.status);
        EXPECT_EQ(merged, c.merged);
    }
}
