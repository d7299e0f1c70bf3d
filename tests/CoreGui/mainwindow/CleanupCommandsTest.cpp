// The clean-up, crop, text-path and array commands: the two questions with their answers,
// the choice of image and path, and one undo entry that restores the document exactly.
#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "BitmapShape.h"
#include "CleanupCommands.h"
#include "DialogScript.h"
#include "GroupShape.h"
#include "NestHost.h"
#include "PathShape.h"
#include "PolylineFixtures.h"
#include "ShapeStepFixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

// These tests run CleanupCommands against the fixture's document, selection and the global undo
// manager, with DialogScript standing in for the user's answers. A test fills the document, sets
// the selection where it matters, scripts an answer before the command that will ask, and then
// runs the command inside expectNothing or expectEntry. The questions recorded by the script are
// compared word for word. Nesting is the exception: it builds its own commands around a host that
// records what it is handed. Because the undo manager is global, the teardown has to empty it
// before the next test starts.
class CleanupCommandsTest : public ShapeStepFixture
{
protected:
    CleanupCommandsTest()
    {
        CleanupCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        // The context takes the address of the pointer, not the document itself, so the commands
        // reach the document through this fixture's variable.
        c.document = &current;
        c.pauseAutoSave = [this](bool pause) { pauses.append(pause); };
        commands = std::make_unique<CleanupCommands>(std::move(c));
        // ADD_FAILURE marks the test failed without leaving it, so the rest of the test still runs
        // and the title tells which question came.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question " << q.title.toStdString();
        };
    }
    ~CleanupCommandsTest() override
    {
        // The selection and the undo entries go first because both can refer to shapes that the
        // loop below deletes.
        selection.clear();
        GlobalUndoManager.clear();
        // Each pass takes the first shape out before deleting it, so the document never links to a
        // freed shape and the loop ends when none is left.
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, true);
            delete s;
        }
    }
    Shape *add(Shape *s, const QString &name)
    {
        // A shape that already has a cut setting keeps it; others get the fixture layer's.
        if (!s->cutSetting)
            s->cutSetting = &layer.setting;
        names.insert(s, name);
        doc.addShape(s, true);
        // Returning the same pointer lets a test create, name and keep a shape in one line.
        return s;
    }
    BitmapShape *bitmap(const QString &name)
    {
        auto *b = new BitmapShape;
        QImage image(10, 10, QImage::Format_Grayscale8);
        image.fill(128);
        b->setImage(image, false, false, false);
        // add() returns a plain Shape pointer, so the typed one is kept for tests that look at the
        // mask.
        add(b, name);
        return b;
    }
    int primCount() const
    {
        // Counts the path pieces in the document. It needs at least one shape, since the loop
        // looks at the current shape before it asks for the next.
        int n = 0;
        ShapeIterator it(doc.firstShape());
        do {
            // Shapes that give no path are skipped, and a group itself counts as 0.
            if (PathShape *p = it.current()->toPath())
                n += it.current()->type() == Shape::Kind_Group ? 0 : p->prims.size();
        } while (it.next(true));
        return n;
    }

    ProjectDocument *current = &doc;
    // The pause and resume calls in the order they came.
    QVector<bool> pauses;
    DialogScript script;
    std::unique_ptr<CleanupCommands> commands;
};

TEST_F(CleanupCommandsTest, DuplicatesInGroupsAreFoundAndDeletedAfterYes)
{
    place("A");
    place("B", 50);
    GroupShape *group = groupOf({rectOn(&layer, 0, 0)});   // A drawn again, inside a group
    add(group, "G");
    // The answer must be queued before the command runs, since the question is asked inside it.
    script.answerMessage(false);
    expectNothing([&] { commands->deleteDuplicates(); });
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Duplicates found"));
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("1 duplicate shapes were found - would you like to delete them?"));
    // Auto-save is paused and resumed once even though the answer was No; a missing false would
    // leave it paused.
    EXPECT_EQ(pauses, (QVector<bool>{true, false}));
    script.answerMessage(true);
    expectEntry([&] { commands->deleteDuplicates(); }, QStringLiteral("Delete shapes"));
}

TEST_F(CleanupCommandsTest, NoDuplicatesSaysSo)
{
    place("A");
    place("B", 50);
    // No answer is scripted: this message only informs, yet the script records it like a question.
    expectNothing([&] { commands->deleteDuplicates(); });
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("No duplicates found"));
    EXPECT_EQ(script.questions().at(0).text, QStringLiteral("No duplicate shapes found"));
}

TEST_F(CleanupCommandsTest, OverlappingLinesGoInOneEntryKeepingOneCopy)
{
    add(makeSquare(0, 0, 10), "S");
    add(makePolyline({{0, 0}, {10, 0}}), "L");            // on the square's bottom edge
    add(makePolyline({{2, 10}, {8, 10}}), "M");           // within the square's top edge
    // Taken before the command, as the comparison below needs the untouched document.
    const int before = primCount();
    script.answerMessage(true);
    expectEntry([&] { commands->deleteOverlappingLines(); }, QStringLiteral("Delete overlapping lines"));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Overlaps found"));
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("2 overlapping lines were found - would you like to delete them?"));
    // Of the identical bottom edges one stays; the short line on the top edge goes.
    EXPECT_EQ(primCount(), before - 2);
    // The first shape must still be 10 wide; the short line spans only 6, from x 2 to x 8.
    Rect2 all = Shape::unionOfBounds(QVector<Shape *>{doc.firstShape()});
    EXPECT_NEAR(all.width, 10, 1e-3);
}

TEST_F(CleanupCommandsTest, OverlapsAnsweredNoOrAbsentChangeNothing)
{
    add(makeSquare(0, 0, 10), "S");
    add(makePolyline({{0, 0}, {10, 0}}), "L");
    script.answerMessage(false);
    expectNothing([&] { commands->deleteOverlappingLines(); });
    selection.assign({doc.firstShape()});              // the square alone overlaps nothing
    expectNothing([&] { commands->deleteOverlappingLines(); });
    // One question comes from the refused deletion and one from the run on the square alone.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(1).title, QStringLiteral("No overlaps found"));
    EXPECT_EQ(script.questions().at(1).text, QStringLiteral("No overlapping lines found"));
}

TEST_F(CleanupCommandsTest, AnOverlapOnARectangleTurnsItIntoThePathWithoutTheSegment)
{
    Shape *rect = place("R");                         // 0..10 x 0..10
    // The line is 20 long and covers the whole 10 long edge, so the edge is the piece that goes
    // and the line stays.
    add(makePolyline({{-5, 0}, {15, 0}}), "L");       // the rectangle's bottom edge lies on it
    script.answerMessage(true);
    expectEntry([&] { commands->deleteOverlappingLines(); }, QStringLiteral("Delete overlapping lines"));
    EXPECT_FALSE(doc.indexOfShape(rect));
    Shape *path = doc.firstShape();
    ASSERT_EQ(path->type(), Shape::Kind_Path);
    // Four sides less the one under the line leave 3.
    EXPECT_EQ(static_cast<PathShape *>(path)->prims.size(), 3);
    // The replacement path must stay on the rectangle's layer, or it would be cut with other
    // settings.
    EXPECT_EQ(path->cutSetting, &layer.setting);
    const Rect2 r = path->boundingBox();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.height, 10, 1e-3);
}

TEST_F(CleanupCommandsTest, CropNeedsABitmapAndAPathThatIsNeitherBitmapNorBarCode)
{
    BitmapShape *image = bitmap("B");
    BitmapShape *other = bitmap("C");
    auto *code = new BarCodeShape;
    add(code, "Q");
    Shape *path = add(makeSquare(2, 2, 4), "P");
    // In each row one half of the pair is missing: a bar code or a second bitmap does not count as
    // the crop path.
    const struct { const char *what; QVector<Shape *> selected; } none[] = {
        {"bitmap and bar code", {image, code}},
        {"two bitmaps", {image, other}},
        {"no bitmap", {path, code}},
        {"bitmap alone", {image}},
    };
    for (const auto &r : none) {
        selection.assign(r.selected);
        expectNothing([&] { commands->applyCropPath(); });
    }
    selection.assign({image});
    expectNothing([&] { commands->flattenCrop(); });   // nothing to flatten yet
    expectNothing([&] { commands->removeCrop(); });
    // The path comes first here, so the bitmap need not lead the selection.
    selection.assign({path, image});
    expectEntry([&] { commands->applyCropPath(); }, QStringLiteral("Apply Crop to Image"));
    // The mask is the selected shape itself, not a copy of it.
    EXPECT_EQ(image->mask, path);
    // The crop path alone picks its bitmap.
    selection.assign({path});
    // Drops the entry of the crop, so that only the removal is in the undo manager when it is
    // checked.
    GlobalUndoManager.clear();
    expectEntry([&] { commands->removeCrop(); }, QStringLiteral("Remove Crop from Image"));
    EXPECT_FALSE(image->mask);
}

TEST_F(CleanupCommandsTest, PathToTextNeedsATextAndAPlainPath)
{
    Shape *path = add(makePolyline({{0, 0}, {50, 0}}), "P");
    BitmapShape *image = bitmap("B");
    // Neither selection holds a text: first a path with a bitmap, then the path alone.
    selection.assign({path, image});
    expectNothing([&] { commands->applyPathToText(); });
    selection.assign({path});
    expectNothing([&] { commands->applyPathToText(); });
}

TEST_F(CleanupCommandsTest, FlattenArrayTurnsTheCopiesIntoShapes)
{
    Shape *a = place("A");
    auto *array = new ArrayShape;
    // Three columns mean the source and two copies, hence the 3 rectangles counted at the end.
    array->params.numCols = 3;
    add(array, "V");
    array->addSources({a});
    selection.assign({a});
    expectEntry([&] { commands->flattenArray(); }, QStringLiteral("Flatten Virtual Grid Array"));
    EXPECT_FALSE(doc.indexOfShape(array));
    // The source survives as an ordinary shape that no longer belongs to an array.
    EXPECT_FALSE(a->ownerArray);
    int rects = 0;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        rects += s->type() == Shape::Kind_Rect;
    EXPECT_EQ(rects, 3);
}

TEST_F(CleanupCommandsTest, FlattenArrayOutsideOneArrayDoesNothing)
{
    Shape *a = place("A"), *b = place("B", 20);
    auto *array = new ArrayShape;
    add(array, "V");
    array->addSources({a});
    // Only the first rectangle is in the array, so this selection is mixed; the second one below
    // lies wholly outside it.
    selection.assign({a, b});
    expectNothing([&] { commands->flattenArray(); });
    selection.assign({b});
    expectNothing([&] { commands->flattenArray(); });
}

class RecordingNestHost : public NestHost
{
public:
    QString downloadFolder() override { return folder.path(); }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void openUrl(const QString &url) override { opened = url; }
    void showInformation(const QString &title, const QString &) override { informed = title; }
    QString chooseFile(const QString &, const QString &, const QString &) override
    {
        // The clipboard holds the path of the exchange file, so the file is looked up while the
        // command is still waiting for a result. The empty name returned next is the user's
        // cancel.
        exchangeSeen = QFile::exists(clipboard);
        return QString();
    }

    QTemporaryDir folder;
    QString clipboard, opened, informed;
    bool exchangeSeen = false;
};

TEST_F(CleanupCommandsTest, NestSelectedHandsTheDesignToTheToolAndACancelRecordsNothing)
{
    place("A");
    place("B", 30);
    RecordingNestHost host;
    // The fixture's commands have no nest host, so this test builds its own from a fresh context.
    CleanupCommands::Context c;
    c.undo = &GlobalUndoManager;
    c.selection = &selection;
    c.document = &current;
    c.nestHost = &host;
    c.nestToolUrl = [] { return QStringLiteral("https://nest.example/"); };
    CleanupCommands nesting(c);
    nesting.nestSelected();
    EXPECT_TRUE(host.clipboard.endsWith(QStringLiteral("ZentrelNest.svg")));
    EXPECT_TRUE(host.exchangeSeen);
    EXPECT_EQ(host.opened, QStringLiteral("https://nest.example/"));
    EXPECT_EQ(host.informed, QStringLiteral("Waiting for nesting..."));
    // The recorded path outlives the file, which makes it possible to check that the command
    // removed it after the cancel.
    EXPECT_FALSE(QFile::exists(host.clipboard)) << "the exchange file does not stay behind";
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace
