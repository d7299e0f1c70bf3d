// The art library file and its model, over real files in a temporary folder.
#include "ArtLibraryFixtures.h"

#include "DialogScript.h"
#include "GroupShape.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "RectShape.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <memory>

namespace {

// Exercises ArtLibrary on real files in the fixture's temporary folder, checking the model in
// memory as well as the bytes on disk. Some tests build a library through create(), addShapes()
// and save() by way of libraryWith(), others lay out the bytes by hand with artFile() so that
// loading is tested apart from saving. Added graphics stay pending until save(), so a test that
// reads a design back must save first. The later fixtures add the static list of loaded libraries
// and a scripted import; the base SetUp() and TearDown() reset the list, the importer and
// GlobalPrefs between tests.
class ArtLibraryFile : public ArtLibraryTestBase
{
protected:
    // A library made with create() and the given graphics added as rectangles and saved.
    std::unique_ptr<ArtLibrary> libraryWith(const QString &name, const QVector<QPair<QString, QSizeF>> &graphics)
    {
        auto library = std::make_unique<ArtLibrary>();
        // The checks in this helper are EXPECT and not ASSERT because ASSERT returns without a
        // value, which does not compile in a function that returns one.
        EXPECT_TRUE(library->create(file(name)));
        for (const auto &g : graphics) {
            // The rectangle dies at the end of each pass, before save() runs, so the save can
            // depend only on what addShapes() took from it.
            RectShape rect(float(g.second.width()), float(g.second.height()));
            EXPECT_TRUE(library->addShapes({&rect}, g.first)) << qPrintable(g.first);
        }
        // With an empty list of graphics this still leaves a valid file of just the header, which
        // some tests use as their starting point.
        EXPECT_TRUE(library->save());
        return library;
    }

    static QByteArray designOf(const ArtLibrary &library, const QString &name)
    {
        QByteArray design;
        // A name that is not in the library gives a negative index, which readDesign() refuses;
        // the caller then sees a failed check and gets an empty array.
        EXPECT_TRUE(library.readDesign(library.indexOf(name), design)) << qPrintable(name);
        return design;
    }
};

TEST_F(ArtLibraryFile, AnEmptyLibraryIsEightBytesAndSavesBackTheSame)
{
    // Two big-endian 32-bit values: the index offset, 8, which is right behind the header, and the
    // record count, 0.
    const QByteArray empty = QByteArray::fromHex("0000000800000000");
    writeFileBytes(file("empty.ztart"), empty);
    ArtLibrary library;
    ASSERT_TRUE(library.load(file("empty.ztart")));
    EXPECT_EQ(library.entryCount(), 0);
    EXPECT_EQ(library.name(), QStringLiteral("empty"));
    ASSERT_TRUE(library.save());
    EXPECT_EQ(readFileBytes(file("empty.ztart")), empty);

    ArtLibrary made;
    ASSERT_TRUE(made.create(file("new.ztart")));
    // create() has written the file by itself here, as no save() was called on this library.
    EXPECT_EQ(readFileBytes(file("new.ztart")), empty);
}

TEST_F(ArtLibraryFile, RecordsInAnyOrderLoadSortedAndACaseTwinIsDropped)
{
    // Star and STAR are the same name to the library. The one that comes first in the file stays,
    // so the result has three entries and keeps the spelling Star.
    writeFileBytes(file("lib.ztart"), artFileOf({"Zebra", "Star", "apple", "STAR"}));
    ArtLibrary library;
    ASSERT_TRUE(library.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(library), QStringList({"apple", "Star", "Zebra"}));
}

TEST_F(ArtLibraryFile, NamesSortNaturallyAndWithoutRegardToCase)
{
    // Hand order: digit runs by value, the longer of equal runs first, letters upper-cased
    // ('9' 0x39 before 'A' 0x41).
    auto library = libraryWith("lib.ztart", {{"x10", {1, 1}}, {"B", {1, 1}}, {"7", {1, 1}}, {"10", {1, 1}},
                                             {"a", {1, 1}}, {"9", {1, 1}}, {"x9", {1, 1}}, {"007", {1, 1}}});
    // 007 and 7 have equal value, so the longer run leads; 9 comes before 10 by value where a
    // plain text comparison would put 10 first. The same rule applies inside a name, which puts x9
    // before x10.
    const QStringList sorted = {"007", "7", "9", "10", "a", "B", "x9", "x10"};
    EXPECT_EQ(artEntryNames(*library), sorted);
    ArtLibrary again;
    ASSERT_TRUE(again.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(again), sorted);

    // A hit gives the index whatever the case of the letters. A miss gives the complement of the
    // place where the name would go: 8 belongs between 7 at 1 and 9 at 2, so the answer is ~2,
    // which is -3. The complement keeps a miss at place 0 (~0 is -1) distinct from a hit at 0, so
    // callers can test the sign.
    const struct
    {
        const char *name;
        int index;
    } lookups[] = {{"A", 4}, {"b", 5}, {"X10", 7}, {"8", ~2}, {"c", ~6}, {"", ~0}};
    for (const auto &l : lookups)
        EXPECT_EQ(again.indexOf(QString::fromLatin1(l.name)), l.index) << l.name;
}

TEST_F(ArtLibraryFile, NamesAreFiftyTwoUnitsWithoutTerminator)
{
    const QString exact(52, QLatin1Char('e'));
    // This name has 57 units, of which the record can hold the first 52.
    const QString longer = QString(52, QLatin1Char('l')) + QStringLiteral("-tail");
    auto library = libraryWith("names.ztart", {{exact, {1, 1}}, {longer, {1, 1}}});
    const QByteArray bytes = readFileBytes(file("names.ztart"));
    const quint32 indexOffset = qFromBigEndian<quint32>(bytes.constData());
    // A record takes 136 bytes: 52 name units of 2 bytes make 104, four 32-bit integers 16 and two
    // doubles 16. The last name unit therefore starts 102 bytes into its record.
    for (int r = 0; r < 2; ++r) {
        // The 52nd unit of both records is a letter: no room was kept for a zero.
        const int lastUnit = int(indexOffset) + r * 136 + 51 * 2;
        EXPECT_NE(qFromBigEndian<quint16>(bytes.constData() + lastUnit), 0) << r;
    }
    ArtLibrary again;
    ASSERT_TRUE(again.load(file("names.ztart")));
    EXPECT_EQ(artEntryNames(again), QStringList({exact, longer.left(52)}));
}

TEST_F(ArtLibraryFile, ASaveLaysBlobsEndToEndWithTheIndexLast)
{
    // This first save puts two graphics on disk. The second one below has to carry their blobs
    // over from the old file and combine them with the pending blobs of the third.
    auto library = libraryWith("lib.ztart", {{"one", {30, 20}}, {"two", {5, 8}}});
    RectShape third(3, 4);
    ASSERT_TRUE(library->addShapes({&third}, "three"));
    ASSERT_TRUE(library->save());
    const QByteArray bytes = readFileBytes(file("lib.ztart"));
    qint64 total = 0;
    // Entries are walked in sorted order: one, three, two. The graphic added last lands in the
    // middle, so the offsets of two must have moved, and the entries in memory must show the new
    // places and not those of the first save.
    for (int i = 0; i < library->entryCount(); ++i) {
        const ArtEntry *e = library->entryAt(i);
        EXPECT_EQ(e->designOffset, e->thumbOffset + e->thumbSize) << qPrintable(e->name);
        EXPECT_EQ(e->thumbOffset, 8 + total) << qPrintable(e->name);
        total += e->thumbSize + e->designSize;
    }
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData()), quint32(8 + total));
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 4), 3u);
    // Header, blobs and three records of 136 bytes account for the whole file, so there is no
    // padding and nothing of the old layout is left behind.
    EXPECT_EQ(bytes.size(), 8 + total + 3 * 136);
    EXPECT_EQ(library->pendingBytes(), 0);

    ArtLibrary again;
    ASSERT_TRUE(again.load(file("lib.ztart")));
    const ArtEntry *one = again.entryAt(again.indexOf("one"));
    ASSERT_TRUE(one);
    EXPECT_FLOAT_EQ(one->width, 30.0f);
    EXPECT_FLOAT_EQ(one->height, 20.0f);
    const QByteArray design = designOf(again, "one");
    EXPECT_TRUE(design.contains("<ZentrelShapes")) << design.left(200).constData();
    EXPECT_TRUE(design.contains("FormatVersion=\"1\""));
    QByteArray thumb;
    ASSERT_TRUE(again.readThumbnail(again.indexOf("one"), thumb));
    // The thumbnail is a 256 pixel square although the graphic measures 30 by 20.
    EXPECT_EQ(ArtLibrary::decodeThumbnail(thumb).size(), QSize(256, 256));
}

TEST_F(ArtLibraryFile, AddShapesRefusesAnEmptyListAUsedNameAndAReadOnlyFile)
{
    auto library = libraryWith("lib.ztart", {{"Star", {1, 1}}});
    RectShape rect(2, 2);
    // Each of these three calls fails for its own reason: no shapes, the exact name, and the same
    // name in other case. The two checks after them make sure that a refused call leaves neither
    // an entry nor pending bytes.
    EXPECT_FALSE(library->addShapes({}, "fresh"));
    EXPECT_FALSE(library->addShapes({&rect}, "Star"));
    EXPECT_FALSE(library->addShapes({&rect}, "sTAR"));
    EXPECT_EQ(library->entryCount(), 1);
    EXPECT_EQ(library->pendingBytes(), 0);

    ASSERT_TRUE(QFile::copy(file("lib.ztart"), file("ro.ztart")));
    // The copy has to exist before the guard changes its mode, and the guard has to be in place
    // before the library loads the file. It is undone at the end of the test body, before
    // TearDown().
    ReadOnlyFile guard(file("ro.ztart"));
    // For root the guard depends on chattr, which may be absent or unsupported by the file system.
    // The refusals below would then not happen, so the test is skipped instead of failing.
    if (!guard.holds())
        GTEST_SKIP() << "no way to make a file read-only for this user";
    ArtLibrary readOnly;
    ASSERT_TRUE(readOnly.load(file("ro.ztart")));
    EXPECT_FALSE(readOnly.isWritable());
    EXPECT_FALSE(readOnly.addShapes({&rect}, "fresh"));
    EXPECT_FALSE(readOnly.removeEntry(0));
    EXPECT_FALSE(readOnly.renameEntry(0, "Other"));
    EXPECT_FALSE(readOnly.save());
    EXPECT_EQ(artEntryNames(readOnly), QStringList({"Star"}));
    // Still usable for placing.
    EXPECT_FALSE(designOf(readOnly, "Star").isEmpty());
}

TEST_F(ArtLibraryFile, RenameMovesToTheSortedPlaceButACaseChangeStaysPut)
{
    auto library = libraryWith("lib.ztart", {{"a", {1, 1}}, {"c", {1, 1}}, {"e", {1, 1}}});
    // A value that is no index, so that a call which leaves the out parameter alone can be told
    // from one that writes it.
    int at = -7;
    // The new place is counted with the old entry taken out: without a the list is c, e, and d
    // goes in at 1.
    ASSERT_TRUE(library->renameEntry(0, "d", &at));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(artEntryNames(*library), QStringList({"c", "d", "e"}));
    // Index 2 is e. Without it the list is c, d, so b goes to the front.
    ASSERT_TRUE(library->renameEntry(2, "b", &at));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(artEntryNames(*library), QStringList({"b", "c", "d"}));

    at = -7;
    ASSERT_TRUE(library->renameEntry(1, "C", &at));
    EXPECT_EQ(at, -7) << "a case-only rename leaves the out index alone";
    EXPECT_EQ(artEntryNames(*library), QStringList({"b", "C", "d"}));
    // D clashes with the d held by another entry, while C above was accepted because the only
    // match was the entry being renamed.
    EXPECT_FALSE(library->renameEntry(0, "D"));
    // The list has three entries, so index 3 is one past the end.
    EXPECT_FALSE(library->renameEntry(3, "z"));
}

// A removed or renamed graphic that was never saved must take its blobs along, or the save
// pairs the next graphic with them.
TEST_F(ArtLibraryFile, PendingBlobsFollowRemovalsAndRenames)
{
    // The reference graphics have the same sizes as B and D below. Their designs can be compared
    // byte for byte, since the design does not depend on the name the graphic has in the library.
    auto reference = libraryWith("ref.ztart", {{"B", {40, 10}}, {"D", {7, 70}}});
    const QByteArray designB = designOf(*reference, "B");
    const QByteArray designD = designOf(*reference, "D");
    // If the two designs were equal, blobs swapped between the graphics would pass the checks at
    // the end.
    ASSERT_NE(designB, designD);

    auto library = libraryWith("lib.ztart", {});
    RectShape a(1, 1), b(40, 10), d(7, 70);
    ASSERT_TRUE(library->addShapes({&a}, "A"));
    ASSERT_TRUE(library->addShapes({&b}, "B"));
    ASSERT_TRUE(library->addShapes({&d}, "D"));
    ASSERT_TRUE(library->removeEntry(library->indexOf("A")));
    // The rename turns the sorted order into D, Z although B was added before D. A save that
    // paired blobs with entries by order of adding would give each graphic the other's design.
    ASSERT_TRUE(library->renameEntry(library->indexOf("B"), "Z"));
    EXPECT_EQ(int(library->pendingEntries().size()), 2);
    ASSERT_TRUE(library->save());

    ArtLibrary again;
    ASSERT_TRUE(again.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(again), QStringList({"D", "Z"}));
    EXPECT_EQ(designOf(again, "Z"), designB);
    EXPECT_EQ(designOf(again, "D"), designD);
}

TEST_F(ArtLibraryFile, ASaveThatCannotCopyKeepsTheOldFile)
{
    auto library = libraryWith("lib.ztart", {{"one", {1, 1}}, {"two", {2, 2}}});
    RectShape rect(3, 3);
    ASSERT_TRUE(library->addShapes({&rect}, "three"));
    // Another program cut the file short: the graphics already in it cannot be copied.
    QByteArray shortened = readFileBytes(file("lib.ztart"));
    // What stays is the 8-byte header and 32 bytes of the first blob; the index is gone. The
    // library loaded its entries earlier, so the damage shows only when save() tries to copy the
    // blobs.
    shortened.truncate(40);
    writeFileBytes(file("lib.ztart"), shortened);

    EXPECT_FALSE(library->save());
    EXPECT_FALSE(library->lastError().isEmpty());
    EXPECT_EQ(readFileBytes(file("lib.ztart")), shortened);
    // The two saved graphics and the pending one are still in memory after the failure, so no edit
    // is lost along with the save.
    EXPECT_EQ(library->entryCount(), 3);
    EXPECT_EQ(int(library->pendingEntries().size()), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"lib.ztart"})) << "no temporary file is left";
}

TEST_F(ArtLibraryFile, ALeftoverTemporaryFileDoesNotBlockSaving)
{
    auto library = libraryWith("lib.ztart", {{"one", {1, 1}}});
    // This sits next to the library under a name a temporary file could have. The save must
    // succeed and, as the last check shows, leave these bytes as they are.
    writeFileBytes(file("lib__tempztart"), "left over from a crash");
    RectShape rect(3, 3);
    ASSERT_TRUE(library->addShapes({&rect}, "two"));
    ASSERT_TRUE(library->save()) << qPrintable(library->lastError());
    ArtLibrary again;
    ASSERT_TRUE(again.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(again), QStringList({"one", "two"}));
    EXPECT_EQ(readFileBytes(file("lib__tempztart")), QByteArray("left over from a crash"));
}

TEST_F(ArtLibraryFile, ASaveBeyondTwoGigabytesIsRefused)
{
    // A sparse file whose one graphic fills nearly all that a signed 32-bit offset reaches.
    const quint32 big = 2147483647u - 8 - 136 - 100;
    QFile f(file("huge.ztart"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(artHeader(8 + big, 1));
    // Seeking past the end and writing there leaves a hole, so on file systems that support it the
    // file takes little real space.
    ASSERT_TRUE(f.seek(8 + qint64(big)));
    ArtRecord r;
    r.name = QStringLiteral("huge");
    r.thumbOffset = 8;
    // The thumbnail claims all but the last 16 bytes of the blob area and the design claims those
    // 16, so the record is valid and load() accepts it.
    r.thumbSize = big - 16;
    r.designOffset = 8 + big - 16;
    r.designSize = 16;
    f.write(artIndexRecord(r));
    f.close();
    // Only the 136 bytes of the index record are read back, which avoids pulling two gigabytes
    // into memory.
    const auto tail = [this] {
        QFile in(file("huge.ztart"));
        return in.open(QIODevice::ReadOnly) && in.seek(in.size() - 136) ? in.read(136) : QByteArray();
    };
    const QByteArray before = tail();
    // tail() returns an empty array on failure, and two failed reads would compare equal at the
    // end of the test.
    ASSERT_EQ(before.size(), 136);

    ArtLibrary library;
    ASSERT_TRUE(library.load(file("huge.ztart")));
    ASSERT_EQ(library.entryCount(), 1);
    RectShape rect(3, 3);
    // Adding is still allowed; the limit is met on saving. The file is 2147483547 bytes long, 100
    // short of the limit, so the second 136-byte record alone goes over it, before its blobs are
    // counted.
    ASSERT_TRUE(library.addShapes({&rect}, "more"));
    EXPECT_FALSE(library.save());
    EXPECT_TRUE(library.lastError().contains("2147483647")) << qPrintable(library.lastError());
    EXPECT_EQ(QFileInfo(file("huge.ztart")).size(), 8 + qint64(big) + 136);
    EXPECT_EQ(tail(), before);
}

TEST_F(ArtLibraryFile, AHeaderThatDoesNotFitTheFileIsNotALibrary)
{
    const QByteArray good = artFileOf({"one"});
    // Each case is meant to fail on one rule. The index past the end comes with a count of 0, so
    // only its offset is wrong. For the overflow, 0x80000000 records of 136 bytes come to 0 in
    // 32-bit arithmetic and would seem to fit, so the size has to be computed in 64 bits.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"half a header", QByteArray::fromHex("00000008")},
        {"index before the blobs", artHeader(4, 0) + good.mid(8)},
        {"index past the end", artHeader(quint32(good.size() + 1), 0) + good.mid(8)},
        {"count past the end", artHeader(qFromBigEndian<quint32>(good.constData()), 2) + good.mid(8)},
        {"count that overflows", artHeader(8, 0x80000000u) + good.mid(8)},
    };
    for (const auto &c : cases) {
        writeFileBytes(file("bad.ztart"), c.bytes);
        ArtLibrary library;
        EXPECT_FALSE(library.load(file("bad.ztart"))) << c.what;
        EXPECT_EQ(library.lastError(), QStringLiteral("not an art library")) << c.what;
        EXPECT_EQ(library.entryCount(), 0) << c.what;
    }
    // The file still holds the last bad case. A library that fails to load must not enter the
    // global list either.
    EXPECT_FALSE(ArtLibrary::loadLibrary(file("bad.ztart")));
    EXPECT_EQ(ArtLibrary::libraryCount(), 0);
    EXPECT_FALSE(ArtLibrary::loadLibrary(file("missing.ztart")));
}

TEST_F(ArtLibraryFile, ARecordPointingOutsideTheBlobsIsDropped)
{
    const QByteArray blobs(40, 'x');
    // The first record ends at 28 + 20 = 48, exactly the end of the blobs, and is kept even with a
    // width and height of 0. The others each break one bound: a thumbnail starting at 0, one
    // ending at 40 + 9 = 49, a design ending at 44 + 5 = 49, and a design whose 32-bit sum wraps
    // to 16 and would look as if it were inside.
    auto record = [](const char *name, quint32 to, quint32 ts, quint32 dof, quint32 ds) {
        ArtRecord r;
        r.name = QString::fromLatin1(name);
        r.thumbOffset = to;
        r.thumbSize = ts;
        r.designOffset = dof;
        r.designSize = ds;
        return r;
    };
    // The blob area is bytes 8 to 48.
    writeFileBytes(file("lib.ztart"), artFile(blobs, {record("fits", 8, 20, 28, 20), record("in header", 0, 8, 8, 4),
                                                      record("thumb past", 40, 9, 8, 4),
                                                      record("design into index", 8, 4, 44, 5),
                                                      record("wraps", 8, 4, 0xfffffff0u, 0x20)}));
    ArtLibrary library;
    ASSERT_TRUE(library.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(library), QStringList({"fits"}));
}

TEST_F(ArtLibraryFile, ReadDesignRefusesAHugeClaimAndStopsABomb)
{
    const QByteArray thumb = pngOfSize(2, 2);
    // qCompress() data starts with the unpacked size as four big-endian bytes. This one claims
    // 67108865 bytes, one more than 64 MiB, with no real stream behind it.
    QByteArray hugeClaim = QByteArray::fromHex("04000001") + QByteArray(16, '\0');
    // Claims 10 bytes, inflates to 100000.
    QByteArray bomb = qCompress(QByteArray(100000, 'a'));
    // Only the size prefix is overwritten; the packed stream after it stays intact and still
    // inflates to the full length.
    qToBigEndian<quint32>(10, bomb.data());
    const QByteArray plain = qCompress(QByteArray("<ZentrelShapes/>"));
    // The position passed in counts from the start of the blobs, so the 8 bytes of the header are
    // added to get a file offset.
    auto record = [&](const char *name, int at, const QByteArray &design) {
        ArtRecord r;
        r.name = QString::fromLatin1(name);
        r.thumbOffset = quint32(8 + at);
        r.thumbSize = quint32(thumb.size());
        r.designOffset = r.thumbOffset + r.thumbSize;
        r.designSize = quint32(design.size());
        return r;
    };
    const int step1 = thumb.size() + hugeClaim.size();
    const int step2 = step1 + thumb.size() + bomb.size();
    writeFileBytes(file("lib.ztart"), artFile(thumb + hugeClaim + thumb + bomb + thumb + plain,
                                              {record("huge", 0, hugeClaim), record("bomb", step1, bomb),
                                               record("plain", step2, plain)}));
    ArtLibrary library;
    ASSERT_TRUE(library.load(file("lib.ztart")));
    // Starts out filled, so that the empty result for the bomb below must come from the call
    // itself.
    QByteArray design("untouched");
    EXPECT_FALSE(library.readDesign(library.indexOf("huge"), design));
    // The call succeeds but yields an empty design, so a true result alone does not mean there is
    // something to parse.
    EXPECT_TRUE(library.readDesign(library.indexOf("bomb"), design));
    EXPECT_TRUE(design.isEmpty());
    EXPECT_TRUE(library.readDesign(library.indexOf("plain"), design));
    EXPECT_EQ(design, QByteArray("<ZentrelShapes/>"));
    // Three records were loaded, so 3 is one past the last index.
    EXPECT_FALSE(library.readDesign(3, design));
    EXPECT_FALSE(library.readDesign(-1, design));
}

TEST_F(ArtLibraryFile, OnlyThumbnailsOfAtMostAThousandPixelsASideAreDecoded)
{
    // 1024 is still accepted and 1025 is not. Each side is checked for itself: 8 by 4000 is only
    // 32000 pixels in all and is refused for its height.
    EXPECT_EQ(ArtLibrary::decodeThumbnail(pngOfSize(1024, 8)).size(), QSize(1024, 8));
    EXPECT_TRUE(ArtLibrary::decodeThumbnail(pngOfSize(1025, 8)).isNull());
    EXPECT_TRUE(ArtLibrary::decodeThumbnail(pngOfSize(8, 4000)).isNull());
    EXPECT_TRUE(ArtLibrary::decodeThumbnail("not a picture").isNull());
}

TEST_F(ArtLibraryFile, AGraphicNotYetSavedCannotBeRead)
{
    auto library = libraryWith("lib.ztart", {{"saved", {1, 1}}});
    RectShape rect(3, 3);
    ASSERT_TRUE(library->addShapes({&rect}, "fresh"));
    QByteArray bytes;
    // The entry is in the list and has a valid index, but its blobs are not in the file yet, so
    // both reads fail.
    EXPECT_FALSE(library->readDesign(library->indexOf("fresh"), bytes));
    EXPECT_FALSE(library->readThumbnail(library->indexOf("fresh"), bytes));
    // This has to be an ASSERT because front() on an empty container is undefined. The pending
    // total checked next is one more than the two blobs together.
    ASSERT_EQ(library->pendingEntries().size(), 1u);
    EXPECT_EQ(library->pendingBytes(),
              1 + library->pendingEntries().front().thumbnail.size() + library->pendingEntries().front().design.size());
}

// Adds nothing of its own; GoogleTest names the suite after the fixture class, so this gives the
// list tests a separate suite.
class ArtLibraryList : public ArtLibraryFile
{
};

TEST_F(ArtLibraryList, LibrariesAreListedByNameAndFoundByPathThenBaseName)
{
    // Two folders are needed to get two files with the same base name, which the lookup below has
    // to tell apart.
    QDir(dir.path()).mkpath("one");
    QDir(dir.path()).mkpath("two");
    writeFileBytes(file("one/shared.ztart"), artFileOf({"a"}));
    writeFileBytes(file("two/shared.ztart"), artFileOf({"b"}));
    writeFileBytes(file("Alpha.ztart"), artFileOf({}));
    writeFileBytes(file("zeta.ztart"), artFileOf({}));
    ASSERT_TRUE(ArtLibrary::loadLibrary(file("zeta.ztart")));
    ASSERT_TRUE(ArtLibrary::loadLibrary(file("one/shared.ztart")));
    ASSERT_TRUE(ArtLibrary::loadLibrary(file("two/shared.ztart")));
    ASSERT_TRUE(ArtLibrary::loadLibrary(file("Alpha.ztart")));
    // The path is already in the list, so a second load is refused and the count stays at 4.
    EXPECT_FALSE(ArtLibrary::loadLibrary(file("Alpha.ztart")));
    ASSERT_EQ(ArtLibrary::libraryCount(), 4);
    QStringList names;
    for (int i = 0; i < ArtLibrary::libraryCount(); ++i)
        names.append(ArtLibrary::libraryAt(i)->name());
    EXPECT_EQ(names, QStringList({"Alpha", "shared", "shared", "zeta"}));
    EXPECT_EQ(ArtLibrary::libraryAt(-1), nullptr);
    EXPECT_EQ(ArtLibrary::libraryAt(4), nullptr);

    // An exact path wins over the base name, even where another library called shared stands
    // earlier in the list.
    ArtLibrary *two = ArtLibrary::findLoaded(file("two/shared.ztart"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->path(), file("two/shared.ztart"));
    EXPECT_EQ(two->listIndex(), ArtLibrary::indexOfPath(file("two/shared.ztart")));
    // Nothing is loaded from this path, so the search falls back to the base name.
    ArtLibrary *byName = ArtLibrary::findLoaded(file("elsewhere/shared.ztart"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName, ArtLibrary::libraryAt(1)) << "the first of that name in list order";
    EXPECT_EQ(ArtLibrary::findLoaded(file("nothing.ztart")), nullptr);

    ArtLibrary::saveLoadedList();
    // The paths are stored in list order, not in the order of loading. The two shared libraries
    // are taken from the list itself because the test does not fix which of them comes first.
    EXPECT_EQ(prefs.artLibraries, QStringList({file("Alpha.ztart"), byName->path(),
                                               ArtLibrary::libraryAt(2)->path(), file("zeta.ztart")}));
    EXPECT_TRUE(ArtLibrary::unload(file("Alpha.ztart")));
    EXPECT_FALSE(ArtLibrary::unload(file("Alpha.ztart")));
    EXPECT_EQ(ArtLibrary::libraryCount(), 3);
    ArtLibrary::unloadAll();
    EXPECT_EQ(ArtLibrary::libraryCount(), 0);
}

TEST_F(ArtLibraryList, OnlyLibrariesTouchedOnDiskAreLoadedAgain)
{
    for (const char *name : {"a.ztart", "b.ztart", "c.ztart"}) {
        writeFileBytes(file(name), artFileOf({"old"}));
        ASSERT_TRUE(ArtLibrary::loadLibrary(file(name)));
    }
    EXPECT_FALSE(ArtLibrary::anyChangedOnDisk());
    // Each file is rewritten; a and c get a later time, b keeps the one it was read with.
    const QDateTime bTime = ArtLibrary::findLoaded(file("b.ztart"))->modifiedTime();
    // The names old and new are equally long and sit in fixed-size records, so the files keep
    // their size and only the times set here differ. They are set by hand since a quick rewrite
    // could otherwise end up with the same time as before.
    for (const char *name : {"a.ztart", "b.ztart", "c.ztart"}) {
        writeFileBytes(file(name), artFileOf({"new"}));
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QString::fromLatin1(name) == "b.ztart" ? bTime
                                                                          : bTime.addSecs(60),
                                  QFileDevice::FileModificationTime));
    }
    // The call does more than answer: it loads the changed libraries again. b keeps its old entry
    // although its bytes changed, because its time is the one noted at loading.
    EXPECT_TRUE(ArtLibrary::anyChangedOnDisk());
    EXPECT_EQ(artEntryNames(*ArtLibrary::findLoaded(file("a.ztart"))), QStringList({"new"}));
    EXPECT_EQ(artEntryNames(*ArtLibrary::findLoaded(file("b.ztart"))), QStringList({"old"}));
    EXPECT_EQ(artEntryNames(*ArtLibrary::findLoaded(file("c.ztart"))), QStringList({"new"}));
    // Reloading takes over the new times, so the same change is not reported twice.
    EXPECT_FALSE(ArtLibrary::anyChangedOnDisk());
}

class ArtLibraryImport : public ArtLibraryFile
{
protected:
    void SetUp() override
    {
        // The base must run first, as it checks the temporary folder, installs the test's
        // preferences and empties the list.
        ArtLibraryFile::SetUp();
        // A question without a prepared answer fails the test, so answers have to be queued before
        // the call that asks.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
        };
        // Every file imports as one rectangle as wide as the file's name is long.
        ArtLibrary::setFileImporter([this](const QString &path) -> Shape * {
            imported.append(path);
            // Only the name in the path is used, so tests can pass files that do not exist. The
            // width then tells which file a graphic came from.
            return new RectShape(float(QFileInfo(path).completeBaseName().size()), 1);
        });
    }
    DialogScript script;
    QStringList imported;
};

TEST_F(ArtLibraryImport, AFileBecomesAGraphicNamedAfterItsFirstFiftyTwoCharacters)
{
    auto library = libraryWith("lib.ztart", {});
    const QString longName(60, QLatin1Char('n'));
    QString name;
    ASSERT_TRUE(library->addFile(file(longName + ".svg"), name));
    EXPECT_EQ(name, longName.left(52));
    EXPECT_EQ(artEntryNames(*library), QStringList({longName.left(52)}));
    ASSERT_EQ(library->entryCount(), 1);
    // The width is 60 and not 52: the importer was given the full path, and only the name of the
    // graphic was cut.
    EXPECT_FLOAT_EQ(library->entryAt(0)->width, 60.0f);
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(ArtLibraryImport, ANameClashAsksToSkipReplaceOrRename)
{
    auto library = libraryWith("lib.ztart", {{"Star", {1, 1}}, {"Taken", {1, 1}}});
    // Skip: nothing added, out name untouched.
    script.answerChoice(0);
    QString name = QStringLiteral("before");
    // Skipping counts as success, so true does not mean that a graphic was added. The caller has
    // to look at the name, which stays as it was.
    ASSERT_TRUE(library->addFile(file("STAR.svg"), name));
    EXPECT_EQ(name, QStringLiteral("before"));
    EXPECT_EQ(library->entryCount(), 2);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Name already in use"));
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("That name is already in use.\nWould you like to skip this file, rename it, or "
                             "replace the existing one?"));

    // Rename to a name still taken, asked again, then to a free one.
    script.answerChoice(2);
    // The clash check ignores case here too, so taken collides with Taken and the question comes
    // up again. The four queued answers are used in order: rename, taken, rename, Moon.
    script.answerText(QStringLiteral("taken"));
    script.answerChoice(2);
    script.answerText(QStringLiteral("Moon"));
    ASSERT_TRUE(library->addFile(file("Star.svg"), name));
    EXPECT_EQ(name, QStringLiteral("Moon"));
    EXPECT_EQ(artEntryNames(*library), QStringList({"Moon", "Star", "Taken"}));

    // Replace: the old graphic goes and the file is written at once.
    script.answerChoice(1);
    ASSERT_TRUE(library->addFile(file("Taken.svg"), name));
    EXPECT_EQ(name, QStringLiteral("Taken"));
    const ArtEntry *replaced = library->entryAt(library->indexOf("Taken"));
    ASSERT_TRUE(replaced) << "no graphic named Taken";
    // The old graphic was 1 wide; 5 is the length of the file name Taken, so this entry is the
    // imported one.
    EXPECT_FLOAT_EQ(replaced->width, 5.0f);
    // The file as written by the replace has lost the old Taken and gained Moon, which was pending
    // until then. The new Taken is only in memory and needs another save to reach the disk.
    ArtLibrary onDisk;
    ASSERT_TRUE(onDisk.load(file("lib.ztart")));
    EXPECT_EQ(artEntryNames(onDisk), QStringList({"Moon", "Star"}));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(ArtLibraryImport, AnImportedGroupIsDissolvedUnlessGroupsAreKept)
{
    ArtLibrary::setFileImporter([](const QString &) -> Shape * {
        auto *group = new GroupShape;
        auto *left = new RectShape(10, 10);
        auto *right = new RectShape(10, 10);
        // The children span 0 to 10 and 30 to 40, which gives the width of 40 expected below. The
        // shift of the whole group by 100 must not show in the size, whether the group is kept or
        // dissolved.
        right->translate(Point2(30, 0));
        group->addChild(left, false);
        group->addChild(right, false);
        group->translate(Point2(100, 0));
        return group;
    });
    auto library = libraryWith("lib.ztart", {});
    QString name;
    // The preference takes effect during addFile(), so it is set before each call. The fixture's
    // own Prefs object is the one GlobalPrefs points to.
    prefs.groupImportedShapes = false;
    ASSERT_TRUE(library->addFile(file("loose.svg"), name));
    prefs.groupImportedShapes = true;
    ASSERT_TRUE(library->addFile(file("grouped.svg"), name));
    // The designs can be read back only after this save.
    ASSERT_TRUE(library->save());
    for (const char *n : {"loose", "grouped"}) {
        const ArtEntry *e = library->entryAt(library->indexOf(n));
        ASSERT_TRUE(e) << n;
        EXPECT_FLOAT_EQ(e->width, 40.0f) << n;
    }
    const QByteArray loose = designOf(*library, "loose");
    const QByteArray grouped = designOf(*library, "grouped");
    // The space in the search text keeps longer tag names that begin with Shape out of the count.
    EXPECT_EQ(loose.count("<Shape "), 2) << loose.constData();
    EXPECT_GT(grouped.count("<Shape "), 2) << "the group and its two children";
}

TEST_F(ArtLibraryImport, AFileThatImportsNothingAddsNothing)
{
    ArtLibrary::setFileImporter([](const QString &) -> Shape * { return nullptr; });
    auto library = libraryWith("lib.ztart", {});
    QString name;
    // A null from the importer makes addFile() return false, unlike a skipped name clash, which
    // returns true and adds nothing either.
    EXPECT_FALSE(library->addFile(file("broken.svg"), name));
    EXPECT_EQ(library->entryCount(), 0);
}

} // namespace
