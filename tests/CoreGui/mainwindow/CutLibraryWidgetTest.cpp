// The material library dock: its tree, the entry operations on layers, library files and the
// merge, driven as a user would with scripted questions and file dialogs.
#include "CutLibrary.h"
#include "CutLibraryMergeWidget.h"
#include "CutLibraryWidget.h"
#include "CutSettingEditBase.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "FirstShow.h"
#include "KeyboardModifiers.h"
#include "LayerLists.h"
#include "LibraryRestore.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "QNumEntry.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Relies on a default CutSetting already holding one sub-layer, since first() is written without a
// check. Callers that give no speed get 100, so a test that compares speeds passes a different
// one, such as 12, 20 or 42.
CutSetting ofType(int type, float speed = 100.0f)
{
    CutSetting s;
    s.subLayers.first().type = type;
    s.subLayers.first().speed = speed;
    return s;
}

// Runs one dock against the program-wide library, undo manager, document and device pointers.
// These outlive a test, so SetUp and TearDown both put them back. The dock reaches its
// surroundings through replaceable callbacks (selectedLayer, showStatus, runEditor, runMerge),
// which lets a test stand in for the main window and for modal dialogs.
class CutLibraryDock : public testing::Test
{
protected:
    // The globals are set before the dock is built, so it starts from an empty library, millimetre
    // units and a valid document. A failed ASSERT leaves only SetUp; TearDown still runs then and
    // copes with a dock that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetDisplayUnits(0);
        LoadedCutLibrary() = CutLibrary();
        GlobalUndoManager.clear();
        CurrentDocument = &document;
        layer = ofType(0);
        // A question that needs an answer but has none queued fails the test through this handler.
        // Plain notices are recorded in questions() without needing an answer, as the failed-save
        // tests show.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title) << " / "
                          << qPrintable(q.text);
        };
        dock = std::make_unique<CutLibraryWidget>(&prefs, nullptr);
        // The flag and the layer are read at each call, not captured by value, so a test can
        // change either one and the dock sees it at its next refresh.
        dock->selectedLayer = [this] { return layerSelected ? &layer : nullptr; };
        dock->showStatus = [this](const QString &text) { status = text; };
        // The dock was constructed before selectedLayer was set, so its buttons have to be worked
        // out again now that a layer can be found.
        dock->on_twCuts_itemSelectionChanged();
    }
    // The dock goes first, while the document and library it works on are still in place. After
    // that, each global that may hold the address of a fixture member is cleared, because those
    // members die with the test.
    void TearDown() override
    {
        dock.reset();
        LoadedCutLibrary() = CutLibrary();
        GlobalUndoManager.clear();
        CurrentDocument = nullptr;
        CurrentDevice = nullptr;
        // A test may have put the address of the fixture's own layer in this global list. Left
        // there it would dangle into the next test. removeAll does nothing when the layer was not
        // added.
        vectorLayers.removeAll(&layer);
        // A held Shift would otherwise carry over and make later deletions skip their question.
        KeyboardModifiers::release();
        SetDisplayUnits(0);
    }

    // Finds a child widget by object name and type. A wrong name or type gives null, and the
    // helpers below dereference the result directly, so a renamed widget shows up as a crash here
    // and not as a failed expectation.
    template <typename T>
    T *w(const char *name) { return dock->findChild<T *>(QLatin1String(name)); }
    bool enabled(const char *button) { return w<QPushButton>(button)->isEnabled(); }
    void click(const char *button) { w<QPushButton>(button)->click(); }
    QString at(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QTreeWidget *tree() { return w<QTreeWidget>("twCuts"); }

    // Adds straight to the loaded library, behind the dock's back: the tree is not rebuilt, so
    // call select() or populateTree() before looking for the entry's item. A negative thickness
    // stands for "no thickness", and only then does the title serve as the label.
    CutLibraryEntry *add(const QString &material, float thickness, const QString &description, int type = 0,
                         bool locked = false, const QString &title = QString())
    {
        CutLibraryEntry *e = LoadedCutLibrary().addEntry(material, thickness, description, title, ofType(type), locked);
        return e;
    }
    // The tree is rebuilt before the lookup because an entry made with add() has no item until
    // then. Selecting the item is also what makes the dock recompute its buttons. The ASSERT
    // returns only from this helper, so the calling test goes on after a failure.
    void select(const CutLibraryEntry *entry)
    {
        tree()->clearSelection();
        dock->populateTree(true);
        QTreeWidgetItem *item = dock->findEntryItem(*entry);
        ASSERT_NE(item, nullptr);
        item->setSelected(true);
    }
    // A library with a file on disk, loaded as a user would open it.
    void openSaved(const QString &name)
    {
        // The file is written from a separate library and then opened through the dock, so the
        // side effects of opening take place too: the current device and the list of known
        // libraries both get the path. The single entry has id 1 and speed 20, which later tests
        // rely on.
        CutLibrary lib;
        lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), ofType(0, 20), false);
        ASSERT_TRUE(lib.save(at(name)));
        dock->openLibrary(at(name));
        ASSERT_EQ(LoadedCutLibrary().filePath, at(name));
    }
    // Reads the direct children only, in display order, so one call checks the labels and the
    // sorting of a single tree level.
    QStringList childTexts(QTreeWidgetItem *item)
    {
        QStringList texts;
        for (int n = 0; n < item->childCount(); ++n)
            texts.append(item->child(n)->text(0));
        return texts;
    }
    QStringList choiceTexts()
    {
        auto *box = w<QComboBox>("cmbLibraryChoice");
        QStringList texts;
        for (int n = 0; n < box->count(); ++n)
            texts.append(box->itemText(n));
        return texts;
    }

    QTemporaryDir dir;
    DialogScript script;
    Prefs prefs;
    ProjectDocument document;
    DeviceProfile device;
    CutSetting layer;
    bool layerSelected = true;
    QString status;
    // Declared last and so destroyed first: the dock holds a pointer to prefs, and its callbacks
    // refer to the layer and the status text above.
    std::unique_ptr<CutLibraryWidget> dock;
};

} // namespace

TEST_F(CutLibraryDock, TreeSortsLevelsAndLabelsThicknessInTheDisplayUnits)
{
    struct Case
    {
        int units;
        QVector<float> thicknesses;
        QStringList labels;
    };
    // In the first row the three entries of -1 differ only by title and still give three nodes,
    // the untitled one first, then by title, then the real thicknesses by size. In the second row
    // 3.175 mm is 1/8 in and 25.4 mm is 1 in, while 38.1 mm is 1.5 in and is shown as a decimal,
    // not as a mixed fraction.
    const Case cases[] = {
        {0, {6.0f, -1.0f, 3.0f, -1.0f, -1.0f}, {"(no thickness)", "Alpha", "Zeta", "3.00mm", "6.00mm"}},
        {2, {38.1f, 25.4f, 3.175f, 6.35f}, {"1/8 in", "1/4 in", "1 in", "1.5000 in"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        SetDisplayUnits(c.units);
        LoadedCutLibrary() = CutLibrary();
        // Matched to the thicknesses by position and used only for the negative ones: positions 1,
        // 3 and 4 of the first row give "Zeta", no title and "Alpha".
        const QStringList titles = {"", "Zeta", "", "", "Alpha"};
        for (int n = 0; n < c.thicknesses.size(); ++n)
            add(QStringLiteral("Ply"), c.thicknesses[n], QStringLiteral("Cut"), 0, false,
                c.thicknesses[n] < 0 ? titles[n] : QString());
        // Added last and in reverse order, so the expected result can only come from sorting. Both
        // entries are 3 mm thick and must share one thickness node, with A before B.
        add(QStringLiteral("Acrylic"), 3.0f, QStringLiteral("B"));
        add(QStringLiteral("Acrylic"), 3.0f, QStringLiteral("A"));
        dock->populateTree(false);
        ASSERT_EQ(tree()->topLevelItemCount(), 2);
        EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("Acrylic"));
        EXPECT_EQ(childTexts(tree()->topLevelItem(1)), c.labels);
        EXPECT_EQ(childTexts(tree()->topLevelItem(0)->child(0)), QStringList({"A", "B"}));
    }
    QString out;
    // The argument is in inches. A value with no matching fraction, such as 0.2, returns false,
    // and the caller has to use a decimal label.
    EXPECT_TRUE(CutLibraryWidget::formatInchFraction(0.5f, out));
    EXPECT_EQ(out, QStringLiteral("1/2 in"));
    EXPECT_FALSE(CutLibraryWidget::formatInchFraction(0.2f, out));
}

TEST_F(CutLibraryDock, ButtonsFollowTheLayerAndTheEntry)
{
    // The expected states come in groups: "assign" covers both Assign and Link, and "edit" covers
    // editing the cut, editing the names and deleting.
    struct Case
    {
        const char *name;
        int layerType; // -1: no layer
        int entryType;
        bool locked;
        bool create, assign, edit, duplicate;
    };
    // Type 4 is an image and type 5 a tool layer. An image entry fits only an image layer, while
    // lines and fills can be exchanged. A lock blocks changes to the entry itself but not its use
    // on a layer or its duplication.
    const Case cases[] = {
        {"line on line", 0, 0, false, true, true, true, true},
        {"fill layer, line entry", 1, 0, false, true, true, true, true},
        {"image entry on a line layer", 0, 4, false, true, false, true, true},
        {"line entry on an image layer", 4, 0, false, true, false, true, true},
        {"image on image", 4, 4, false, true, true, true, true},
        {"tool layer", 5, 5, false, false, false, true, true},
        {"no layer", -1, 0, false, false, false, true, true},
        {"locked entry", 0, 0, true, true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadedCutLibrary() = CutLibrary();
        layerSelected = c.layerType >= 0;
        // For the "no layer" row, -1 becomes 0 so that the layer keeps a valid type. What the dock
        // sees there is the null pointer from selectedLayer.
        layer = ofType(qMax(0, c.layerType));
        CutLibraryEntry *e = add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), c.entryType, c.locked);
        // Has to come after the layer is set up, since the selection change is what makes the dock
        // compare layer and entry.
        select(e);
        EXPECT_EQ(enabled("pbCreate"), c.create);
        EXPECT_EQ(enabled("pbAssign"), c.assign);
        EXPECT_EQ(enabled("pbLink"), c.assign);
        EXPECT_EQ(enabled("pbEditMat"), c.edit);
        EXPECT_EQ(enabled("pbEditDesc"), c.edit);
        EXPECT_EQ(enabled("pbDelete"), c.edit);
        EXPECT_EQ(enabled("pbDuplicate"), c.duplicate);
        // Assign does nothing where its button is off.
        if (!c.assign) {
            const float speed = layer.subLayers.first().speed;
            // Called directly, because click() on a disabled button does nothing and would not
            // reach the check inside the method.
            dock->assignToLayer(true);
            EXPECT_TRUE(layer.LinkPath.isEmpty());
            EXPECT_EQ(layer.subLayers.first().speed, speed);
        }
    }
}

TEST_F(CutLibraryDock, CreateStartsWithoutThicknessForFillsAndImages)
{
    struct Case
    {
        const char *name;
        CutSetting layer;
        bool noThickness;
    };
    // The first pass is a line and the second a fill, which shows that the later passes of a layer
    // are looked at too.
    CutSetting lineAndFill = ofType(0);
    lineAndFill.subLayers.append(ofType(1).subLayers.first());
    const Case cases[] = {
        {"line", ofType(0), false},
        {"fill pass", lineAndFill, true},
        {"image", ofType(4), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layer = c.layer;
        // The layer was replaced without the dock being told, so its state is refreshed by hand
        // before Create is clicked.
        dock->on_twCuts_itemSelectionChanged();
        click("pbCreate");
        // Mode 1 is creating an entry, mode 2 is editing the names of an existing one, and 0 means
        // that no edit is open.
        EXPECT_EQ(dock->editMode, 1);
        EXPECT_EQ(w<QStackedWidget>("swPanes")->currentWidget(), w<QWidget>("pgEdit"));
        EXPECT_EQ(w<QCheckBox>("cbNoThickness")->isChecked(), c.noThickness);
        EXPECT_EQ(w<QNumEntry>("neThickness")->isEnabled(), !c.noThickness);
        EXPECT_EQ(w<QLineEdit>("leNoThickTitle")->isEnabled(), c.noThickness);
        click("pbCancel");
        EXPECT_EQ(dock->editMode, 0);
    }
}

TEST_F(CutLibraryDock, CommitAsksForMissingNamesAndAddsTheEntry)
{
    layer = ofType(0, 42.0f);
    click("pbCreate");
    // The spaces around the name are there to be trimmed: the entry is later found under "Birch".
    w<QLineEdit>("leMaterial")->setText(QStringLiteral(" Birch "));
    // A one-letter description counts as missing, so OK asks instead of adding the entry.
    w<QLineEdit>("leDescription")->setText(QStringLiteral("X"));
    script.answerMessage(true); // go back
    click("pbOK");
    EXPECT_EQ(dock->editMode, 1);
    script.answerMessage(false); // give up
    click("pbOK");
    EXPECT_EQ(dock->editMode, 0);
    EXPECT_TRUE(LoadedCutLibrary().entriesById.isEmpty());
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Missing name or description"));

    // The material is not typed again: the field keeps "Birch" from the abandoned attempt, and the
    // path looked up below depends on that.
    click("pbCreate");
    w<QLineEdit>("leDescription")->setText(QStringLiteral("Cut through"));
    w<QNumEntry>("neThickness")->setValueInUnits(3.0f, QNumEntry::Units_Millimetres);
    click("pbOK");
    // An entry's path is material, thickness in millimetres with four decimals, and description,
    // joined by slashes; 3 mm becomes "3.0000".
    CutLibraryEntry *e = LoadedCutLibrary().findEntry(QStringLiteral("Birch/3.0000/Cut through"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->setting.subLayers.first().speed, 42.0f);
    EXPECT_EQ(dock->findEntryItem(*e)->text(0), QStringLiteral("Cut through"));
    EXPECT_TRUE(LoadedCutLibrary().modified); // no file yet
}

TEST_F(CutLibraryDock, AssignAndLinkUndoInOneStepWithTheMaterialHeight)
{
    // Differs from the entry's 6 mm, so both the change of height and its undo can be seen.
    document.materialHeight = 1.5f;
    CutLibraryEntry *e = LoadedCutLibrary().addEntry(QStringLiteral("Ply"), 6.0f, QStringLiteral("Cut"), QString(),
                                                     ofType(0, 12.0f), false);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "assign");
        // Each round starts from a fresh layer, so the link round cannot pass on values left by
        // the assign round. The name is set because an entry's setting must not overwrite it.
        layer = ofType(0, 100.0f);
        layer.name = QStringLiteral("C00");
        select(e);
        click(link ? "pbLink" : "pbAssign");
        EXPECT_EQ(layer.subLayers.first().speed, 12.0f);
        EXPECT_EQ(layer.name, QStringLiteral("C00"));
        EXPECT_EQ(layer.LinkPath, link ? QStringLiteral("Ply/6.0000/Cut") : QString());
        EXPECT_EQ(document.materialHeight, 6.0f);
        GlobalUndoManager.undo();
        EXPECT_EQ(layer.subLayers.first().speed, 100.0f);
        EXPECT_TRUE(layer.LinkPath.isEmpty());
        EXPECT_EQ(document.materialHeight, 1.5f);
        // A single undo brought back the speed, the link and the height. Nothing may be left on
        // the stack, which proves that they were recorded as one step.
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
    // No thickness: the height stays.
    CutLibraryEntry *scan = LoadedCutLibrary().addEntry(QStringLiteral("Ply"), -1.0f, QStringLiteral("Etch"),
                                                        QString(), ofType(0), false);
    select(scan);
    click("pbAssign");
    EXPECT_EQ(document.materialHeight, 1.5f);
}

TEST_F(CutLibraryDock, DeleteAsksUnlessShiftIsHeld)
{
    CutLibraryEntry *a = add(QStringLiteral("Ply"), 3.0f, QStringLiteral("A"));
    CutLibraryEntry *b = add(QStringLiteral("Ply"), 3.0f, QStringLiteral("B"));
    select(a);
    script.answerMessage(false);
    click("pbDelete");
    EXPECT_EQ(LoadedCutLibrary().entriesById.size(), 2);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Delete Library Entry"));

    KeyboardModifiers::hold(Qt::ShiftModifier);
    // The id is copied first, because the entry behind the pointer is gone after the click and
    // must not be read again.
    const int first = a->id;
    click("pbDelete");
    EXPECT_EQ(script.questions().size(), 1);
    EXPECT_EQ(LoadedCutLibrary().entryById(first), nullptr);
    // The dock updates its tree by itself here; the test does not call populateTree() between the
    // deletion and this check.
    EXPECT_EQ(tree()->topLevelItem(0)->child(0)->childCount(), 1);
    select(b);
    click("pbDelete");
    // Shift is still held, so this deletion asks nothing either. Removing the last entry must also
    // remove the thickness and material nodes above it, which would otherwise stay as empty
    // branches.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}

TEST_F(CutLibraryDock, DuplicateGivesAnUnlockedCopyAndOpensItsNames)
{
    // The source is locked, to show that a locked entry can be duplicated and that the lock is not
    // passed on to the copy.
    CutLibraryEntry *e = add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), 0, true);
    select(e);
    click("pbDuplicate");
    CutLibraryEntry *copy = LoadedCutLibrary().findEntry(QStringLiteral("Ply/3.0000/Cut_copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->locked);
    // The copy, not the source, has to be selected, since the name editor opened next works on the
    // selected entry.
    EXPECT_EQ(dock->selectedEntry(), copy);
    EXPECT_EQ(dock->editMode, 2);
    EXPECT_EQ(w<QLineEdit>("leDescription")->text(), QStringLiteral("Cut_copy"));
}

TEST_F(CutLibraryDock, EditingNamesMovesTheIndexAndTheLinkedLayers)
{
    CutLibraryEntry *e = add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), 0);
    layer.LinkPath = e->path();
    // The rename reaches linked layers through this global list, so the fixture's layer has to be
    // in it. TearDown takes it out again.
    vectorLayers.append(&layer);
    select(e);
    click("pbEditDesc");
    w<QLineEdit>("leMaterial")->setText(QStringLiteral("Birch"));
    w<QLineEdit>("leDescription")->setText(QStringLiteral("x")); // too short: refused silently
    click("pbOK");
    EXPECT_EQ(dock->editMode, 2);
    w<QLineEdit>("leDescription")->setText(QStringLiteral("Deep cut"));
    w<QNumEntry>("neThickness")->setValueInUnits(4.0f, QNumEntry::Units_Millimetres);
    click("pbOK");
    EXPECT_EQ(dock->editMode, 0);
    EXPECT_EQ(LoadedCutLibrary().findEntry(QStringLiteral("Ply/3.0000/Cut")), nullptr);
    // Compares pointers: the entry is the same object filed under a new path, not a new entry put
    // in place of the old one. Ply/3.0000/Cut becomes Birch/4.0000/Deep cut.
    EXPECT_EQ(LoadedCutLibrary().findEntry(QStringLiteral("Birch/4.0000/Deep cut")), e);
    EXPECT_EQ(layer.LinkPath, QStringLiteral("Birch/4.0000/Deep cut"));
    EXPECT_TRUE(layer.resolveLibraryLink());
    // A count of one shows that the emptied "Ply" branch was removed when the entry moved to
    // "Birch".
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("Birch"));
}

TEST_F(CutLibraryDock, EditCutTakesTheAcceptedSettingAndSavesTheNamedLibrary)
{
    openSaved(QStringLiteral("lib.czt"));
    CutLibraryEntry *e = LoadedCutLibrary().entryById(1);
    select(e);
    struct Case
    {
        int result;
        float speed;
    };
    // The editor sets speed 77 in both rounds. Rejecting must drop that and leave the 20 from the
    // file, and accepting must take it over.
    for (const Case &c : {Case{QDialog::Rejected, 20.0f}, Case{QDialog::Accepted, 77.0f}}) {
        // The replacement for the modal editor also checks how the dock sets it up: for a single
        // setting, with the output and default controls hidden.
        dock->runEditor = [](CutSettingEditBase &editor) {
            EXPECT_TRUE(editor.singleSetting);
            EXPECT_TRUE(editor.hideOutputAndDefaults);
            editor.current.subLayers.first().speed = 77.0f;
            return QDialog::Rejected;
        };
        if (c.result == QDialog::Accepted) {
            dock->runEditor = [](CutSettingEditBase &editor) {
                editor.current.subLayers.first().speed = 77.0f;
                return int(QDialog::Accepted);
            };
        }
        click("pbEditMat");
        EXPECT_EQ(e->setting.subLayers.first().speed, c.speed);
    }
    // An entry's setting carries the entry's own path as its link.
    EXPECT_EQ(e->setting.LinkPath, e->path());
    // Read back from disk into a separate library, to show that accepting the edit also wrote the
    // file without a click on Save.
    CutLibrary reread;
    ASSERT_TRUE(reread.load(at(QStringLiteral("lib.czt"))));
    EXPECT_EQ(reread.entryById(1)->setting.subLayers.first().speed, 77.0f);
    EXPECT_FALSE(LoadedCutLibrary().modified);
}

TEST_F(CutLibraryDock, ChoiceListsLibrariesSortedAndMarksMissingFiles)
{
    CutLibrary named;
    named.displayName = QStringLiteral("Zebra");
    ASSERT_TRUE(named.save(at(QStringLiteral("z.czt"))));
    CutLibrary plain;
    ASSERT_TRUE(plain.save(at(QStringLiteral("apple.czt"))));
    // This file exists but its root element is not that of a library, so the list marks it just
    // like a file that is gone.
    QFile project(at(QStringLiteral("bad.czt")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("<ZentrelProject/>");
    project.close();
    prefs.materialLibraries = QStringList{at(QStringLiteral("z.czt")), at(QStringLiteral("gone.czt")),
                                          at(QStringLiteral("apple.czt")), at(QStringLiteral("bad.czt"))};
    // This slot rebuilds the list from the preferences, which were changed here without the dock
    // knowing.
    dock->on_cmbLibraryChoice_customContextMenuRequested(QPoint());
    // "<No Library>" is placed first and not sorted in: "(" would come before "<". The rest is
    // ordered with case, so the missing files lead and "Zebra" comes before "apple". A library
    // with a display name shows it; the others show their file name without the extension.
    EXPECT_EQ(choiceTexts(),
              QStringList({"<No Library>", "(File Missing) bad", "(File Missing) gone", "Zebra", "apple"}));
    auto *box = w<QComboBox>("cmbLibraryChoice");
    EXPECT_EQ(box->itemData(0).toString(), QString());
    EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("No library selected"));
    EXPECT_EQ(box->itemData(3).toString(), at(QStringLiteral("z.czt")));

    // Choosing a file opens it; choosing the missing one runs the failed load.
    box->setCurrentIndex(3);
    EXPECT_EQ(LoadedCutLibrary().displayName, QStringLiteral("Zebra"));
    EXPECT_TRUE(enabled("pbUnload"));
    script.answerMessage(true);
    box->setCurrentIndex(2);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Library load failed"));
    EXPECT_TRUE(script.questions().first().text.startsWith(
        QStringLiteral("The library failed to load (%1)").arg(at(QStringLiteral("gone.czt")))));
    // A failed load leaves the library that was loaded before untouched.
    EXPECT_EQ(LoadedCutLibrary().displayName, QStringLiteral("Zebra"));
}

TEST_F(CutLibraryDock, LoadFailuresAreReportedOnceAfterADeviceSwitch)
{
    const QString gone = at(QStringLiteral("gone.czt"));
    // Without a device switch each failed load is reported, so opening the missing file twice
    // needs two answers.
    script.answerMessage(true);
    script.answerMessage(true);
    dock->openLibrary(gone);
    dock->openLibrary(gone);
    EXPECT_EQ(script.questions().size(), 2);
    // From here only the first failure is reported. The second open below adds no question, so the
    // count goes from 2 to 3.
    dock->noteDeviceSwitched();
    script.answerMessage(true);
    dock->openLibrary(gone);
    dock->openLibrary(gone);
    EXPECT_EQ(script.questions().size(), 3);

    // "Unlink Library" forgets the device's file.
    CurrentDevice = &device;
    device.LastDevLibraryPath = gone;
    // Both flags are reset because the switch above would otherwise keep the next failure silent,
    // and the two answers below would not be used.
    dock->loadFailureReported = false;
    dock->deviceSwitched = false;
    script.answerMessage(false); // Unlink Library
    script.answerMessage(true);  // remove it from the list
    prefs.materialLibraries = QStringList{gone};
    dock->openLibrary(gone);
    EXPECT_TRUE(device.LastDevLibraryPath.isEmpty());
    EXPECT_TRUE(prefs.materialLibraries.isEmpty());
}

// A library whose entries held values says once which entries and fields; the held values are
// what the entries keep.
TEST_F(CutLibraryDock, ALibraryWithHeldValuesSaysWhichEntries)
{
    const QString path = at(QStringLiteral("hostile.czt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the first entry has values out of range (power 150, speed 0). The 6 mm entry is valid
    // and must not appear in the message.
    f.write("<?xml version=\"1.0\"?>\n<ZentrelLibrary><Material name=\"Ply\">"
            "<Entry Thickness=\"3\" Desc=\"Cut\"><CutSetting type=\"Cut\"><index Value=\"0\"/>"
            "<maxPower Value=\"150\"/><speed Value=\"0\"/></CutSetting></Entry>"
            "<Entry Thickness=\"6\" Desc=\"Cut\"><CutSetting type=\"Cut\"><index Value=\"0\"/>"
            "<maxPower Value=\"60\"/></CutSetting></Entry></Material></ZentrelLibrary>\n");
    f.close();
    const int before = script.questions().size();
    script.answerMessage(true);
    dock->openLibrary(path);
    ASSERT_EQ(script.questions().size(), before + 1);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Library values held"));
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("Values outside the range of their fields were held (check these layers):\n"
                             "Ply 3 mm Cut: Max Power 150 read as 100; Speed 0 read as 100"));
    // Holding values is not a failed load: the library is still taken over together with its file
    // path.
    ASSERT_EQ(LoadedCutLibrary().filePath, path);
    const SubLayer &held = LoadedCutLibrary().entryById(1)->setting.subLayers.first();
    EXPECT_FLOAT_EQ(held.maxPower, 100.0f);
    EXPECT_FLOAT_EQ(held.speed, 100.0f);
}

TEST_F(CutLibraryDock, SaveAddsTheExtensionAndTheLibraryFollowsTheSavedFile)
{
    struct Case
    {
        const char *chosen;
        const char *written;
    };
    // The extension is compared without regard to case, so "upper.CZT" is kept as it is while
    // "plain" gets ".czt" added.
    const Case cases[] = {{"plain", "plain.czt"}, {"upper.CZT", "upper.CZT"}};
    add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        script.answerFiles({at(QLatin1String(c.chosen))});
        // The argument asks for a file even when the library already has one: in the second round
        // the path is still plain.czt, yet the newly chosen name is used.
        EXPECT_TRUE(dock->saveLibrary(true));
        EXPECT_TRUE(QFile::exists(at(QLatin1String(c.written))));
        // Without a device too, the next edit goes to the file just saved.
        EXPECT_EQ(LoadedCutLibrary().filePath, at(QLatin1String(c.written)));
        EXPECT_FALSE(LoadedCutLibrary().modified);
        EXPECT_EQ(status, QStringLiteral("Material library saved."));
    }
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("upper.CZT.czt"))));
    // An empty answer stands for a cancelled file dialog, which counts as not saved.
    script.answerFiles({});
    EXPECT_FALSE(dock->saveLibrary(true));
}

TEST_F(CutLibraryDock, AFailedSaveSaysSoAndKeepsTheChanges)
{
    // An ordinary file takes the name that the save path needs as a folder, so the write has to
    // fail whatever rights the user has.
    QFile blocker(at(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"));
    script.answerFiles({at(QStringLiteral("plain/lib.czt"))});
    EXPECT_FALSE(dock->saveLibrary(true));
    // The two recorded questions are the file dialog and the failure notice.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Library save failed"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("The library failed to save"));
    EXPECT_TRUE(LoadedCutLibrary().modified);
    EXPECT_TRUE(LoadedCutLibrary().filePath.isEmpty());
}

TEST_F(CutLibraryDock, APartlyReadLibraryIsShownAndNotSavedOverUnasked)
{
    const QString path = at(QStringLiteral("broken.czt"));
    const QByteArray broken = "<ZentrelLibrary><Material name=\"Ply\"><Entry Thickness=\"3\" Desc=\"Cut\">"
                              "<CutSetting type=\"Cut\"/></Entry><Entry Desc=\"B\"><Oops></Entry>";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    dock->openLibrary(path);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Library partly read"));
    EXPECT_TRUE(script.questions().first().text.contains(QStringLiteral("line 1")));
    ASSERT_EQ(LoadedCutLibrary().entriesById.size(), 1);

    // An entry edit saves the named library: the user is asked first, and No keeps the file.
    select(LoadedCutLibrary().entryById(1));
    // This answer is meant for the question about overwriting the file. Shift is held below so
    // that the delete question does not appear first and use it up.
    script.answerMessage(false);
    KeyboardModifiers::hold(Qt::ShiftModifier);
    click("pbDelete");
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), broken);
    // The deletion stays in memory only, so the library must still count as changed.
    EXPECT_TRUE(LoadedCutLibrary().modified);
}

TEST_F(CutLibraryDock, UnloadSavesFirstAndAsksWhenThatFails)
{
    CurrentDevice = &device;
    openSaved(QStringLiteral("lib.czt"));
    EXPECT_EQ(device.LastDevLibraryPath, at(QStringLiteral("lib.czt")));
    EXPECT_TRUE(prefs.materialLibraries.contains(at(QStringLiteral("lib.czt"))));

    // Its file cannot be written any more: the user decides.
    LoadedCutLibrary().filePath = at(QStringLiteral("lib.czt/inside.czt"));
    LoadedCutLibrary().modified = true;
    // Cancel makes unloadLibrary return false and keeps the entries, so a caller can stop whatever
    // needed the unload.
    script.answerChoice(2); // Cancel
    EXPECT_FALSE(dock->unloadLibrary(true));
    EXPECT_EQ(LoadedCutLibrary().entriesById.size(), 1);
    script.answerChoice(1); // Discard
    script.answerMessage(true); // no device uses it: remove from the list
    EXPECT_TRUE(dock->unloadLibrary(true));
    EXPECT_TRUE(LoadedCutLibrary().entriesById.isEmpty());
    EXPECT_TRUE(device.LastDevLibraryPath.isEmpty());
    QStringList titles;
    for (const DialogScript::Question &q : script.questions())
        titles.append(q.title);
    // Each attempt first tries to save, reports the failure and then asks what to do, so that pair
    // appears twice. The question about the list comes only after Discard, when the unload really
    // goes ahead.
    EXPECT_EQ(titles, QStringList({"Library save failed", "Save Library?", "Library save failed", "Save Library?",
                                   "Unload Material Library"}));
    EXPECT_FALSE(prefs.materialLibraries.contains(at(QStringLiteral("lib.czt/inside.czt"))));
}

TEST_F(CutLibraryDock, UnloadOffersToForgetOnlyFilesNoDeviceUses)
{
    auto *other = new DeviceProfile;
    prefs.deviceList = {other};
    openSaved(QStringLiteral("lib.czt"));
    // Another device still names this file. That alone is what suppresses the offer to remove it
    // from the list.
    other->LastDevLibraryPath = at(QStringLiteral("lib.czt"));
    prefs.materialLibraries = QStringList{at(QStringLiteral("lib.czt"))};
    EXPECT_TRUE(dock->unloadLibrary(true));
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(prefs.materialLibraries, QStringList{at(QStringLiteral("lib.czt"))});
}

TEST_F(CutLibraryDock, ADeviceSwitchAsksBeforeReplacingChanges)
{
    CurrentDevice = &device;
    openSaved(QStringLiteral("mine.czt"));
    CutLibrary theirs;
    theirs.addEntry(QStringLiteral("Felt"), 2.0f, QStringLiteral("Cut"), QString(), ofType(0), false);
    ASSERT_TRUE(theirs.save(at(QStringLiteral("theirs.czt"))));
    add(QStringLiteral("Ply"), 9.0f, QStringLiteral("Unsaved"));
    // Marked by hand, because the entry was added directly to the library and not through the
    // dock.
    LoadedCutLibrary().modified = true;

    DeviceProfile next;
    next.LastDevLibraryPath = at(QStringLiteral("theirs.czt"));
    CurrentDevice = &next;
    script.answerChoice(2); // Cancel: keep what is loaded
    dock->openDeviceLibrary();
    EXPECT_NE(LoadedCutLibrary().findEntry(QStringLiteral("Ply/9.0000/Unsaved")), nullptr);
    // Save writes the old library to its own file, mine.czt, before theirs.czt replaces it in
    // memory; the reread below checks that order.
    script.answerChoice(0); // Save
    dock->openDeviceLibrary();
    EXPECT_NE(LoadedCutLibrary().findEntry(QStringLiteral("Felt/2.0000/Cut")), nullptr);
    CutLibrary mine;
    ASSERT_TRUE(mine.load(at(QStringLiteral("mine.czt"))));
    EXPECT_NE(mine.findEntry(QStringLiteral("Ply/9.0000/Unsaved")), nullptr);

    // A device without a library unloads without asking about the list.
    DeviceProfile bare;
    CurrentDevice = &bare;
    dock->openDeviceLibrary();
    EXPECT_TRUE(LoadedCutLibrary().entriesById.isEmpty());
    // Still the two questions from the Cancel and Save rounds: the unload for the bare device
    // added none.
    EXPECT_EQ(script.questions().size(), 2);
}

TEST_F(CutLibraryDock, NewKeepsTheNameAndRenameWritesIt)
{
    CurrentDevice = &device;
    openSaved(QStringLiteral("lib.czt"));
    // The button works as a toggle: the first click opens the name field and blocks the tree, the
    // second writes the name to the library's file.
    click("pbRename");
    EXPECT_TRUE(dock->renaming);
    EXPECT_FALSE(w<QTreeWidget>("twCuts")->isEnabled());
    EXPECT_EQ(w<QPushButton>("pbRename")->text(), QStringLiteral("Save"));
    w<QLineEdit>("txtLibName")->setText(QStringLiteral("Shop"));
    click("pbRename");
    EXPECT_FALSE(dock->renaming);
    CutLibrary reread;
    ASSERT_TRUE(reread.load(at(QStringLiteral("lib.czt"))));
    EXPECT_EQ(reread.displayName, QStringLiteral("Shop"));

    click("pbNew");
    EXPECT_TRUE(LoadedCutLibrary().entriesById.isEmpty());
    EXPECT_TRUE(LoadedCutLibrary().filePath.isEmpty());
    // The display name is the one thing that New carries over; the entries and the file path are
    // cleared, so the next save cannot land in the old file.
    EXPECT_EQ(LoadedCutLibrary().displayName, QStringLiteral("Shop"));
}

// What a close that asks nothing leaves of unsaved library edits, and the next start's offer.
TEST_F(CutLibraryDock, ARestoreCopyComesBackAsTheLibraryWithItsEditsUnsaved)
{
    // This local text hides the fixture's prefs member for the rest of the test; here it is the
    // folder for the restore copy.
    const QString prefs = at(QStringLiteral("prefs"));
    const struct { bool named; bool partial; bool accept; const char *name; } rows[] = {
        {true, false, true, "a library with a file, restored"},
        {false, false, true, "an untitled library, restored"},
        {true, true, true, "a library read in part comes back untitled, so Save cannot cut its file"},
        {true, false, false, "declined"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        LoadedCutLibrary() = CutLibrary();
        const QString file = at(QStringLiteral("mats.czt"));
        QByteArray onDisk;
        // The file's bytes are kept so that the end of the round can show that neither restoring
        // nor declining wrote to it.
        if (r.named) {
            openSaved(QStringLiteral("mats.czt"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            onDisk = f.readAll();
        }
        // Set by hand after opening, because the file itself is intact and would load completely.
        LoadedCutLibrary().partiallyLoaded = r.partial;
        add(QStringLiteral("Acrylic"), 5.0f, QStringLiteral("Edited"));
        LoadedCutLibrary().modified = true;
        ASSERT_TRUE(LibraryRestore::write(LoadedCutLibrary(), prefs));
        // Taken before the library is reset. In the named rows it holds both the entry from the
        // file and the added one, so a restore that only reopened the file would not match.
        const QStringList edited = LoadedCutLibrary().paths();

        // The next start: the library the device names, without the edits.
        LoadedCutLibrary() = CutLibrary();
        FirstShow::Context c;
        c.prefsFolder = prefs;
        c.restoreLibrary = [this](const QString &copy, const QString &library) {
            return dock->restoreLibrary(copy, library);
        };
        FirstShow next(std::move(c));
        script.answerMessage(r.accept);
        next.offerLibraryRestore();
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Restore Library Found"));
        // The path that the restored library takes, and that the question shows. With a partial
        // read it is empty even though the library had a file.
        const QString own = r.named && !r.partial ? file : QString();
        EXPECT_TRUE(script.questions().last().text.endsWith(
            QStringLiteral("Library: %1").arg(own.isEmpty() ? QStringLiteral("<untitled>") : own)));
        const CutLibrary &lib = LoadedCutLibrary();
        if (r.accept) {
            EXPECT_EQ(lib.paths(), edited);
            EXPECT_EQ(lib.filePath, own);
            EXPECT_FALSE(lib.partiallyLoaded);
            // The name outlives the lost path: in the partial row the library has no file but is
            // still called "mats".
            EXPECT_EQ(lib.name(), r.named ? QStringLiteral("mats") : QString());
            EXPECT_TRUE(lib.modified) << "the edits are not in the library's file yet";
        } else {
            EXPECT_TRUE(lib.paths().isEmpty());
        }
        if (r.named) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), onDisk);
        }
        // The record is removed whichever way the question was answered. That is why the second
        // offer below finds nothing and adds no question.
        EXPECT_FALSE(QFile::exists(LibraryRestore::recordPath(prefs)));
        // Offered once.
        const int asked = script.questions().size();
        next.offerLibraryRestore();
        EXPECT_EQ(script.questions().size(), asked);
    }
}

TEST_F(CutLibraryDock, MergeSavesChangesFirstAndTakesTheMergedFile)
{
    openSaved(QStringLiteral("mine.czt"));
    CutLibrary theirs;
    // Has the same path as the entry in mine.czt but speed 99 instead of 20, so the merge has
    // exactly one conflict to settle.
    theirs.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), ofType(0, 99), false);
    theirs.addEntry(QStringLiteral("Felt"), 2.0f, QStringLiteral("Cut"), QString(), ofType(0), false);
    ASSERT_TRUE(theirs.save(at(QStringLiteral("theirs.czt"))));
    add(QStringLiteral("Ply"), 9.0f, QStringLiteral("Unsaved"));
    LoadedCutLibrary().modified = true;

    // Takes the place of the modal dialog: it merges, settles the conflict, saves through the
    // dialog's own button and returns its result, so the dock goes on as if a user had done this.
    dock->runMerge = [this](CutLibraryMergeWidget &dialog) {
        dialog.DoMerge();
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("twLibrary"));
        // Three paths and not four, since Ply 3 mm Cut is in both libraries: that one, Ply 9 mm
        // Unsaved and Felt 2 mm Cut.
        EXPECT_EQ(list->topLevelItemCount(), 3);
        dialog.findChild<QRadioButton *>(QStringLiteral("rbKeepOriginal"))->click();
        EXPECT_EQ(dialog.mode, 2);
        script.answerFiles({at(QStringLiteral("merged.czt"))});
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
        return dialog.result();
    };
    script.answerFiles({at(QStringLiteral("theirs.czt"))});
    click("pbMerge");
    CutLibrary &loaded = LoadedCutLibrary();
    EXPECT_EQ(loaded.filePath, at(QStringLiteral("merged.czt")));
    // The merged library is named after the file it was saved to, without the extension.
    EXPECT_EQ(loaded.displayName, QStringLiteral("merged"));
    EXPECT_EQ(loaded.entriesById.size(), 3);
    EXPECT_NE(loaded.findEntry(QStringLiteral("Ply/9.0000/Unsaved")), nullptr);
    // Speed 20 is the value from mine.czt, which proves that keeping the original decided the
    // conflict and that the 99 was dropped.
    EXPECT_EQ(loaded.findEntry(QStringLiteral("Ply/3.0000/Cut"))->setting.subLayers.first().speed, 20.0f);
    EXPECT_FALSE(loaded.modified);
}

TEST_F(CutLibraryDock, MergeWithoutAFileSaysWhy)
{
    add(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"));
    // Fails the test if the merge dialog is reached at all: the loaded library has not been saved,
    // and theirs.czt does not exist in this test's folder.
    dock->runMerge = [](CutLibraryMergeWidget &) {
        ADD_FAILURE() << "no dialog without a file";
        return int(QDialog::Rejected);
    };
    script.answerFiles({at(QStringLiteral("theirs.czt"))});
    click("pbMerge");
    // The file dialog comes first and the notice with the reason second.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Merge Cut Library"));
}
