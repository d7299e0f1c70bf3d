// The art library dock, offscreen, over real library files in a temporary folder.
#include "ArtBrowser.h"
#include "ArtContentList.h"
#include "ArtLibraryFixtures.h"
#include "FileSizeCap.h"

#include "BitmapShape.h"
#include "DialogScript.h"
#include "KeyboardModifiers.h"
#include "NamedChild.h"
#include "ProjectFile.h"
#include "RectShape.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// Fixture that shows one dock and stands in for its surroundings. The context callbacks give it
// the canvas selection and project path and collect the designs it hands over, while the script
// answers its dialogs. Tests act through the real buttons, tree and list, found by object name.
class ArtBrowserDock : public ArtLibraryTestBase
{
protected:
    void SetUp() override
    {
        ArtLibraryTestBase::SetUp();
        // A dialog the script did not expect becomes a test failure that names its kind and title.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
        };
        browser = std::make_unique<ArtBrowser>();
        ArtBrowser::Context c;
        // The callbacks read the members when called, so a test may change the selection or the
        // project path after SetUp has run.
        c.selectedShapes = [this] { return selection; };
        c.projectPath = [this] { return projectPath; };
        c.placeDesign = [this](const QByteArray &design) { placed.append(design); };
        browser->setContext(c);
        browser->resize(710, 562);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        tree = namedChild<QTreeWidget>(browser.get(), "twLibs");
        list = namedChild<QListWidget>(browser.get(), "lwContent");
    }
    void TearDown() override
    {
        // Released here too, so a test that stops early with Ctrl held does not pass the key on to
        // the next test. The dock is then destroyed before the base fixture is taken down.
        KeyboardModifiers::release();
        browser.reset();
        ArtLibraryTestBase::TearDown();
    }

    // Library files listed in the preferences and loaded as a preference load does.
    void loadFromPrefs(const QStringList &names)
    {
        // Replaces the list rather than adding to it. The names are turned into paths in the test
        // folder.
        prefs.artLibraries.clear();
        for (const QString &n : names)
            prefs.artLibraries.append(file(n));
        browser->reloadLibraries();
    }
    // The row counts in the tree's name order, not in the order in which the libraries were
    // loaded.
    void selectLibrary(int row)
    {
        tree->clearSelection();
        tree->topLevelItem(row)->setSelected(true);
    }
    // Every row in list order, rows hidden by a search included.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
    QStringList shownRows() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden())
                out.append(list->item(i)->text());
        return out;
    }
    // Selects exactly these rows and makes the first one current. An empty list clears the
    // selection but leaves the current row as it was.
    void selectRows(const QList<int> &which)
    {
        list->clearSelection();
        if (which.isEmpty())
            return;
        // Comes before the loop because ClearAndSelect drops whatever was selected earlier. Run
        // last, it would leave one row selected.
        list->setCurrentRow(which.first(), QItemSelectionModel::ClearAndSelect);
        for (int r : which)
            list->item(r)->setSelected(true);
    }
    void drop(QWidget *onto, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // The dock receives the event itself, so the position is the centre of the target widget
        // in the dock's own coordinates. From that point the dock can tell the tree from the list.
        const QPoint at = onto->mapTo(browser.get(), onto->rect().center());
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the dock: without a drag in progress the application does not deliver drops.
        static_cast<QObject *>(browser.get())->event(&event);
    }
    QPushButton *button(const char *name) { return namedChild<QPushButton>(browser.get(), name); }

    DialogScript script;
    std::unique_ptr<ArtBrowser> browser;
    QTreeWidget *tree = nullptr;
    QListWidget *list = nullptr;
    QVector<Shape *> selection;
    QString projectPath;
    // Designs the dock has handed over for the project, in order.
    QVector<QByteArray> placed;
};

TEST_F(ArtBrowserDock, StartsWithItsTextsAndNothingToActOn)
{
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Art Library"));
    EXPECT_EQ(namedChild<QLineEdit>(browser.get(), "leSearch")->placeholderText(), QStringLiteral("Search..."));
    // Two buttons read "Delete". The one for graphics starts disabled, and the one for libraries
    // is disabled and also hidden, as checked after the loop.
    const struct
    {
        const char *name;
        const char *text;
        bool enabled;
    } buttons[] = {{"pbNewLibrary", "New", true},           {"pbLoadLibrary", "Load", true},
                   {"pbUnloadLibrary", "Unload", false},    {"pbAddToProject", "Add Graphic to Project", false},
                   {"pbImportFromFile", "Import", false},   {"pbImportFromProject", "Import Graphic from Project", false},
                   {"pbDeleteGraphic", "Delete", false},    {"pbDeleteLibrary", "Delete", false}};
    for (const auto &b : buttons) {
        QPushButton *p = button(b.name);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text(), QString::fromLatin1(b.text)) << b.name;
        EXPECT_EQ(p->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_FALSE(button("pbDeleteLibrary")->isVisible());
    EXPECT_TRUE(browser->acceptDrops());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->iconSize(), QSize(64, 64));
    EXPECT_EQ(namedChild<QLabel>(browser.get(), "lblIconSize")->text(), QStringLiteral("64 x 64"));
}

TEST_F(ArtBrowserDock, TheSliderPicksTheIconSize)
{
    auto *slider = namedChild<QSlider>(browser.get(), "hsIconSize");
    auto *label = namedChild<QLabel>(browser.get(), "lblIconSize");
    // The slider's value is the index into this table, so value 4 gives the 64 x 64 the dock
    // starts with.
    const int sizes[] = {16, 24, 32, 48, 64, 96, 128, 192, 256};
    // Each pass sets a value different from the one before. That matters because a slider sends no
    // change signal when it is given the value it already has.
    for (int v = 8; v >= 0; --v) {
        slider->setValue(v);
        EXPECT_EQ(list->iconSize(), QSize(sizes[v], sizes[v])) << v;
        EXPECT_EQ(label->text(), QStringLiteral("%1 x %1").arg(sizes[v])) << v;
    }
}

TEST_F(ArtBrowserDock, WithoutALibraryNothingIsImportedOrAdded)
{
    int imports = 0;
    // Counts the calls, so the test can tell that a dropped file did not even reach the importer.
    ArtLibrary::setFileImporter([&imports](const QString &) -> Shape * {
        ++imports;
        return new RectShape(1, 1);
    });
    writeFileBytes(file("a.ztart"), artFileOf({"one"}));
    // The library is loaded but not selected, so the dock has no current library to import into.
    loadFromPrefs({"a.ztart"});
    writeFileBytes(file("design.svg"), "<svg/>");
    drop(list, {QUrl::fromLocalFile(file("design.svg"))});
    EXPECT_EQ(imports, 0);
    RectShape rect(1, 1);
    selection = {&rect};
    // Reports a selection on the canvas, which alone does not enable the button. The click on the
    // disabled button then has no effect, so no name is asked for.
    browser->updateAddButton(true);
    EXPECT_FALSE(button("pbImportFromProject")->isEnabled());
    button("pbImportFromProject")->click();
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(list->count(), 0);
}

TEST_F(ArtBrowserDock, LibrariesComeBackFromThePreferencesInNameOrder)
{
    writeFileBytes(file("zoo.ztart"), artFileOf({"lion"}));
    writeFileBytes(file("Art.ztart"), artFileOf({"b", "a"}));
    writeFileBytes(file("bad.ztart"), "junk");
    // Four files are listed. The missing one and the one holding junk are passed over without a
    // dialog, which leaves two, sorted by name.
    loadFromPrefs({"zoo.ztart", "missing.ztart", "bad.ztart", "Art.ztart"});
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Art"));
    EXPECT_EQ(tree->topLevelItem(0)->toolTip(0), file("Art.ztart"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("zoo"));
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    // Loading selects nothing, so there is no current library until the user picks one.
    EXPECT_EQ(browser->currentLibrary(), nullptr);

    selectLibrary(0);
    EXPECT_EQ(browser->currentLibrary(), ArtLibrary::findLoaded(file("Art.ztart")));
    // The file was written with b before a, and the graphics are listed in name order.
    EXPECT_EQ(rows(), QStringList({"a", "b"}));
    EXPECT_TRUE(button("pbUnloadLibrary")->isEnabled());
    EXPECT_TRUE(button("pbImportFromFile")->isEnabled());
    // With a library selected the button follows the canvas selection, on for true and off for
    // false.
    browser->updateAddButton(true);
    EXPECT_TRUE(button("pbImportFromProject")->isEnabled());
    browser->updateAddButton(false);
    EXPECT_FALSE(button("pbImportFromProject")->isEnabled());

    button("pbUnloadLibrary")->click();
    EXPECT_EQ(ArtLibrary::libraryCount(), 1);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    // The list is left with the one library still loaded, so the missing and the damaged path are
    // gone from it too.
    EXPECT_EQ(prefs.artLibraries, QStringList({file("zoo.ztart")}));
    EXPECT_TRUE(QFileInfo::exists(file("Art.ztart"))) << "unloading leaves the file";
}

TEST_F(ArtBrowserDock, AGraphicShowsItsSizeIconAndEscapedToolTip)
{
    auto library = std::make_unique<ArtLibrary>();
    ASSERT_TRUE(library->create(file("lib.ztart")));
    RectShape rect(30, 12.5f);
    ASSERT_TRUE(library->addShapes({&rect}, "<b>Star</b>"));
    ASSERT_TRUE(library->save());
    // From here the graphic exists in the file alone, so name, size and picture must come from
    // what was saved.
    library.reset();
    loadFromPrefs({"lib.ztart"});
    selectLibrary(0);
    ASSERT_EQ(list->count(), 1);
    QListWidgetItem *item = list->item(0);
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_TRUE(item->toolTip().startsWith(QStringLiteral("<img src=\"data:image/png;base64,")));
    // The tool tip is rich text, so the markup in the name has to be escaped to appear as typed.
    // It shows sizes with two decimals, 12.50, where the info label below shows 12.5mm and the
    // name unescaped.
    EXPECT_TRUE(item->toolTip().endsWith(QStringLiteral("<br>&lt;b&gt;Star&lt;/b&gt; - 30.00 x 12.50")))
        << qPrintable(item->toolTip().right(60));
    selectRows({0});
    EXPECT_EQ(namedChild<QLabel>(browser.get(), "lblGraphicInfo")->text(),
              QStringLiteral("<b>Star</b> - 30mm x 12.5mm"));
    EXPECT_TRUE(button("pbDeleteGraphic")->isEnabled());
    EXPECT_TRUE(button("pbAddToProject")->isEnabled());
    // Both the current row and the selection are dropped, so no graphic is left for the label to
    // describe.
    list->setCurrentRow(-1);
    list->clearSelection();
    EXPECT_TRUE(namedChild<QLabel>(browser.get(), "lblGraphicInfo")->text().isEmpty());
}

TEST_F(ArtBrowserDock, AnUndecodableThumbnailShowsTheBanIconAndAnUnreadableOneNone)
{
    // Thumbnails of four bytes that are no picture.
    QByteArray blobs = "nope" + qCompress(QByteArray("<ZentrelShapes/>"));
    ArtRecord r;
    r.name = QStringLiteral("broken");
    // Offsets count from the start of the file, where the blobs begin at 8. The four thumbnail
    // bytes fill 8 to 11, so the design starts at 12 and takes the remaining blobs.size() - 4
    // bytes.
    r.thumbOffset = 8;
    r.thumbSize = 4;
    r.designOffset = 12;
    r.designSize = quint32(blobs.size() - 4);
    writeFileBytes(file("lib.ztart"), artFile(blobs, {r}));
    loadFromPrefs({"lib.ztart"});
    selectLibrary(0);
    ASSERT_EQ(list->count(), 1);
    // Both icons are drawn at 32 x 32 and compared as images, pixel by pixel.
    const QImage ban = QIcon(QStringLiteral(":/res/icons/ban-128.svg")).pixmap(32, 32).toImage();
    EXPECT_EQ(list->item(0)->icon().pixmap(32, 32).toImage(), ban);
    EXPECT_FALSE(list->item(0)->toolTip().isEmpty());

    // The entry stays in the loaded library, so its row remains. Its thumbnail can no longer be
    // read from the file, which leaves the row without icon and tool tip.
    QFile::remove(file("lib.ztart"));
    browser->refreshContent();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->icon().isNull());
    EXPECT_TRUE(list->item(0)->toolTip().isEmpty());
}

TEST_F(ArtBrowserDock, SearchHidesWhatDoesNotMatchAndClearingShowsEverything)
{
    writeFileBytes(file("animals.ztart"), artFileOf({"Cat", "Dog", "catfish"}));
    writeFileBytes(file("empty.ztart"), artFileOf({}));
    writeFileBytes(file("shapes.ztart"), artFileOf({"Star"}));
    loadFromPrefs({"animals.ztart", "empty.ztart", "shapes.ztart"});
    selectLibrary(0);
    auto *search = namedChild<QLineEdit>(browser.get(), "leSearch");
    // Case is ignored: "CAT" finds both "Cat" and "catfish". The two libraries without a match,
    // one of them empty, disappear from the tree.
    search->setText(QStringLiteral("CAT"));
    EXPECT_EQ(shownRows(), QStringList({"Cat", "catfish"}));
    EXPECT_FALSE(tree->topLevelItem(0)->isHidden());
    EXPECT_TRUE(tree->topLevelItem(1)->isHidden());
    EXPECT_TRUE(tree->topLevelItem(2)->isHidden());
    search->setText(QString());
    // The order ignores case as well. A plain character order would put "Dog" before "catfish".
    EXPECT_EQ(shownRows(), QStringList({"Cat", "catfish", "Dog"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tree->topLevelItem(i)->isHidden()) << i;
}

TEST_F(ArtBrowserDock, NewCreatesAndSelectsALibraryAndLoadSkipsOneAlreadyLoaded)
{
    script.answerFiles({file("made.ztart")});
    button("pbNewLibrary")->click();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
    // The file is on disk as soon as the library is made: eight bytes with no graphics in it.
    EXPECT_EQ(readFileBytes(file("made.ztart")), QByteArray::fromHex("0000000800000000"));
    EXPECT_EQ(prefs.lastArtLibraryPath, dir.path());
    EXPECT_EQ(prefs.artLibraries, QStringList({file("made.ztart")}));
    EXPECT_EQ(script.lastFilters, QStringList({"Art Library Files (*.ztart)"}));

    writeFileBytes(file("other.ztart"), artFileOf({"x"}));
    // One of the two chosen files is already loaded. Only the other is added, and it becomes the
    // current library.
    script.answerFiles({file("made.ztart"), file("other.ztart")});
    button("pbLoadLibrary")->click();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(browser->currentLibrary()->path(), file("other.ztart"));
    // Row 0 is made.ztart. Choosing just the loaded other.ztart adds nothing and leaves this
    // selection alone.
    selectLibrary(0);
    script.answerFiles({file("other.ztart")});
    button("pbLoadLibrary")->click();
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(browser->currentLibrary()->path(), file("made.ztart")) << "no reselection";
}

// New chosen over an older library on a disk with no room: the older library keeps its
// graphics and a box says why, where the file was emptied in place and the new library listed
// as made.
TEST_F(ArtBrowserDock, NewOverAnOlderLibraryOnAFullDiskKeepsItAndSaysWhy)
{
    const QByteArray older = artFileOf({"kept"});
    writeFileBytes(file("made.ztart"), older);
    script.answerFiles({file("made.ztart")});
    {
        // The cap holds for this block, so the write by the button fails while the checks after
        // the block work normally.
        FileSizeCap cap(0);
        ASSERT_TRUE(cap.isSet());
        button("pbNewLibrary")->click();
    }
    EXPECT_EQ(readFileBytes(file("made.ztart")), older);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // The first question is the file dialog, the second the box with the error.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Create new Library"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("The library file could not be written: File too large"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("made.ztart")});
}

// Adds a selected library of four graphics, already saved to disk. Tests compare three views of
// it: the rows in the list, the entries in memory and the file read afresh.
class ArtBrowserEditing : public ArtBrowserDock
{
protected:
    void SetUp() override
    {
        ArtBrowserDock::SetUp();
        auto library = std::make_unique<ArtLibrary>();
        ASSERT_TRUE(library->create(file("lib.ztart")));
        for (const char *n : {"alpha", "beta", "gamma", "delta"}) {
            // The width is the length of the name, so "beta" is 4 wide and the others 5. A test
            // can tell by the width whether an entry was replaced.
            RectShape rect(float(qstrlen(n)), 1);
            ASSERT_TRUE(library->addShapes({&rect}, QString::fromLatin1(n)));
        }
        ASSERT_TRUE(library->save());
        library.reset();
        loadFromPrefs({"lib.ztart"});
        selectLibrary(0);
        // Sorted by name, so delta comes before gamma although it was added last. The row numbers
        // in the tests rely on this order.
        ASSERT_EQ(rows(), QStringList({"alpha", "beta", "delta", "gamma"}));
    }
    ArtLibrary *library() const { return browser->currentLibrary(); }
    // Reads the file into a separate library object, so the result is what was really saved and
    // not what the dock holds in memory.
    QStringList onDisk() const
    {
        ArtLibrary saved;
        EXPECT_TRUE(saved.load(file("lib.ztart")));
        return artEntryNames(saved);
    }
};

TEST_F(ArtBrowserEditing, AddSelectionSavesTheGraphicAndAsksBeforeReplacing)
{
    RectShape rect(20, 20);
    selection = {&rect};
    projectPath = file("Star.ztrl");
    browser->updateAddButton(true);
    script.answerText(QStringLiteral("Star"));
    button("pbImportFromProject")->click();
    EXPECT_EQ(rows(), QStringList({"alpha", "beta", "delta", "gamma", "Star"}));
    EXPECT_EQ(onDisk(), rows());
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->toolTip().right(13), QStringLiteral("20.00 x 20.00"));

    // No keeps the old one; Yes replaces it.
    script.answerText(QStringLiteral("beta"));
    script.answerMessage(false);
    button("pbImportFromProject")->click();
    // Entry 1 is "beta". A width of 4 shows that answering No kept the old graphic, and 20 further
    // down that Yes put the new one in its place.
    ASSERT_GE(library()->entryCount(), 2);
    EXPECT_FLOAT_EQ(library()->entryAt(1)->width, 4.0f);
    // The name matches the existing "beta" although the case differs. After the replacement the
    // entry carries the spelling just typed.
    script.answerText(QStringLiteral("BETA"));
    script.answerMessage(true);
    button("pbImportFromProject")->click();
    EXPECT_EQ(rows(), QStringList({"alpha", "BETA", "delta", "gamma", "Star"}));
    ASSERT_GE(library()->entryCount(), 2);
    EXPECT_FLOAT_EQ(library()->entryAt(1)->width, 20.0f);
    EXPECT_EQ(onDisk(), rows());
    const auto &q = script.questions();
    // Questions 0 and 1 asked for the names "Star" and "beta", so the first question about
    // replacing is number 2.
    ASSERT_GE(q.size(), 3);
    EXPECT_EQ(q.at(2).title, QStringLiteral("Entry already exists"));
    EXPECT_EQ(q.at(2).text, QStringLiteral("A graphic with this name already exists - would you like to replace it?"));

    // Nothing selected on the canvas: the graphic cannot be made.
    selection.clear();
    // The name is still asked for. The failure is reported afterwards, and the list keeps its five
    // rows.
    script.answerText(QStringLiteral("Empty"));
    button("pbImportFromProject")->click();
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Could not update library"));
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("The selected shapes could not be added to your Art Library"));
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(ArtBrowserEditing, DeleteAsksUnlessCtrlIsHeldAndSavesEachRemoval)
{
    selectRows({1});
    script.answerMessage(false);
    button("pbDeleteGraphic")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Delete Graphic?"));
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("Are you sure you want to delete 'beta' from the library?"));
    EXPECT_EQ(rows().size(), 4);

    // Every row but "beta". The rows are not adjacent, so each removal must still hit the right
    // graphic after the ones before it have shifted the numbers.
    selectRows({0, 2, 3});
    KeyboardModifiers::hold(Qt::ControlModifier);
    button("pbDeleteGraphic")->click();
    KeyboardModifiers::release();
    // Still the one question from the refused delete above, so holding Ctrl skipped the
    // confirmation for all three.
    EXPECT_EQ(script.questions().size(), 1);
    EXPECT_EQ(rows(), QStringList({"beta"}));
    EXPECT_EQ(onDisk(), QStringList({"beta"}));
}

TEST_F(ArtBrowserEditing, ADeleteThatIsRefusedLeavesRowsAndEntriesInStep)
{
    ReadOnlyFile guard(file("lib.ztart"));
    // Some users, such as root, can write to a file despite its permissions. The refusal cannot be
    // provoked then, so the test is skipped rather than failed.
    if (!guard.holds())
        GTEST_SKIP() << "no way to make a file read-only for this user";
    selectRows({0, 1});
    script.answerMessage(true);
    button("pbDeleteGraphic")->click();
    ASSERT_GE(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("Are you sure you want to delete the selected graphics from the library?"));
    // The user said Yes, but the library file cannot be changed. Both graphics must then stay in
    // the list and in the library, or later row numbers would point at the wrong entries.
    EXPECT_EQ(rows(), artEntryNames(*library()));
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(ArtBrowserEditing, RenameMovesTheGraphicButNotToItsOwnNameInOtherCase)
{
    // Differs from the current name in case alone, so the graphic keeps its old spelling.
    script.answerText(QStringLiteral("BETA"));
    browser->renameGraphic(list->item(1));
    EXPECT_EQ(rows(), QStringList({"alpha", "beta", "delta", "gamma"}));

    script.answerText(QStringLiteral("zeta"));
    browser->renameGraphic(list->item(1));
    EXPECT_EQ(rows(), QStringList({"alpha", "delta", "gamma", "zeta"}));
    // The renamed graphic moved from row 1 to row 3 in the sorted list, and the current row went
    // with it.
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(onDisk(), rows());
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Enter a name for your graphic"));
}

TEST_F(ArtBrowserEditing, AddToProjectHandsOverTheDesign)
{
    selectRows({2});
    button("pbAddToProject")->click();
    ASSERT_EQ(placed.size(), 1);
    QByteArray expected;
    // A list row and a library entry share the same number, so row 2 is compared with entry 2,
    // "delta".
    ASSERT_TRUE(library()->readDesign(2, expected));
    EXPECT_EQ(placed.first(), expected);
    EXPECT_TRUE(placed.first().contains("<ZentrelShapes"));
}

TEST_F(ArtBrowserEditing, ImportedFilesAreAddedAndAReplaceKeepsTheListInStep)
{
    // The importer builds a shape from the path alone, so the files named below need not exist.
    // Each graphic takes its name from the file name without the extension.
    ArtLibrary::setFileImporter([](const QString &path) -> Shape * {
        return new RectShape(float(QFileInfo(path).completeBaseName().size()), 2);
    });
    browser->importFiles({file("one.svg"), file("three.svg")});
    EXPECT_EQ(rows(), QStringList({"alpha", "beta", "delta", "gamma", "one", "three"}));
    EXPECT_EQ(onDisk(), rows());
    // Nothing waits to be written, so the import has saved its last graphics as well.
    EXPECT_EQ(library()->pendingBytes(), 0);

    script.answerChoice(1); // Replace
    // "Beta" clashes with "beta" regardless of case. The replacement must leave one row under the
    // new spelling, not two.
    browser->importFiles({file("Beta.svg")});
    EXPECT_EQ(rows(), artEntryNames(*library()));
    EXPECT_EQ(rows(), QStringList({"alpha", "Beta", "delta", "gamma", "one", "three"}));
    EXPECT_EQ(onDisk(), rows());
}

TEST_F(ArtBrowserEditing, ABulkImportSavesOnceMoreThanSixteenMegabytesArePending)
{
    // Two pictures whose stored bytes do not compress: together they pass 16 MiB.
    QByteArray noise(9 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run. Each picture carries 9 MiB, so one stays
    // below 16 MiB and two come to 18.
    QRandomGenerator random(74);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QVector<int> savedWhenAsked;
    ArtLibrary::setFileImporter([&](const QString &path) -> Shape * {
        ArtLibrary onDisk;
        EXPECT_TRUE(onDisk.load(file("lib.ztart")));
        // The importer is called before each file is added, so this records how many graphics were
        // on disk at that moment.
        savedWhenAsked.append(onDisk.entryCount());
        if (!path.contains("big"))
            return new RectShape(1, 1);
        auto *bitmap = new BitmapShape;
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::gray);
        bitmap->setImage(small, false, false, false);
        // The picture itself is 4 x 4 and cheap to draw. The noise stands in as its stored source
        // bytes and gives the entry its size.
        bitmap->sourceBytes = noise;
        bitmap->sourceBytesValid = true;
        return bitmap;
    });
    browser->importFiles({file("big1.png"), file("big2.png"), file("small.svg")});
    // Before big2 the file still holds the 4 old graphics, as 9 MiB are pending. Adding big2
    // passes the limit and saves, so before small.svg there are 6. The save at the end brings the
    // seventh.
    EXPECT_EQ(savedWhenAsked, QVector<int>({4, 4, 6}));
    EXPECT_EQ(onDisk(), QStringList({"alpha", "beta", "big1", "big2", "delta", "gamma", "small"}));
    EXPECT_EQ(library()->pendingBytes(), 0);
}

TEST_F(ArtBrowserEditing, LibraryFilesDroppedOnTheTreeLoadAndDesignFilesOnTheListImport)
{
    QStringList importedPaths;
    ArtLibrary::setFileImporter([&importedPaths](const QString &path) -> Shape * {
        importedPaths.append(path);
        return new RectShape(1, 1);
    });
    writeFileBytes(file("UPPER.ZTART"), artFileOf({"u"}));
    // On the list the library file is ignored and the design file imported, so the tree still has
    // one library.
    drop(list, {QUrl::fromLocalFile(file("UPPER.ZTART")), QUrl::fromLocalFile(file("shape.svg"))});
    EXPECT_EQ(importedPaths, QStringList({file("shape.svg")}));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(rows().contains("shape"));

    // On the tree it is the other way round: the library loads and becomes current, its upper-case
    // extension notwithstanding, and the design file is not imported.
    drop(tree, {QUrl::fromLocalFile(file("other.svg")), QUrl::fromLocalFile(file("UPPER.ZTART"))});
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(browser->currentLibrary()->path(), file("UPPER.ZTART"));
    EXPECT_EQ(importedPaths.size(), 1);
}

TEST_F(ArtBrowserDock, FilesMayBeDroppedOnTheTreeAlwaysAndOnTheListOnlyWithALibrary)
{
    writeFileBytes(file("a.ztart"), artFileOf({"one"}));
    loadFromPrefs({"a.ztart"});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file("x.svg"))});
    // The format a list uses when its own rows are dragged, as opposed to files from outside.
    QMimeData rowsData;
    rowsData.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    const auto actionOver = [this](QWidget *w, const QMimeData *data) {
        QDragMoveEvent move(w->mapTo(browser.get(), w->rect().center()), Qt::CopyAction | Qt::MoveAction, data,
                            Qt::LeftButton, Qt::NoModifier);
        // The event starts out proposing a move, so a result of copy or ignore shows that the dock
        // itself made the choice.
        move.setDropAction(Qt::MoveAction);
        // Sent through a QObject pointer because event() is public there but protected in QWidget.
        static_cast<QObject *>(browser.get())->event(&move);
        return move.dropAction();
    };
    EXPECT_EQ(actionOver(tree, &files), Qt::CopyAction);
    EXPECT_EQ(actionOver(list, &files), Qt::IgnoreAction);
    selectLibrary(0);
    EXPECT_EQ(actionOver(list, &files), Qt::CopyAction);
    // Rows of a list are refused even while a library is selected, so dragging graphics within the
    // list is not taken for an import.
    EXPECT_EQ(actionOver(list, &rowsData), Qt::IgnoreAction);
}

// List-item drag data as a list widget writes it: row, column and role map per item.
QByteArray dragBytes(const QList<int> &rowsOfItems)
{
    QByteArray bytes;
    QDataStream w(&bytes, QIODevice::WriteOnly);
    for (int row : rowsOfItems) {
        // One role is enough. An item takes 33 bytes: 4 each for row, column, role count, role and
        // type, 1 for the null flag, 4 for the string length and 8 for "item" in UTF-16.
        QMap<int, QVariant> roles;
        roles.insert(Qt::DisplayRole, QStringLiteral("item"));
        w << row << 0 << roles;
    }
    return bytes;
}

TEST_F(ArtBrowserEditing, DragDataGivesTheDesignOfTheFirstReadableRow)
{
    QByteArray rowTwo;
    ASSERT_TRUE(library()->readDesign(2, rowTwo));
    QMimeData data;
    // The library has entries 0 to 3, so 9 and -1 are passed over and row 2 is the first that can
    // be read. Row 0 after it is not used.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), dragBytes({9, -1, 2, 0}));
    QByteArray design;
    ASSERT_TRUE(browser->designFromMimeData(&data, design));
    EXPECT_EQ(design, rowTwo);

    // Row 0 with one role of a type no list item holds, claiming two billion points: Qt's own
    // reader would reserve them all before reading any.
    QByteArray hugeClaim;
    {
        // Written by hand in the layout of dragBytes up to the null flag, followed by a point
        // count with no points behind it.
        QDataStream w(&hugeClaim, QIODevice::WriteOnly);
        w << 0 << 0 << quint32(1) << int(Qt::DisplayRole) << quint32(QMetaType::QPolygon) << qint8(0)
          << quint32(0x7fffffff);
    }
    // Row 4 is the first past the end. Six bytes keep row 7 and half its column, so what follows
    // no longer lines up and row 1 must not be found. Thirty of 33 bytes leave the string 5 of the
    // 8 bytes it claims.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } nothing[] = {
        {"no rows", QByteArray()},
        {"only rows past the end", dragBytes({4, 40})},
        {"a record cut short before a good one", dragBytes({7}).left(6) + dragBytes({1})},
        {"a role of another type before a good row", hugeClaim + dragBytes({1})},
        {"a string longer than the data", dragBytes({1}).left(30)},
    };
    for (const auto &n : nothing) {
        QMimeData d;
        d.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), n.bytes);
        EXPECT_FALSE(browser->designFromMimeData(&d, design)) << n.what;
    }
    QMimeData text;
    // A plain text "2" would be a valid row number, but it does not come in the list's drag
    // format.
    text.setText(QStringLiteral("2"));
    EXPECT_FALSE(browser->designFromMimeData(&text, design));

    // A drag out of the list carries the design as shapes for any target that takes them.
    auto *content = qobject_cast<ArtContentList *>(list);
    ASSERT_TRUE(content);
    // The test takes ownership of the drag data, since no drag is started that would take it over.
    std::unique_ptr<QMimeData> dragged(content->dragData({list->item(2)}));
    EXPECT_EQ(dragged->data(ProjectFile::shapesMimeType()), rowTwo);
}

} // namespace
