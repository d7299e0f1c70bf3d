/*
 * Checks that bundle archives survive the trip from writer to reader, and that damaged, oversized
 * or misleading input is refused without leaving a file behind. The archive tests write through
 * ZipWriter or build bytes with handMadeZip, then open them with ZipReader, from a path or from
 * memory. The manifest tests store a JSON manifest in an archive and read it with
 * ReadBundleManifest, which fills a list of ZipAction pointers that the test has to delete. The
 * last test runs a whole export, from a ZipActionModel through WriteBundleArchive and back. Each
 * test works in its own QTemporaryDir, so they share no state.
 */
#include "BundleFormat.h"
#include "ZipActionModel.h"
#include "ZipReader.h"
#include "ZipWriter.h"

#include "HandMadeZip.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>


TEST(ZipArchive, WrittenMembersReadBackCaseBlind)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("Mat.czt");
    writeFileBytes(src, QByteArray(5000, 'm'));
    const QString path = dir.filePath("out.ztzip");
    {
        // The writer lives in its own scope and is closed there, so the archive is complete on
        // disk before the reader opens the same path.
        ZipWriter w(path);
        ASSERT_TRUE(w.isOpen());
        EXPECT_TRUE(w.addData(QString::fromUtf8("Réglages.ztprefs"), "{\"a\":1}"));
        EXPECT_TRUE(w.addFile("Mat.czt", src));
        EXPECT_TRUE(w.addData("empty", QByteArray()));
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(w.failedMembers().isEmpty());
    }
    ZipReader r(path);
    ASSERT_TRUE(r.isOpen());
    bool ok = false;
    // Case differs in the first letter and the extension, while the accented letter is the same in
    // both names. The stored name still has to be found.
    EXPECT_EQ(r.readMember(QString::fromUtf8("réglages.ZTPREFS"), BundleParsedLimit, &ok), "{\"a\":1}");
    EXPECT_TRUE(ok);
    // An empty member and an absent one both return empty bytes; the ok flag alone tells them
    // apart.
    EXPECT_TRUE(r.readMember("empty", 10, &ok).isEmpty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(r.readMember("absent", 10, &ok).isEmpty());
    EXPECT_FALSE(ok);
    // The member holds 5000 bytes, so a limit of 4999 is one too few. The read then fails as a
    // whole and does not return the first 4999 bytes.
    EXPECT_TRUE(r.readMember("Mat.czt", 4999, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(r.sameContent("mat.czt", src));
    const QString other = dir.filePath("other");
    // 4999 + 1 bytes give the same length as the member, with a difference in the last byte, so
    // comparing sizes or only the start would wrongly report a match.
    writeFileBytes(other, QByteArray(4999, 'm') + 'x');
    EXPECT_FALSE(r.sameContent("Mat.czt", other));
    EXPECT_FALSE(r.sameContent("Mat.czt", dir.path()));

    const QString target = dir.filePath("copy.czt");
    EXPECT_TRUE(r.extractTo("Mat.czt", target, BundleFileLimit));
    EXPECT_EQ(readFileBytes(target), QByteArray(5000, 'm'));
    // Deflate at the highest level, as the format asks.
    zip_t *za = zip_open(path.toUtf8().constData(), ZIP_RDONLY, nullptr);
    ASSERT_TRUE(za);
    zip_stat_t st;
    // libzip is asked directly because the compression method cannot be seen through the reader's
    // calls used here. zip_discard then closes the archive without writing anything.
    ASSERT_EQ(zip_stat(za, "Mat.czt", 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    zip_discard(za);
}

TEST(ZipArchive, FailedAddsAndCloseAreReportedAndLeaveNoFile)
{
    QTemporaryDir dir;
    {
        // A folder that does not exist: nothing opens, every add fails.
        ZipWriter w(dir.filePath("no/such/folder/out.ztzip"));
        EXPECT_FALSE(w.isOpen());
        EXPECT_FALSE(w.addData("a", "b"));
        EXPECT_FALSE(w.close());
        EXPECT_FALSE(w.errorText().isEmpty());
    }
    const QString path = dir.filePath("out.ztzip");
    {
        ZipWriter w(path);
        EXPECT_FALSE(w.addFile("gone.czt", dir.filePath("gone.czt")));
        EXPECT_TRUE(w.addData("a", "b"));
        EXPECT_FALSE(w.addData("a", "again")); // a member name is used once
        // Failures are listed in the order they happened. The name "a" is there for its refused
        // second add, although its first add succeeded.
        EXPECT_EQ(w.failedMembers(), (QStringList{"gone.czt", "a"}));
        // A failed add does not make close() fail: the archive is still written with the members
        // that went in. A caller that needs them all must look at failedMembers() too.
        EXPECT_TRUE(w.close());
    }
    // Closing into a folder that vanished: false, and no partial archive anywhere.
    const QString sub = dir.filePath("sub");
    ASSERT_TRUE(QDir().mkdir(sub));
    {
        ZipWriter w(sub + "/late.ztzip");
        ASSERT_TRUE(w.isOpen());
        EXPECT_TRUE(w.addData("m", QByteArray(100, 'x')));
        // The folder goes after the add was accepted, so close() is the first call that can report
        // the loss.
        ASSERT_TRUE(QDir(sub).removeRecursively());
        EXPECT_FALSE(w.close());
    }
    EXPECT_FALSE(QFile::exists(sub + "/late.ztzip"));
}

TEST(ZipArchive, BadArchivesOpenAsNothing)
{
    QTemporaryDir dir;
    const QString good = handMadeZip(dir.filePath("good.zip"), {{"a.txt", QByteArray(20000, 'a')}});
    ASSERT_FALSE(good.isEmpty());
    const QByteArray bytes = readFileBytes(good);
    // The cases damage one valid archive or replace it. A zip end record without a comment takes
    // 22 bytes, so cutting 30 removes it and 8 bytes of the central directory before it.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", bytes.left(bytes.size() / 2)},
        {"no central directory", bytes.left(bytes.size() - 30)},
        {"not a zip", "hello world"},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = dir.filePath("bad.zip");
        writeFileBytes(p, c.bytes);
        ZipReader r(p);
        EXPECT_FALSE(r.isOpen());
        EXPECT_TRUE(r.readMember("a.txt", BundleParsedLimit).isEmpty());
        EXPECT_FALSE(r.extractTo("a.txt", dir.filePath("t"), BundleFileLimit));
        // The same bytes are opened from memory as well, since a reader can be built without a
        // path and has to refuse them in the same way.
        ZipReader m(c.bytes, 0);
        EXPECT_FALSE(m.isOpen());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("t")));
}

// A bundle named by a drop or a command could be a pipe, whose open blocks the window for good.
TEST(ZipArchive, APipeOrAFolderIsNoArchive)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.ztzip");
    // The assertion matters: without the pipe the path would not exist, and the reader would
    // refuse it for another reason. If the reader ever opened the pipe, this test would hang
    // instead of failing, as no writer is there to release it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        ZipReader r(path);
        EXPECT_FALSE(r.isOpen());
    }
}

TEST(ZipArchive, CorruptMemberDataFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // The marker text sits behind 30000 good bytes, so the damage comes at the very end of the
    // member, after nearly all of it could have been copied to a target.
    const QByteArray payload = QByteArray(30000, 'q') + QByteArray("tail-of-member");
    const QString good = handMadeZip(dir.filePath("good.zip"), {{"m.bin", payload}}, -1);
    QByteArray bytes = readFileBytes(good);
    // Flip a byte inside the stored data so only the checksum shows it.
    const int at = bytes.indexOf("tail-of-member");
    // Finding the text in the raw file also proves that the member is stored uncompressed; in
    // deflated data the search would not be expected to find it.
    ASSERT_GT(at, 0);
    bytes[at] = 'X';
    ZipReader r(bytes, 0);
    ASSERT_TRUE(r.isOpen());
    // Starts as true, so the later false shows that readMember set the flag itself.
    bool ok = true;
    EXPECT_TRUE(r.readMember("m.bin", BundleFileLimit, &ok).isEmpty());
    EXPECT_FALSE(ok);
    const QString target = dir.filePath("keep.bin");
    writeFileBytes(target, "old content");
    EXPECT_FALSE(r.extractTo("m.bin", target, BundleFileLimit));
    // The checksum can be judged only after the last byte, so the old file has to stay in place
    // until the whole member has been read and checked.
    EXPECT_EQ(readFileBytes(target), "old content");
}

TEST(ZipArchive, LimitsCountInflatedBytes)
{
    QTemporaryDir dir;
    // 200 MiB of zeros deflate to a few hundred kilobytes.
    const QString path = handMadeZip(dir.filePath("big.zip"), {{"big.czt", QByteArray(200 * 1048576, '\0')}});
    ASSERT_FALSE(path.isEmpty());
    ZipReader r(path);
    ASSERT_TRUE(r.isOpen());
    // Two limits are tried on the same 209715200 bytes: one for members read into memory, one for
    // members extracted to disk. Measuring the small compressed size would let both pass.
    EXPECT_TRUE(r.readMember("big.czt", BundleParsedLimit).isEmpty());
    const QString target = dir.filePath("big.czt");
    EXPECT_FALSE(r.extractTo("big.czt", target, BundleFileLimit));
    EXPECT_FALSE(QFile::exists(target));
    // big.zip is the one file that may be listed, so a partial extraction left under another name
    // fails here too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).size() == 1);
}

TEST(ZipArchive, ExtractNeverWritesThroughASymlink)
{
    QTemporaryDir dir;
    const QString path = handMadeZip(dir.filePath("b.zip"), {{"hotkeys.json", "evil"}});
    const QString victim = dir.filePath("victim");
    writeFileBytes(victim, "precious");
    const QString link = dir.filePath("hotkeys.json");
    ASSERT_TRUE(QFile::link(victim, link));
    ZipReader r(path);
    // The link stands where the extracted file would go. Opening it for writing would follow it
    // and replace the content of victim.
    EXPECT_FALSE(r.extractTo("hotkeys.json", link, BundleFileLimit));
    EXPECT_EQ(readFileBytes(victim), "precious");
    // A dangling link is refused too.
    ASSERT_TRUE(QFile::remove(victim));
    EXPECT_FALSE(r.extractTo("hotkeys.json", link, BundleFileLimit));
    // Writing through a dangling link would create the file it points to, so victim must still be
    // absent.
    EXPECT_FALSE(QFile::exists(victim));
}

namespace {

// Wraps entries in the outer object a bundle manifest has, with valid version fields, so that a
// case can spoil one part and leave the rest readable.
QByteArray manifestWith(const QJsonArray &entries, const QString &appVersion = "1.7.00")
{
    const QJsonObject body{{"version", QJsonObject{{"Bundle", "1.0"}, {"Zentrel", appVersion}}},
                           {"manifest", entries},
                           {"guid", "x"}};
    return QJsonDocument(QJsonObject{{"ZentrelSoftware", body}}).toJson();
}

} // namespace

TEST(BundleManifestRead, ExportedManifestReadsBack)
{
    QTemporaryDir dir;
    ZipAction root;
    auto *e = new ZipAction;
    e->properties = {{"class", "writer"}, {"checked", true}, {"name", "Mat"}, {"filename", "Mat.czt"},
                     {"source", "Mat.czt"}, {"group", "Material Libraries"}, {"action", "import-cutlib"},
                     {"size", 3}};
    root.children.append(e);
    // The parent is set by hand because the entry is appended straight to the children list.
    e->parent = &root;
    const QString path = dir.filePath("b.ztzip");
    {
        ZipWriter w(path);
        w.addData("Mat.czt", "abc");
        w.addData(BundleManifestName, BundleManifestDocument(root, "1.8.00", BundleToken()));
        ASSERT_TRUE(w.close());
    }
    ZipReader r(path);
    QVector<ZipAction *> entries;
    BundleVersionCheck check;
    ASSERT_TRUE(ReadBundleManifest(r, "1.7.00", entries, &check));
    // The manifest was written for 1.8.00 and is read by 1.7.00. A newer bundle is reported
    // through check, yet its entries are still read.
    EXPECT_EQ(check, BundleVersionCheck::Newer);
    ASSERT_EQ(entries.size(), 1);
    // The list holds raw pointers that the caller owns, so the entry is handed to a unique_ptr
    // before further checks.
    std::unique_ptr<ZipAction> got(entries.first());
    EXPECT_EQ(got->properties.value("filename").toString(), "Mat.czt");
    EXPECT_EQ(got->properties.value("size").toInt(), 3);
    EXPECT_FALSE(got->properties.contains("status"));
    EXPECT_EQ(r.readMember(got->properties.value("filename").toString(), BundleParsedLimit), "abc");
}

TEST(BundleManifestRead, HostileManifests)
{
    QTemporaryDir dir;
    QJsonArray many;
    // The loop runs up to and including the limit, which gives one entry more than is allowed.
    for (int i = 0; i <= BundleManifestEntryLimit; ++i)
        many.append(QJsonObject{{"filename", "a"}});
    const struct
    {
        const char *what;
        QByteArray manifest;
        bool reads;
        // The expected status of each entry that is read, in order. In the first case six values
        // give five statuses: four bad or absent file names are kept and marked "error", the good
        // one has no status, and the bare number 7 is dropped. A manifest refused as a whole gives
        // no entries.
        QStringList statuses;
    } cases[] = {
        {"path in names",
         manifestWith({QJsonObject{{"filename", "../x"}}, QJsonObject{{"filename", "ok.czt"}, {"source", "/etc/passwd"}},
                       QJsonObject{{"filename", "ok.czt"}, {"source", "sub\\x"}}, QJsonObject{{"source", "a"}},
                       QJsonObject{{"filename", "fine.ztart"}}, 7}),
         true, {"error", "error", "error", "error", ""}},
        {"too many entries", manifestWith(many), false, {}},
        {"two-part version", manifestWith({}, "1.6"), false, {}},
        {"not an object", "[1,2]", false, {}},
        {"manifest not an array",
         QJsonDocument(QJsonObject{{"ZentrelSoftware", QJsonObject{{"version", QJsonObject{{"Bundle", "1.0"}, {"Zentrel", "1.7.0"}}},
                                                                   {"manifest", "x"}}}}).toJson(),
         false, {}},
        {"over a MiB", manifestWith({QJsonObject{{"note", QString(1048576, 'n')}}}), false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = handMadeZip(dir.filePath("m.zip"), {{BundleManifestName, c.manifest}});
        ASSERT_FALSE(path.isEmpty());
        ZipReader r(path);
        QVector<ZipAction *> entries;
        EXPECT_EQ(ReadBundleManifest(r, "1.7.00", entries), c.reads);
        QStringList statuses;
        for (ZipAction *e : entries) {
            statuses << e->properties.value("status").toString();
            delete e;
        }
        EXPECT_EQ(statuses, c.statuses);
    }
}

TEST(BundleWrite, ExportReadsBackAndFailuresLeaveNoBundle)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a"));
    QDir().mkpath(dir.filePath("b"));
    writeFileBytes(dir.filePath("a/Mat.czt"), "first");
    writeFileBytes(dir.filePath("b/Mat.czt"), "second");
    writeFileBytes(dir.filePath("vendor.json"), "{}");
    ZipActionModel model;
    model.addToGroup(makeDataAction("Settings", "settings.ztprefs", "prefs", "{\"Units\":1}"), "Application");
    // Both files are called Mat.czt, so the second needs another member name. A file action is
    // read when the bundle is written, which is why deleting the file later makes an export fail.
    model.addToGroup(makeFileAction(dir.filePath("a/Mat.czt"), "a"), "Material Libraries");
    model.addToGroup(makeFileAction(dir.filePath("b/Mat.czt"), "b"), "Material Libraries");
    // Progress comes in thousandths of the bytes to store. Of 22 bytes, 11 give 500, 16 give 727
    // (rounded down) and 22 give 1000. The vendor file and the manifest add no step.
    QVector<int> steps;
    QString problem;
    const QString path = dir.filePath("out.ztvendor");
    ASSERT_TRUE(WriteBundleArchive(model.rootAction, path, dir.filePath("vendor.json"), "1.7.00",
                                   [&](int v) { steps << v; }, &problem)) << qPrintable(problem);
    // 11 + 5 + 6 bytes in all.
    EXPECT_EQ(steps, (QVector<int>{500, 727, 1000}));
    ZipReader r(path);
    QVector<ZipAction *> entries;
    ASSERT_TRUE(ReadBundleManifest(r, "1.7.00", entries));
    QStringList files;
    for (ZipAction *e : entries) {
        files << e->properties.value("filename").toString();
        delete e;
    }
    EXPECT_EQ(files, (QStringList{"settings.ztprefs", "Mat.czt", "Mat_1.czt"}));
    EXPECT_EQ(r.readMember("Mat_1.czt", 100), "second");
    // The vendor file is stored as a member but is not among the manifest entries checked above.
    EXPECT_EQ(r.readMember("vendor.json", 100), "{}");

    // A library that vanished since the tree was built: no bundle, and the failure is named.
    ASSERT_TRUE(QFile::remove(dir.filePath("b/Mat.czt")));
    const QString failed = dir.filePath("failed.ztzip");
    EXPECT_FALSE(WriteBundleArchive(model.rootAction, failed, QString(), "1.7.00", {}, &problem));
    // The problem names the member inside the bundle, not the path on disk, which ends in Mat.czt.
    EXPECT_EQ(problem, "Mat_1.czt");
    EXPECT_FALSE(QFile::exists(failed));
    EXPECT_FALSE(WriteBundleArchive(model.rootAction, dir.filePath("nowhere/x.ztzip"), QString(), "1.7.00", {}, &problem));
    EXPECT_FALSE(problem.isEmpty());

    // Everything unchecked: only the manifest.
    model.rootAction.forEach([](ZipAction *n) { n->properties.insert("checked", false); });
    const QString empty = dir.filePath("empty.ztzip");
    ASSERT_TRUE(WriteBundleArchive(model.rootAction, empty, QString(), "1.7.00", {}, &problem));
    zip_t *za = zip_open(empty.toUtf8().constData(), ZIP_RDONLY, nullptr);
    ASSERT_TRUE(za);
    EXPECT_EQ(zip_get_num_entries(za, 0), 1);
    EXPECT_STREQ(zip_get_name(za, 0, 0), "ZentrelSoftware.json");
    zip_discard(za);
}
