/*
 * Checks the hand-off of selected shapes to an outside nesting tool and the way back.
 * nestSelected() writes outlines to an exchange file, puts its name on the clipboard, opens the
 * tool's address, shows a message and asks for the nested file, whose placements then move the
 * shapes as one undo step. ScriptedHost stands in for the desktop: it records what it is told and
 * produces the nested file at the moment the file dialog would open. The last tests call
 * readPlacements() and flipFor() directly, without a document.
 */
#include "DocumentFixture.h"
#include "NestHelper.h"
#include "NestHost.h"
#include "PolylineFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the hand-off's questions from the test: the nested file is whatever answer()
// writes when the file dialog opens.
struct ScriptedHost : NestHost
{
    QString downloadFolder() override { return folder; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void openUrl(const QString &url) override { opened = url; }
    void showInformation(const QString &title, const QString &text) override
    {
        infoTitle = title;
        infoText = text;
    }
    QString chooseFile(const QString &title, const QString &start, const QString &filter) override
    {
        dialogTitle = title;
        dialogFolder = start;
        dialogFilter = filter;
        // The clipboard holds the exchange file's path at this point, so this records whether the
        // file is there while the user would be nesting. It is removed later, and a check after
        // the command could not tell.
        exchangeExisted = QFile::exists(clipboard);
        // Without an answer the empty name plays the user cancelling the dialog.
        if (!answer)
            return QString();
        const QString name = QDir(folder).filePath(QStringLiteral("nested.svg"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // answer() is called here, in the middle of nestSelected(), so a test can read the
        // exchange file from it. The file is closed when f goes out of scope on return, before the
        // caller opens it.
        f.write(answer());
        return name;
    }

    QString folder, clipboard, opened, infoTitle, infoText, dialogTitle, dialogFolder, dialogFilter;
    bool exchangeExisted = false;
    std::function<QByteArray()> answer;
};

QByteArray svgWith(const char *body)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">") + body + "</svg>";
}

class NestHelperTest : public DocumentFixture
{
protected:
    NestHelperTest()
    {
        host.folder = dir.path();
        // The helper keeps a plain pointer. The host is declared before the helper and is
        // therefore destroyed after it.
        nest.host = &host;
        nest.toolUrl = QStringLiteral("http://127.0.0.1:9/nest");
        // No spacing means the outlines go out at their own size, which keeps the expected
        // positions whole numbers. The spacing has a test of its own.
        nest.spacing = 0.0f;
    }
    PathShape *square(float x, float y, float side) { return add(makeSquare(x, y, side)); }
    // The corner with the smallest x and y, which is where makeSquare() was told to start.
    static Point2 corner(Shape *s) { return {s->boundingBox().x, s->boundingBox().y}; }

    QTemporaryDir dir;
    ScriptedHost host;
    NestHelper nest;
};

void expectAt(Point2 p, Point2 want, const char *what)
{
    EXPECT_NEAR(p.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(p.y, want.y, 1e-3f) << what;
}

TEST_F(NestHelperTest, APlateAndItsHolesMoveTogetherThroughTheFlip)
{
    PathShape *plate = square(0, 0, 50);
    PathShape *hole1 = square(10, 10, 5);
    PathShape *hole2 = square(30, 30, 5);
    QByteArray exchange;
    // The lambda captures by reference and runs during nestSelected(), so exchange is filled by
    // the time the checks below read it.
    host.answer = [&] {
        QFile f(host.clipboard);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        exchange = f.readAll();
        // y of the file runs down: 20 down there is 20 down in the document
        return svgWith("<g transform=\"translate(100 20)\"><path id=\"1\" d=\"M0 0\"/></g>");
    };
    nest.nestSelected({plate, hole1, hole2});
    EXPECT_EQ(exchange.count("<path"), 1) << "only the plate's outline goes out";
    EXPECT_TRUE(exchange.contains("id=\"1\""));
    // A point is flipped, placed and flipped back: (0, 0) stays, moves to (100, 20) and ends at
    // (100, -20). The hole at (10, 10) goes to (10, -10), then (110, 10), then (110, -10).
    expectAt(corner(plate), {100, -20}, "plate");
    expectAt(corner(hole1), {110, -10}, "hole keeps its place in the plate");
    expectAt(corner(hole2), {130, 10}, "second hole");
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Nest Shapes"));
    // One undo has to bring back the plate and its holes together, so the moves must form a single
    // step.
    GlobalUndoManager.undo();
    expectAt(corner(hole1), {10, 10}, "undone");

    EXPECT_EQ(host.clipboard, QDir::toNativeSeparators(dir.path() + "/ZentrelNest.svg"));
    EXPECT_TRUE(host.exchangeExisted);
    EXPECT_FALSE(QFile::exists(host.clipboard)) << "removed when the command ends";
    EXPECT_EQ(host.opened, QStringLiteral("http://127.0.0.1:9/nest"));
    EXPECT_EQ(host.infoTitle, QStringLiteral("Waiting for nesting..."));
    EXPECT_EQ(host.infoText, QStringLiteral("The filename to import has been copied to the "
                                            "Clipboard.  Click OK when nesting is complete."));
    EXPECT_EQ(host.dialogTitle, QStringLiteral("Import Nested SVG"));
    EXPECT_EQ(host.dialogFilter, QStringLiteral("SVG files (*.svg)"));
    EXPECT_EQ(host.dialogFolder, dir.path());
}

TEST_F(NestHelperTest, TwoPiecesOfOnePathGetTwoIdsAndTheLastPlacementWins)
{
    PathShape *two = makeSquare(0, 0, 10);
    // The second square lies 40 away from the first and not inside it, so it counts as a piece of
    // its own and not as a hole.
    two->appendPath(*std::unique_ptr<PathShape>(makeSquare(50, 0, 10)));
    two->invalidate();
    add(two);
    QByteArray exchange;
    host.answer = [&] {
        QFile f(host.clipboard);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        exchange = f.readAll();
        return svgWith("<path id=\"1\" transform=\"translate(5 0)\"/>"
                       "<path id=\"2\" transform=\"translate(7 0)\"/>");
    };
    nest.nestSelected({two});
    EXPECT_TRUE(exchange.contains("id=\"1\"") && exchange.contains("id=\"2\""));
    // Both ids lead to the same shape. The placements replace each other and do not add up, so x
    // is 7 and neither 5 nor 12.
    expectAt(corner(two), {7, 0}, "the second piece's placement");
}

TEST_F(NestHelperTest, WithSpacingOutlinesGrowByHalfOfItAndTouchingPartsEndApart)
{
    nest.spacing = 1.0f;
    PathShape *a = square(0, 0, 10);
    PathShape *b = square(50, 0, 10);
    QVector<Rect2> written;
    // The hook notes the outlines and then passes them on to the normal writer, so the exchange
    // file still exists for the rest of the command.
    nest.writer = [&](const QVector<PathShape *> &paths, const Transform2 &flip,
                      const QString &name) {
        for (PathShape *p : paths)
            written.append(p->boundingBox());
        return NestHelper::writeExchangeSvg(paths, flip, name);
    };
    // the grown outlines span [-0.5, 10.5] and [49.5, 60.5]; the tool makes them touch
    host.answer = [] { return svgWith("<path id=\"1\"/><path id=\"2\" transform=\"translate(-39 0)\"/>"); };
    nest.nestSelected({a, b});
    ASSERT_EQ(written.size(), 2);
    // Half the spacing is added on both sides: 10 + 2 * 0.5 = 11, starting at -0.5.
    EXPECT_NEAR(written[0].width, 11.0f, 1e-2f);
    EXPECT_NEAR(written[0].x, -0.5f, 1e-2f);
    // The placement found for the grown outline is applied to the shape itself. b moves from 50 to
    // 11 while a ends at 10, and the two halves of the spacing remain between them.
    EXPECT_NEAR(corner(b).x - (corner(a).x + 10), 1.0f, 1e-3f) << "1 mm apart";
}

TEST_F(NestHelperTest, NothingMatchedStillRecordsOneStep)
{
    PathShape *s = square(0, 0, 10);
    // One shape was sent, with id 1. Neither 7 nor x1, which is read as 0, belongs to it, so the
    // file is valid but moves nothing.
    host.answer = [] { return svgWith("<path id=\"7\" transform=\"translate(5 0)\"/><path id=\"x1\"/>"); };
    nest.nestSelected({s});
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Nest Shapes"));
    expectAt(corner(s), {0, 0}, "unmoved");
}

TEST_F(NestHelperTest, EachFailureEndsSilentlyAndRemovesTheExchangeFile)
{
    PathShape *s = square(0, 0, 10);
    // no file chosen
    nest.nestSelected({s});
    EXPECT_TRUE(host.exchangeExisted);
    EXPECT_FALSE(QFile::exists(host.clipboard));
    // A cancelled dialog must leave no empty step behind, unlike a file that was read but matched
    // nothing.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    // unreadable answer
    NestHelper second;
    second.host = &host;
    // The group is not closed before the end tag of svg. The path in it has an id that was sent,
    // yet nothing may be applied from a file that fails to parse.
    host.answer = [] { return QByteArray("<svg><g><path id=\"1\"></svg>"); };
    second.nestSelected({s});
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_FALSE(QFile::exists(host.clipboard));
    // no download folder
    NestHelper third;
    // This host has an empty folder name. The command has to stop before the clipboard is set,
    // since there is no place for the exchange file.
    ScriptedHost none;
    third.host = &none;
    third.nestSelected({s});
    EXPECT_TRUE(none.clipboard.isEmpty());
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST(NestPlacements, TheNestedFileIsReadBoundedAndPrefixesAreIgnored)
{
    QByteArray deep = "<svg>";
    // One group more than the limit allows, with well-formed closing tags, so the depth is the
    // reason for the refusal.
    for (int i = 0; i < NestHelper::MaxGroupDepth + 1; ++i)
        deep += "<g>";
    deep += "<path id=\"1\"/>";
    for (int i = 0; i < NestHelper::MaxGroupDepth + 1; ++i)
        deep += "</g>";
    deep += "</svg>";
    struct Row { const char *name; QByteArray svg; bool ok; int id; Point2 origin; };
    // In a row with ok true, id -1 means that the file is read but yields no placement. origin is
    // where (0, 0) lands under the transforms of the path and the elements around it.
    const Row rows[] = {
        {"plain", svgWith("<path id=\"3\" transform=\"translate(4 5)\"/>"), true, 3, {4, 5}},
        {"prefixed", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:g transform=\"translate(1 2)\">"
                     "<s:path id=\"2\"/></s:g></s:svg>", true, 2, {1, 2}},
        // own transform first: (0,0) -> (1,0) -> scale 2 -> (2,0) -> translate 10 -> (12,0)
        {"nested groups", svgWith("<g transform=\"translate(10)\"><g transform=\"scale(2)\">"
                                  "<path id=\"1\" transform=\"translate(1)\"/></g></g>"), true, 1, {12, 0}},
        {"root transform", "<svg transform=\"translate(0 3)\"><path id=\"4\"/></svg>", true, 4, {0, 3}},
        {"other elements are not entered", svgWith("<defs><path id=\"5\"/></defs>"), true, -1, {}},
        {"non-numeric id is 0", svgWith("<path id=\"part\"/>"), true, 0, {0, 0}},
        {"truncated", "<svg><g><path id=\"1\"/>", false, -1, {}},
        {"not XML", "%PDF-1.4", false, -1, {}},
        {"empty", "", false, -1, {}},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM "
                            "\"file:///etc/hostname\">]><svg><path id=\"&x;\"/></svg>", false, -1, {}},
        {"groups nested too deeply", deep, false, -1, {}},
    };
    for (const Row &r : rows) {
        NestHelper nest;
        EXPECT_EQ(nest.readPlacements(r.svg), r.ok) << r.name;
        if (!r.ok) {
            // A failed read must leave no partial result. The truncated file, for one, has a
            // complete path before it breaks off.
            EXPECT_TRUE(nest.placements.isEmpty()) << r.name;
            continue;
        }
        if (r.id < 0) {
            EXPECT_TRUE(nest.placements.isEmpty()) << r.name;
            continue;
        }
        // value() would give a default transform for a missing id, so the presence is checked
        // first.
        ASSERT_TRUE(nest.placements.contains(r.id)) << r.name;
        const Point2 o = nest.placements.value(r.id).map(Point2(0, 0));
        EXPECT_NEAR(o.x, r.origin.x, 1e-4f) << r.name;
        EXPECT_NEAR(o.y, r.origin.y, 1e-4f) << r.name;
    }
    NestHelper big;
    EXPECT_FALSE(big.readPlacements(QByteArray(int(NestHelper::MaxNestedFileBytes) + 1, ' ')));
}

TEST(NestPlacements, TheFlipFollowsTheMirroredAxes)
{
    struct Row { bool mx, my; float sx, sy; };
    // Without mirroring y changes sign, because y runs down in SVG: (2, 3) becomes (2, -3). A
    // mirrored y cancels that, and a mirrored x negates x, so both together give (-2, 3).
    const Row rows[] = {{false, false, 1, -1}, {true, true, -1, 1}, {true, false, -1, -1},
                        {false, true, 1, 1}};
    for (const Row &r : rows) {
        const Point2 p = NestHelper::flipFor(r.mx, r.my).map(Point2(2, 3));
        EXPECT_FLOAT_EQ(p.x, 2 * r.sx) << r.mx << r.my;
        EXPECT_FLOAT_EQ(p.y, 3 * r.sy) << r.mx << r.my;
    }
}

} // namespace
