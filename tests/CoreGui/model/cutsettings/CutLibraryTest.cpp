// The material library: entries and their index, the ".czt" file, loading limits and the safe save.
#include "CutLibrary.h"
#include "CutSetting.h"
#include "LayerLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

CutSetting settingOfType(int type, float speed = 100.0f)
{
    CutSetting s;
    s.subLayers.first().type = type;
    s.subLayers.first().speed = speed;
    return s;
}

// A file that cannot be opened reads as empty, so callers compare the content and do not check for
// an error.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are on disk when this returns. A
// failed assertion leaves just this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const char *const defaultCut = "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"\"/></CutSetting>";

QByteArray libraryXml(const QByteArray &inside)
{
    return "<?xml version=\"1.0\"?>\n<ZentrelLibrary>" + inside + "</ZentrelLibrary>\n";
}

} // namespace

TEST(CutLibraryModel, EntriesGetPathsIdsAndTheirOwnLinkedSetting)
{
    CutLibrary lib;
    CutSetting layer = settingOfType(1, 250.0f);
    layer.name = QStringLiteral("Layer 3");
    layer.doOutput = false;
    CutLibraryEntry *cut = lib.addEntry(QStringLiteral("Acrylic"), 3.0f, QStringLiteral("Cut through"), QString(),
                                        layer, false);
    // Same layer, but with no thickness, a title and a lock: the title takes the place of the
    // thickness in the path.
    CutLibraryEntry *etch = lib.addEntry(QStringLiteral("Acrylic"), -1.0f, QStringLiteral("Light etch"),
                                         QStringLiteral("Engrave"), layer, true);
    // Ids count up from 1 in the order of adding, and nextId is one past the last.
    EXPECT_EQ(cut->id, 1);
    EXPECT_EQ(etch->id, 2);
    EXPECT_EQ(lib.nextId, 3);
    EXPECT_TRUE(lib.modified);
    EXPECT_EQ(lib.materialCounts.value(QStringLiteral("Acrylic")), 2);
    EXPECT_EQ(lib.paths(), QStringList({"Acrylic/3.0000/Cut through", "Acrylic/Engrave/Light etch"}));
    EXPECT_EQ(lib.findEntry(QStringLiteral("Acrylic/Engrave/Light etch")), etch);
    // The entry's setting takes the values, not the layer's name or output switch, and links to itself.
    EXPECT_EQ(cut->setting.subLayers.first().speed, 250.0f);
    EXPECT_TRUE(cut->setting.name.isEmpty());
    EXPECT_TRUE(cut->setting.doOutput);
    EXPECT_EQ(cut->setting.LinkPath, QStringLiteral("Acrylic/3.0000/Cut through"));
    ASSERT_NE(cut->setting.layer, nullptr);
    // The entry needs a layer object of its own; sharing the source's would tie the two together.
    EXPECT_NE(cut->setting.layer, layer.layer);
}

// A thickness that the file's 4 decimals round to a negative zero ("-0.0000") used to key its
// entry apart from 0 and under another path after reopening; it is keyed as the file reads back.
TEST(CutLibraryModel, ThicknessIsKeyedAsTheFileReadsItBack)
{
    struct Row
    {
        const char *name;
        float thickness;
        const char *path;
        float stored;
    };
    // The value is rounded to the file's four decimals and read back: 2.99996 is written as
    // "3.0000" and so becomes 3. The exact marker -1 can be reached by rounding too, while -0.5 is
    // an ordinary negative value.
    const Row rows[] = {
        {"tiny negative is zero", -0.00001f, "Ply/0.0000/Cut", 0.0f},
        {"negative zero is zero", -0.0f, "Ply/0.0000/Cut", 0.0f},
        {"fifth decimal dropped", 3.00004f, "Ply/3.0000/Cut", 3.0f},
        {"rounded up", 2.99996f, "Ply/3.0000/Cut", 3.0f},
        {"near minus one is minus one", -1.00001f, "Ply/-1.0000/Cut", -1.0f},
        {"a true negative stays", -0.5f, "Ply/-0.5000/Cut", -0.5f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CutLibrary lib;
        CutLibraryEntry *e = lib.addEntry(QStringLiteral("Ply"), row.thickness, QStringLiteral("Cut"), QString(),
                                          settingOfType(0), false);
        EXPECT_EQ(e->path(), QLatin1String(row.path));
        EXPECT_FLOAT_EQ(e->thickness, row.stored);
        // Negative zero equals zero in a comparison, so the check above cannot tell them apart;
        // the sign bit can.
        EXPECT_FALSE(std::signbit(e->thickness) && e->thickness == 0.0f);
        EXPECT_EQ(e->setting.LinkPath, QLatin1String(row.path));

        CutLibrary again;
        ASSERT_TRUE(again.loadData(lib.toXml(), QStringLiteral("lib.czt")));
        EXPECT_EQ(again.paths(), lib.paths());
        // Loading names the library after the file, which the original never had. The name is
        // levelled so that the byte comparison covers the entries.
        again.displayName = lib.displayName;
        EXPECT_EQ(again.toXml(), lib.toXml());

        // Renaming to such a thickness keys the entry the same way.
        CutLibraryEntry *other = lib.addEntry(QStringLiteral("Ply"), 7.0f, QStringLiteral("Cut"), QString(),
                                              settingOfType(0), false);
        // The renamed entry ends on the path that e already has, which the library permits.
        lib.renameEntry(other, QStringLiteral("Ply"), row.thickness, QString(), QStringLiteral("Cut"));
        EXPECT_EQ(other->path(), QLatin1String(row.path));
    }
}

TEST(CutLibraryModel, EqualPathsBothStayTheLaterIsFoundAndDeletingEitherUnindexes)
{
    // Runs once for each of the twins, since only the later one is in the path index when the
    // removal comes.
    for (int removeFirst = 0; removeFirst < 2; ++removeFirst) {
        SCOPED_TRACE(removeFirst ? "delete the earlier" : "delete the later");
        CutLibrary lib;
        CutLibraryEntry *a = lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(),
                                          settingOfType(0), false);
        CutLibraryEntry *b = lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(),
                                          settingOfType(0), false);
        EXPECT_EQ(lib.entriesById.size(), 2);
        EXPECT_EQ(lib.findEntry(QStringLiteral("Ply/3.0000/Cut")), b);
        const int other = removeFirst ? b->id : a->id;
        ASSERT_TRUE(lib.removeEntry(removeFirst ? a->id : b->id));
        // Removing either twin takes the path out of the index, even though the other still
        // carries it. The survivor can then be reached by its id.
        EXPECT_EQ(lib.findEntry(QStringLiteral("Ply/3.0000/Cut")), nullptr);
        EXPECT_NE(lib.entryById(other), nullptr);
        EXPECT_EQ(lib.materialCounts.value(QStringLiteral("Ply")), 1);
    }
}

TEST(CutLibraryModel, RemoveRefusesLockedAndUnknownAndDropsEmptyMaterials)
{
    CutLibrary lib;
    CutLibraryEntry *locked = lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("A"), QString(),
                                           settingOfType(0), true);
    CutLibraryEntry *open = lib.addEntry(QStringLiteral("Felt"), 3.0f, QStringLiteral("B"), QString(),
                                         settingOfType(0), false);
    EXPECT_FALSE(lib.removeEntry(locked->id));
    // No entry has this id; the call must report failure and change nothing.
    EXPECT_FALSE(lib.removeEntry(99));
    EXPECT_TRUE(lib.removeEntry(open->id));
    // A material whose last entry goes is dropped from the counts and not kept with a zero.
    EXPECT_EQ(lib.materialCounts.keys(), QStringList{"Ply"});
}

TEST(CutLibraryModel, CopyRenumbersAndKeepsFileNameAndFlag)
{
    CutLibrary source;
    source.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("A"), QString(), settingOfType(0), false);
    CutLibraryEntry *b = source.addEntry(QStringLiteral("Ply"), 6.0f, QStringLiteral("B"), QString(),
                                         settingOfType(0), true);
    // Leaves b alone with id 2, so the copy shows whether ids are carried over or counted again
    // from 1.
    source.removeEntry(1);
    source.filePath = QStringLiteral("/x/lib.czt");
    source.displayName = QStringLiteral("Mine");
    CutLibrary copy;
    // Content of the target that the assignment has to throw away, together with its material
    // count.
    copy.addEntry(QStringLiteral("Old"), 1.0f, QStringLiteral("Gone"), QString(), settingOfType(0), false);
    copy = source;
    ASSERT_EQ(copy.entriesById.keys(), QList<int>{1});
    EXPECT_EQ(copy.entryById(1)->path(), b->path());
    EXPECT_TRUE(copy.entryById(1)->locked);
    EXPECT_EQ(copy.filePath, source.filePath);
    EXPECT_EQ(copy.displayName, QStringLiteral("Mine"));
    EXPECT_TRUE(copy.modified);
    EXPECT_EQ(copy.materialCounts.keys(), QStringList{"Ply"});
}

TEST(CutLibraryModel, RenamingMovesTheIndexAndTheLinkAtOnce)
{
    CutLibrary lib;
    CutLibraryEntry *e = lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(),
                                      settingOfType(0), false);
    // Mind the argument order: renameEntry takes the title before the description, while addEntry
    // takes the description first. The returned former path tells the caller which links have to
    // follow the entry.
    const QString moved = lib.renameEntry(e, QStringLiteral("Birch"), -1.0f, QStringLiteral("Etch"),
                                          QStringLiteral("Deep"));
    EXPECT_EQ(moved, QStringLiteral("Ply/3.0000/Cut"));
    EXPECT_EQ(lib.findEntry(QStringLiteral("Ply/3.0000/Cut")), nullptr);
    EXPECT_EQ(lib.findEntry(QStringLiteral("Birch/Etch/Deep")), e);
    EXPECT_EQ(e->setting.LinkPath, QStringLiteral("Birch/Etch/Deep"));
    EXPECT_EQ(lib.materialCounts.keys(), QStringList{"Birch"});

    // With a twin under the former path, layers linked there keep the twin.
    CutLibraryEntry *twin = lib.addEntry(QStringLiteral("Birch"), -1.0f, QStringLiteral("Deep"),
                                         QStringLiteral("Etch"), settingOfType(0), false);
    CutLibraryEntry *later = lib.addEntry(QStringLiteral("Birch"), -1.0f, QStringLiteral("Deep"),
                                          QStringLiteral("Etch"), settingOfType(0), false);
    // Three entries now share this path: e, twin and later. As others still answer to it, no
    // former path is returned, and links to it stay as they are.
    EXPECT_TRUE(lib.renameEntry(later, QStringLiteral("Birch"), -1.0f, QStringLiteral("Etch"),
                                QStringLiteral("Light"))
                    .isEmpty());
    // The index falls back to the newer of the two that remain. Removal differs here: it leaves
    // the path unindexed.
    EXPECT_EQ(lib.findEntry(QStringLiteral("Birch/Etch/Deep")), twin);
    EXPECT_EQ(lib.findEntry(QStringLiteral("Birch/Etch/Light")), later);
}

TEST(CutLibraryModel, LayersLinkThroughTheLoadedLibraryOnlyToTheirOwnType)
{
    CutLibrary &loaded = LoadedCutLibrary();
    // The loaded library is one object shared by the whole program, so it is emptied before use
    // and again at the end, to keep entries from leaking between tests.
    loaded.clear();
    CutLibraryEntry *fill = loaded.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Scan"), QString(),
                                            settingOfType(1, 300.0f), false);
    struct Row
    {
        const char *name;
        int layerType;
        bool linked;
    };
    const Row rows[] = {{"same type", 1, true}, {"other type", 0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CutSetting layer = settingOfType(row.layerType);
        layer.LinkPath = fill->path();
        EXPECT_EQ(layer.resolveLibraryLink(), row.linked);
        EXPECT_EQ(layer.libraryEntry, row.linked ? fill : nullptr);
        // A linked layer works with the entry's setting itself, not with a copy of it.
        EXPECT_EQ(layer.effectiveSetting(), row.linked ? &fill->setting : &layer);
    }
    loaded.clear();
}

TEST(CutLibraryFile, WritesMaterialsInCodeUnitOrderAndAttributesOnlyWhereDue)
{
    CutLibrary lib;
    // This entry has a thickness, so its title is neither used in the path nor written to the
    // file.
    lib.addEntry(QStringLiteral("birch"), 2.0f, QStringLiteral("Dropped title"), QStringLiteral("Ignored"),
                 settingOfType(0), false);
    lib.addEntry(QStringLiteral("Zinc"), -1.0f, QStringLiteral("Mark"), QStringLiteral("Surface"), settingOfType(0),
                 true);
    lib.addEntry(QStringLiteral("Zinc"), -1.0f, QString(), QString(), settingOfType(0), false);
    const QByteArray xml = lib.toXml();
    const int zinc = xml.indexOf("<Material name=\"Zinc\">");
    const int birch = xml.indexOf("<Material name=\"birch\">");
    // A missing text gives -1, so this proves that Zinc was found. Birch lying beyond it then
    // proves both that it exists and that it comes later: 'Z' is 0x5A and 'b' is 0x62, so capitals
    // sort first.
    ASSERT_GE(zinc, 0);
    EXPECT_GT(birch, zinc);
    // The library has no name yet, and an empty name is left out entirely.
    EXPECT_FALSE(xml.contains("DisplayName"));
    EXPECT_TRUE(xml.contains("<Entry Thickness=\"2.0000\" Desc=\"Dropped title\">"));
    EXPECT_TRUE(xml.contains("<Entry Thickness=\"-1.0000\" Locked=\"1\" Desc=\"Mark\" NoThickTitle=\"Surface\">"));
    // The description is written even when empty, while the lock and the title appear only when
    // they have something to say.
    EXPECT_TRUE(xml.contains("<Entry Thickness=\"-1.0000\" Desc=\"\">"));
    // Entries keep insertion order within their material.
    EXPECT_LT(xml.indexOf("Desc=\"Mark\""), xml.indexOf("Desc=\"\""));
}

TEST(CutLibraryFile, ReadsAttributesLeniently)
{
    struct Row
    {
        const char *name;
        const char *entry;
        const char *path;
        bool locked;
    };
    // Nothing here makes the load fail. A missing or unreadable thickness counts as 0, not as the
    // -1 that stands for no thickness, and a lock must be exactly "1".
    const Row rows[] = {
        {"locked 1", "<Entry Thickness=\"3\" Locked=\"1\" Desc=\"Cut\">", "Ply/3.0000/Cut", true},
        {"locked true is unlocked", "<Entry Thickness=\"3\" Locked=\"true\" Desc=\"Cut\">", "Ply/3.0000/Cut", false},
        {"missing attributes", "<Entry>", "Ply/0.0000/", false},
        {"unreadable thickness", "<Entry Thickness=\"thick\" Desc=\"Cut\">", "Ply/0.0000/Cut", false},
        {"title with no thickness", "<Entry Thickness=\"-1\" Desc=\"Etch\" NoThickTitle=\"Light\">", "Ply/Light/Etch",
         false},
        {"title with a thickness is dropped from the path", "<Entry Thickness=\"2\" Desc=\"Etch\" NoThickTitle=\"Light\">",
         "Ply/2.0000/Etch", false},
        {"four decimals decide the path", "<Entry Thickness=\"3.00001\" Desc=\"Cut\">", "Ply/3.0000/Cut", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CutLibrary lib;
        // Each row gives just the opening tag; the setting and the closing tags are added here.
        // Without the setting there would be no entry at all.
        ASSERT_TRUE(lib.loadData(libraryXml(QByteArray("<Material name=\"Ply\">") + row.entry + defaultCut +
                                            "</Entry></Material>"),
                                 QStringLiteral("/x/My.Library.czt")));
        ASSERT_EQ(lib.entriesById.size(), 1);
        CutLibraryEntry *e = lib.entryById(1);
        EXPECT_EQ(e->path(), QLatin1String(row.path));
        EXPECT_EQ(e->locked, row.locked);
        EXPECT_EQ(lib.findEntry(QLatin1String(row.path)), e);
        // Only the last suffix is cut off, so a dot inside the name survives.
        EXPECT_EQ(lib.displayName, QStringLiteral("My.Library"));
        // Reading adds entries, but the result matches the file and so must not count as changed.
        EXPECT_FALSE(lib.modified);
        EXPECT_FALSE(lib.partiallyLoaded);
    }
}

TEST(CutLibraryFile, LoadOutcomes)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool ok;
        int entries;
        bool partial;
    };
    // Entries come from the settings and not from the Entry elements: two settings in one element
    // make two entries, and the element without a setting makes none.
    const QByteArray twoSettings = libraryXml(QByteArray("<Material name=\"Ply\"><Entry Desc=\"Cut\">") + defaultCut +
                                              defaultCut + "</Entry><Entry Desc=\"None\"/></Material>");
    // Entry A is complete before the unclosed element breaks the parse, so one entry can be kept.
    // B never gets as far as a setting.
    const QByteArray broken = libraryXml(QByteArray("<Material name=\"Ply\"><Entry Desc=\"A\">") + defaultCut +
                                         "</Entry><Entry Desc=\"B\"><Oops></Entry></Material>");
    // An empty file or a bare declaration is a valid library with no entries, while a foreign root
    // or plain text is refused.
    const Row rows[] = {
        {"empty file", QByteArray(), true, 0, false},
        {"declaration only", QByteArray("<?xml version=\"1.0\"?>\n"), true, 0, false},
        {"other root", QByteArray("<ZentrelProject/>"), false, 0, false},
        {"not XML", QByteArray("just text"), false, 0, false},
        {"one entry per cut setting", twoSettings, true, 2, false},
        {"error after the root keeps what was read", broken, true, 1, true},
        {"unknown elements skipped",
         libraryXml(QByteArray("<Note><Material name=\"X\"/></Note><Material name=\"Ply\"><Extra/><Entry Desc=\"A\">"
                               "<More/>") +
                    defaultCut + "</Entry></Material>"),
         true, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CutLibrary lib;
        EXPECT_EQ(lib.loadData(row.bytes, QStringLiteral("/x/lib.czt")), row.ok);
        EXPECT_EQ(lib.entriesById.size(), row.entries);
        EXPECT_EQ(lib.partiallyLoaded, row.partial);
        // The path is remembered even when the load is refused.
        EXPECT_EQ(lib.filePath, QStringLiteral("/x/lib.czt"));
        // The message stays empty only for a load that is both accepted and complete; a partial
        // one is accepted but explained.
        EXPECT_EQ(lib.loadMessage.isEmpty(), row.ok && !row.partial);
        if (row.partial)
            EXPECT_TRUE(lib.loadMessage.contains(QStringLiteral("/x/lib.czt, line 2"))) << qPrintable(lib.loadMessage);
    }
}

TEST(CutLibraryFile, RefusesOversizedFilesAndTooManyEntries)
{
    CutLibrary big;
    QByteArray huge = libraryXml(QByteArray());
    // Blanks after the root element are legal XML, so the size is the one reason to refuse this.
    // The limit is passed because the blanks alone already fill it.
    huge.append(QByteArray(int(CutLibrary::MaxFileBytes), ' '));
    EXPECT_FALSE(big.loadData(huge, QStringLiteral("big.czt")));
    EXPECT_TRUE(big.loadMessage.contains(QStringLiteral("32 MB")));

    QByteArray many = "<ZentrelLibrary><Material name=\"Ply\"><Entry>";
    // The loop includes the limit itself and so writes one setting more than allowed.
    for (int n = 0; n <= CutLibrary::MaxEntries; ++n)
        many.append("<CutSetting/>");
    many.append("</Entry></Material></ZentrelLibrary>");
    CutLibrary crowded;
    EXPECT_FALSE(crowded.loadData(many, QStringLiteral("many.czt")));
    // Going over the limit drops what was read so far, in contrast to a syntax error, which keeps
    // it.
    EXPECT_TRUE(crowded.entriesById.isEmpty());
    EXPECT_TRUE(crowded.loadMessage.contains(QStringLiteral("100000")));
}

class CutLibrarySave : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir;
};

// A library path comes with a device profile, also an imported one: a pipe there blocked the
// window in open() for good.
TEST_F(CutLibrarySave, APipeOrAFolderIsNotRead)
{
    const QString fifo = at(QStringLiteral("pipe.czt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening must be avoided for the pipe, which has no writer. The folder shows that the check
    // is for a regular file and not just against pipes.
    for (const QString &path : {fifo, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        CutLibrary lib;
        EXPECT_FALSE(lib.load(path));
        EXPECT_TRUE(lib.loadMessage.contains(QStringLiteral("is not a file"))) << qPrintable(lib.loadMessage);
    }
}

TEST_F(CutLibrarySave, SaveLoadSaveGivesTheSameBytes)
{
    CutLibrary lib;
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), settingOfType(0, 12.5f), true);
    // Same path as the entry before, but another type. Of such twins the later one is found, so
    // the lookup after loading also proves that the file kept their order.
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), settingOfType(1, 300.0f), false);
    lib.addEntry(QStringLiteral("Acrylic"), -1.0f, QStringLiteral("Etch"), QStringLiteral("Engrave"),
                 settingOfType(4), false);
    const QString first = at(QStringLiteral("first.czt"));
    ASSERT_TRUE(lib.save(first));
    // Saving a library without a name takes the name from the file, and that name is written into
    // the root element.
    EXPECT_EQ(lib.displayName, QStringLiteral("first"));
    EXPECT_TRUE(readAll(first).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZentrelLibrary DisplayName=\"first\">"));

    CutLibrary again;
    ASSERT_TRUE(again.load(first));
    EXPECT_EQ(again.entriesById.size(), 3);
    EXPECT_EQ(again.findEntry(QStringLiteral("Ply/3.0000/Cut"))->setting.subLayers.first().type, 1);
    const QString second = at(QStringLiteral("first2.czt"));
    // A name that is already set survives a save under another file name. Here it keeps "first" in
    // the root element although the file is first2.czt, so the bytes can match.
    again.displayName = QStringLiteral("first");
    ASSERT_TRUE(again.save(second));
    EXPECT_EQ(readAll(second), readAll(first));
}

TEST_F(CutLibrarySave, ReplacesTheOldFileAndLeavesNoTemporaries)
{
    const QString path = at(QStringLiteral("lib.czt"));
    writeFile(path, "old content");
    CutLibrary lib;
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), settingOfType(0), false);
    ASSERT_TRUE(lib.save(path));
    EXPECT_TRUE(readAll(path).contains("<Material name=\"Ply\">"));
    // The old file is replaced under its own name, and no other visible file may remain beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lib.czt"});
    // save leaves the file and the flag to its callers.
    EXPECT_TRUE(lib.filePath.isEmpty());
    EXPECT_TRUE(lib.modified);
}

TEST_F(CutLibrarySave, MakesMissingFoldersAndFailsWithoutTouchingTheOldFile)
{
    CutLibrary lib;
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), settingOfType(0), false);
    // Neither a nor b exists yet, so the save has to create both levels.
    EXPECT_TRUE(lib.save(at(QStringLiteral("a/b/deep.czt"))));
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("a/b/deep.czt"))));

    // A plain file where a folder would be needed: the missing path cannot be created, so the save
    // must report failure.
    writeFile(at(QStringLiteral("plain")), "a file, not a folder");
    EXPECT_FALSE(lib.save(at(QStringLiteral("plain/lib.czt"))));
    // Here the folder exists, but the target name is itself a folder, which the save may not
    // replace.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.czt")));
    EXPECT_FALSE(lib.save(at(QStringLiteral("taken.czt"))));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("taken.czt"))).isDir());
}

TEST_F(CutLibrarySave, APartlyReadFileIsNotSavedOverSilently)
{
    const QString path = at(QStringLiteral("broken.czt"));
    const QByteArray broken = libraryXml(QByteArray("<Material name=\"Ply\"><Entry Desc=\"A\">") + defaultCut +
                                         "</Entry><Entry Desc=\"B\"><Oops></Entry></Material>");
    writeFile(path, broken);
    CutLibrary lib;
    // A partial load still returns true, so the flag checked next is what tells it from a full
    // one.
    ASSERT_TRUE(lib.load(path));
    ASSERT_TRUE(lib.partiallyLoaded);
    // Marks the library as changed. It also has a path from the load, so being partly read is what
    // holds the save back.
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("New"), QString(), settingOfType(0), false);
    lib.saveIfNamed();
    // Writing now would lose whatever lay beyond the syntax error, so the file must keep its
    // bytes.
    EXPECT_EQ(readAll(path), broken);
    // The change was not written, and clearing the flag would hide that.
    EXPECT_TRUE(lib.modified);
}
