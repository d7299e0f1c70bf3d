/*
 * Checks both directions of a bundle: how incoming presets and settings merge with the user's own,
 * where incoming files may be written, and what a device gives away on export and may bring in on
 * import. Several tests run a table of cases and name the current one with SCOPED_TRACE, so that a
 * failure can be told apart. Tests about paths use real files and symbolic links, because the
 * rules depend on what the disk holds. Two helpers build a correction file and a PNG that the
 * readers accept, so a refusal can be traced to the one thing a case changes.
 */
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

#include <cstring>

namespace {

// Text that does not parse gives a null document, whose object() is empty. A typo in one of the
// tables therefore acts like {} and does not stop the test.
QJsonObject jsonOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The head of a lens correction file of the second format, as the galvo reader accepts it.
QByteArray correctionFileBytes(int length = 33836)
{
    // The zero fill leaves values only in the fields set below. The length must be at least 36,
    // since the double covers bytes 28 to 35.
    QByteArray b(length, '\0');
    // The tag has 11 characters and replaces 11 bytes, so the array keeps its length and the
    // offset used below does not shift.
    b.replace(0, 11, QByteArray("JCZ_COR_2_1"));
    const double unitsPerMm = 400.0;
    // Offset 28 is no multiple of 8, so the double is copied bytewise and not written through a
    // cast pointer.
    std::memcpy(b.data() + 28, &unitsPerMm, sizeof unitsPerMm);
    return b;
}

} // namespace

// The bundle's value takes the plain name and the user's differing value moves to the first free
// number. In the first case B is 2 for the user and 3 in the bundle, so B becomes 3 and "B (1)"
// holds 2. In the third, "B (1)" is already taken by 5, so the user's 2 goes to "B (2)".
TEST(BundlePresets, MergeKeepsTheUsersClashingPresetUnderANumber)
{
    // Equal values are no clash: with B at 2 on both sides the status is "done". Objects are
    // compared whole, so a preset that lacks y is a different one and both versions survive
    // without mixing their members. A null merged text leaves the output unchecked for that case.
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
    // K and "K (1)" to "K (999)" make 1000 keys, which leaves no number up to the limit of 999
    // free.
    for (int n = 1; n <= 999; ++n)
        full.insert(QString("K (%1)").arg(n), n);
    // An empty string stands for "no free name". "New" is not in the object, so it needs no number
    // and the used-up range does not matter to it.
    EXPECT_EQ(UniqueJsonKey(full, "K", 999), "");
    EXPECT_EQ(UniqueJsonKey(full, "New", 999), "New");
    // K is 1 here and 0 in the bundle, so the user's value needs a new name and none is left. The
    // merge reports this instead of losing a preset.
    EXPECT_EQ(MergePresetObjects(full, QJsonObject{{"K", 0}}, nullptr), "error");
}

// No file is created between the first two calls, so the second gets lib_1.ztart only because the
// model remembers the path it handed out. Without that memory, two members of the same name would
// share one target.
TEST(BundleTargets, ReservationsKeepOneBundlesTargetsApart)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ZipActionModel model;
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib.ztart");
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib_1.ztart");
    // This name was never handed out but exists on disk. The search has to pass over both kinds of
    // taken names, which brings it to lib_3.ztart.
    writeFileBytes(folder + "lib_2.ztart", "taken");
    EXPECT_EQ(model.uniqueTargetPath(folder, "lib.ztart"), folder + "lib_3.ztart");
    writeFileBytes(folder + "a.b.czt", "on disk");
    // The number goes before the first dot, not the last, so .b.czt stays whole.
    EXPECT_EQ(model.uniqueTargetPath(folder, "a.b.czt"), folder + "a_1.b.czt");
    // A dangling link counts as taken: writing there would follow it.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", folder + "x.czt"));
    // QFile::exists() returns false for a link whose target is missing, so that test alone would
    // hand out x.czt.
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
    // The file a.cor does not exist yet and still counts as inside, so the check can be made
    // before anything is written. Comparing the start of the path is not enough: linkdir/a.cor
    // begins with the folder's path but leaves it through the link. The link linkfile is refused
    // although its target does not exist.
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
    // The bytes are the key, not the name: other.cor with the bytes of table.cor gets the earlier
    // path back, while table.cor with other bytes gets a new one.
    EXPECT_EQ(StoreUniqueDocumentFile("CorFiles", "other.cor", "correction bytes"), first);
    const QString second = StoreUniqueDocumentFile("CorFiles", "table.cor", "other bytes");
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(second));
    // Names with a folder part, the empty name and ".." are refused with an empty path, so a name
    // cannot lead the file out of its subfolder.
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
    // A buffer has no file name from which save() could tell the format, so the format is given.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

// The flag and the picture answer two questions: the flag tells whether there is icon text at all,
// a null pixmap that no usable picture came of it.
TEST(BundleDevices, IconsAreDecodedOnlyWhenSmall)
{
    bool present = false;
    QPixmap p = BundleDeviceIcon(pngBase64(128, 64), &present);
    EXPECT_TRUE(present);
    // Scaling keeps the proportions: 128 by 64 is halved to 64 by 32.
    EXPECT_EQ(p.size(), QSize(64, 32));
    // A width of 2000 is refused outright, not scaled down.
    EXPECT_TRUE(BundleDeviceIcon(pngBase64(2000, 10), &present).isNull());
    EXPECT_TRUE(present);
    EXPECT_TRUE(BundleDeviceIcon("bm90IGEgcG5n", &present).isNull());
    EXPECT_TRUE(present);
    EXPECT_TRUE(BundleDeviceIcon(QString(), &present).isNull());
    // The flag was true before this call, so the function has to write false itself and cannot
    // rely on the caller's starting value.
    EXPECT_FALSE(present);
}

TEST(BundleDevices, ExportFormEmbedsCorrectionAndVendorIcon)
{
    QTemporaryDir dir;
    const QString cor = dir.filePath("grid.cor");
    writeFileBytes(cor, correctionFileBytes());
    // Both paths are absolute in the user's copy. The export cuts them to Mat.czt and grid.cor,
    // which keeps the folders of this computer out of the bundle.
    const QJsonObject device{{"GUID", "g1"}, {"LastDevLibraryPath", dir.filePath("Mat.czt")},
                             {"Settings", QJsonObject{{"CorrectionFile", cor}}}};
    const QJsonObject plain = DeviceExportJson(device, false, pngBase64(200, 100));
    EXPECT_EQ(plain.value("LastDevLibraryPath").toString(), "Mat.czt");
    const QJsonObject s = plain.value("Settings").toObject();
    EXPECT_EQ(s.value("CorrectionFile").toString(), "grid.cor");
    EXPECT_EQ(QByteArray::fromBase64(s.value("CorrectionData").toString().toLatin1()), correctionFileBytes());
    EXPECT_FALSE(s.contains("DeviceIcon"));

    const QJsonObject vendor = DeviceExportJson(device, true, pngBase64(200, 100));
    const QImage icon = QImage::fromData(QByteArray::fromBase64(
        vendor.value("Settings").toObject().value("DeviceIcon").toString().toLatin1()));
    EXPECT_EQ(icon.size(), QSize(64, 32));
    // An unreadable icon leaves an empty string under the key. A missing key would give an
    // undefined value, which does not equal QJsonValue("").
    EXPECT_EQ(DeviceExportJson(device, true, "garbage").value("Settings").toObject().value("DeviceIcon"), QJsonValue(""));
    QJsonObject own = device;
    // insert() replaces the whole Settings object, so this copy has an icon of its own and no
    // correction file. Its own icon wins over the one passed in.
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

// The correction path of a device may name any file (an imported one, a mistyped one); its
// bytes used to leave with the bundle. Only a correction file within the reader's limit goes.
TEST(BundleDevices, ExportEmbedsOnlyACorrectionFile)
{
    QTemporaryDir dir;
    // The oversized file has a correct head and 0x20000 + 1 = 131073 bytes, so only its length can
    // cause the refusal.
    const struct
    {
        const char *what;
        const char *file;
        QByteArray bytes;
        bool embedded;
    } cases[] = {
        {"a correction file", "lens.cor", correctionFileBytes(), true},
        {"a private text", "notes.txt", "my passwords\n", false},
        {"a correction head on an oversized file", "big.cor", correctionFileBytes(0x20000 + 1), false},
        {"an empty file", "empty.cor", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QLatin1String(c.file));
        writeFileBytes(path, c.bytes);
        const QJsonObject device{{"GUID", "g1"}, {"Settings", QJsonObject{{"CorrectionFile", path}}}};
        const QJsonObject s = DeviceExportJson(device, false, QString()).value("Settings").toObject();
        EXPECT_EQ(s.contains("CorrectionData"), c.embedded);
        // An embedded file needs just its name, as the data travels along. A refused one keeps its
        // full path, so the setting is not changed.
        EXPECT_EQ(s.value("CorrectionFile").toString(), c.embedded ? QLatin1String(c.file) : path);
    }
    // A folder or a pipe is no file to read.
    const QJsonObject folder{{"GUID", "g1"}, {"Settings", QJsonObject{{"CorrectionFile", dir.path()}}}};
    EXPECT_FALSE(DeviceExportJson(folder, false, QString()).value("Settings").toObject().contains("CorrectionData"));
}

TEST(BundleDevices, ImportedDevicesKeepPlainGuidsAndCorrectionPathsOfTheirOwnFolder)
{
    QTemporaryDir dir;
    const QString cor = dir.filePath("CorFiles");
    QDir().mkpath(cor);
    writeFileBytes(cor + "/lens.cor", correctionFileBytes());
    writeFileBytes(dir.filePath("secret.txt"), "secret");
    QFile::link(dir.filePath("secret.txt"), cor + "/link.cor");
    // A path that merely starts with the folder is not enough: /../secret.txt and link.cor both do
    // and lead out of it. A file that is not there yet is accepted, the folder itself is not. The
    // bare name lens.cor lies in no folder and is kept because its data comes with it. A refused
    // path does not cost the device its GUID.
    const struct
    {
        const char *what;
        QString guid;
        QString correction;
        bool withData;
        bool guidKept;
        bool correctionKept;
    } cases[] = {
        {"plain guid, own correction file", "Ab3dE9xZ0q", cor + "/lens.cor", false, true, true},
        {"braced uuid", "{6fe69556-704a-47a0-8f24-c28d936fda47}", QString(), false, true, true},
        {"climbing guid", "../../evil", QString(), false, false, true},
        {"guid with a folder", "a/b", QString(), false, false, true},
        {"guid with a line break", "ab\ncd", QString(), false, false, true},
        {"empty guid", "", QString(), false, false, true},
        {"overlong guid", QString(65, QLatin1Char('a')), QString(), false, false, true},
        {"any local file", "g1", dir.filePath("secret.txt"), false, true, false},
        {"climbing out of the folder", "g1", cor + "/../secret.txt", false, true, false},
        {"a link out of the folder", "g1", cor + "/link.cor", false, true, false},
        {"the folder itself", "g1", cor, false, true, false},
        {"a missing file of the folder", "g1", cor + "/later.cor", false, true, true},
        {"a name with its data is stored later", "g1", "lens.cor", true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject settings{{"CorrectionFile", c.correction}};
        if (c.withData)
            settings.insert("CorrectionData", QString::fromLatin1(correctionFileBytes().toBase64()));
        const QJsonObject device{{"GUID", c.guid}, {"Settings", settings}};
        const QJsonObject taken = BundleImportedDevice(device, cor);
        EXPECT_EQ(taken.value("GUID").toString(), c.guidKept ? c.guid : QString());
        // toString() is empty for a missing key too, so these checks hold whether a refused value
        // is blanked or removed.
        EXPECT_EQ(taken.value("Settings").toObject().value("CorrectionFile").toString(),
                  c.correctionKept ? c.correction : QString());
    }
}

TEST(BundleMembers, ExportedNamesAreNamesTheImportTakes)
{
    // Each "..", slash, backslash or line break becomes one underscore, so "../../" turns into
    // four. Pairs of dots are taken from the left: "..." gives "_" for the first two and keeps the
    // third. A name that is empty or a single dot becomes "_".
    const std::pair<const char *, const char *> cases[] = {
        {"Ab3dE9xZ0q.ztdev", "Ab3dE9xZ0q.ztdev"}, {"../../evil.ztdev", "____evil.ztdev"}, {"a/b\\c", "a_b_c"},
        {"line\nbreak", "line_break"}, {"my..lib.czt", "my_lib.czt"}, {"", "_"}, {".", "_"}, {"...", "_."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        const QString plain = BundlePlainMemberName(QString::fromUtf8(c.first));
        EXPECT_EQ(plain, QString::fromUtf8(c.second));
        // Rewriting and checking are separate functions, and this line ties them together. A
        // stricter check needs a matching change in the rewriting.
        EXPECT_TRUE(IsPlainBundleFileName(plain));
    }
}

// A changed setting is replaced without a numbered copy, unlike a preset: Units goes from 0 to 1.
// Keys that the bundle lacks, such as Language, keep the user's value.
TEST(BundleSettings, ImportKeepsTheUsersOwnKeys)
{
    const QJsonObject current{{"Units", 0}, {"DeviceList", QJsonArray{"mine"}}, {"UpdateServerUrl", "https://a"},
                              {"ArtLibraries", QJsonArray{"/home/me/lib.ztart"}}, {"Language", "en"}};
    // HelpBaseUrl and WindowPosX are not in the user's settings and are still not added, so
    // protection goes by the key and not by whether the user has a value. With nothing else in the
    // bundle, the status is "done".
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
        // The output is filled for "done" as well, with the user's settings unchanged.
        EXPECT_EQ(merged, c.merged);
    }
}
