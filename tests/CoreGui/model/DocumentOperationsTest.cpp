// Operations on a whole document: adapting a design to the device's axis directions, the
// thumbnail, and finding and refreshing variable content.
#include "DocumentFixtures.h"

#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "EllipseShape.h"
#include "Prefs.h"
#include "TextShapeFixtures.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Members are destroyed in reverse order, so doc goes before layer and the setting that its shapes
// point to outlives them. Keep layer declared ahead of doc when adding members. The preferences
// reach adaptAxisDirections through GlobalPrefs, as the call takes no arguments.
class DocumentOperations : public testing::Test
{
protected:
    DocumentOperations()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
    }
    ~DocumentOperations() override
    {
        // The renderer is set through a static function, so it would outlast the document of the
        // test that installed it. Clearing it here keeps the renderer of the Thumbnail test out of
        // a later test in the same process.
        ProjectDocument::setThumbnailFunction(nullptr);
        // This body runs before the members are destroyed, so both globals are already null while
        // doc and prefs go away.
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    // Two squares, 0..10 and 30..40 on x, 0..10 and 20..30 on y: the design's centre is (20, 15).
    void twoSquares()
    {
        a = rectOn(&layer, 0, 0);
        b = rectOn(&layer, 30, 20);
        doc.addShape(a, true);
        doc.addShape(b, true);
    }

    Prefs prefs;
    TestLayer layer{1};
    ProjectDocument doc;
    RectShape *a = nullptr;
    RectShape *b = nullptr;
};

} // namespace

// Mirroring happens about the design's centre, (20, 15). On x the square at 0..10 goes to 2 * 20 -
// 10 = 30, and on y to 2 * 15 - 10 = 20, which gives the rectangles in the table. An axis is
// mirrored where the file and the device disagree, so the design stays put when they agree or when
// the file's directions are unknown.
TEST_F(DocumentOperations, AxisDirections)
{
    struct Case {
        const char *name;
        bool known, fileX, fileY, deviceX, deviceY;
        Rect2 a; // where the first square ends up
        bool modified;
    };
    const Case cases[] = {
        {"saved with MirrorX off, opened with it on", true, false, false, true, false, Rect2(30, 0, 10, 10), true},
        {"saved with MirrorY on, opened with it off", true, false, true, false, false, Rect2(0, 20, 10, 10), true},
        {"both", true, true, true, false, false, Rect2(30, 20, 10, 10), true},
        {"the same directions", true, true, false, true, false, Rect2(0, 0, 10, 10), false},
        {"a file without the attributes", false, false, false, true, true, Rect2(0, 0, 10, 10), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, since the adaptation moves the shapes and updates the
        // stored directions. CurrentDocument follows it and is set back before d goes out of
        // scope.
        ProjectDocument d;
        CurrentDocument = &d;
        a = rectOn(&layer, 0, 0);
        b = rectOn(&layer, 30, 20);
        d.addShape(a, true);
        d.addShape(b, true);
        d.axisDirectionsKnown = c.known;
        d.mirrorX = c.fileX;
        d.mirrorY = c.fileY;
        // Cleared after the shapes are added, so that the flag checked below can come from the
        // adaptation alone.
        d.modified = false;
        prefs.mirrorX = c.deviceX;
        prefs.mirrorY = c.deviceY;
        d.adaptAxisDirections();
        EXPECT_EQ(a->boundingBox(), c.a);
        EXPECT_EQ(d.modified, c.modified);
        if (c.known) {
            EXPECT_EQ(d.mirrorX, c.deviceX);
            EXPECT_EQ(d.mirrorY, c.deviceY);
        }
        // Once only.
        d.modified = false;
        // After the first call a known file holds the device's directions, so no difference is
        // left. A second mirroring would bring the square back from x = 30 to 0 and fail the
        // bounds check.
        d.adaptAxisDirections();
        EXPECT_EQ(a->boundingBox(), c.a);
        EXPECT_FALSE(d.modified);
        CurrentDocument = &doc;
    }
}

// A text linked to a path takes its place from that path. Mirroring the path is therefore enough:
// the text's own transform has to stay as it was, and the link has to survive from both ends.
TEST_F(DocumentOperations, ATextOnAPathFollowsItsMirroredPath)
{
    auto *path = straightPath(Point2(0, 0), Point2(40, 0)).release();
    path->cutSetting = &layer.setting;
    doc.addShape(path, true);
    auto *text = makeText(QStringLiteral("AB"), 5, systemZTFont()).release();
    text->cutSetting = &layer.setting;
    text->setPathLink(path);
    doc.addShape(text, true);
    doc.linkShapes(text, path);
    const Transform2 before = text->transform;
    // doc.mirrorX keeps its default, so the preference set next is what makes the x directions
    // differ.
    doc.axisDirectionsKnown = true;
    prefs.mirrorX = true;
    doc.adaptAxisDirections();
    EXPECT_EQ(text->transform, before);
    EXPECT_EQ(text->pathLink, path);
    EXPECT_EQ(path->usedBy, text);
    EXPECT_FLOAT_EQ(path->transform.m11, -1);
}

// Both sources are top-level shapes that share one array. A reversal made once per source would
// happen twice and cancel out: rowShift would go from 1.5 to -1.5 and back to 1.5.
TEST_F(DocumentOperations, AnArrayIsReversedOnceForAllItsSources)
{
    auto *rect = rectOn(&layer, 0, 0);
    auto *ellipse = new EllipseShape(4, 2);
    ellipse->translate(Point2(30, 3));
    ellipse->cutSetting = &layer.setting;
    auto *array = new ArrayShape;
    array->params.numCols = 3;
    array->params.numRows = 2;
    array->params.rowShift = 1.5f;
    doc.addShape(array, true);
    doc.addShape(rect, true);
    doc.addShape(ellipse, true);
    array->addSources({rect, ellipse});
    ASSERT_EQ(rect->ownerArray, array);
    // The copies' left edges, mirrored about the design's centre as the adaptation will.
    auto leftEdges = [&](bool mirrored, float centreX) {
        QVector<float> out;
        for (Shape *s : array->instances()) {
            const Rect2 b = s->boundingBox();
            out.append(mirrored ? 2 * centreX - b.right() : b.x);
            delete s;
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    QVector<Shape *> top;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        top.append(s);
    // The centre and the expected edges must be taken before the adaptation, while the shapes are
    // still in their old places.
    const Rect2 design = Shape::unionOfBounds(top);
    const float c = design.x + design.width / 2;
    const QVector<float> expected = leftEdges(true, c);
    const float shiftBefore = array->params.rowShift;

    doc.axisDirectionsKnown = true;
    prefs.mirrorX = true;
    doc.adaptAxisDirections();
    // Reversed once though both sources are top-level shapes: the copies lie where the
    // mirror puts them.
    EXPECT_FLOAT_EQ(array->params.rowShift, -shiftBefore);
    const QVector<float> after = leftEdges(false, c);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(after.size(), expected.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], expected[i], 1e-3) << i;
}

// Content counts as variable only when its layer is output. The serial text has an evaluation type
// but sits on a layer with output off, and the other text is fixed, so the first answer is false.
TEST_F(DocumentOperations, VariableContent)
{
    TestLayer off{2};
    off.setting.doOutput = false;
    auto *serial = makeText(QStringLiteral("1"), 5, systemZTFont()).release();
    serial->evalType = 3;
    serial->cutSetting = &off.setting;
    doc.addShape(serial, true);
    auto *fixed = makeText(QStringLiteral("fixed"), 5, systemZTFont()).release();
    fixed->cutSetting = &layer.setting;
    doc.addShape(fixed, true);
    EXPECT_FALSE(doc.hasVariableContent());

    // A variable text on an output layer, inside a group, counts; so does a bar code.
    auto *inner = makeText(QStringLiteral("2"), 5, systemZTFont()).release();
    inner->evalType = 2;
    inner->cutSetting = &layer.setting;
    auto *group = groupOf({inner});
    doc.addShape(group, true);
    EXPECT_TRUE(doc.hasVariableContent());
    // Removal hands the group back to the test, which deletes it. With it gone, the bar code alone
    // accounts for the next true.
    doc.removeShape(group, true);
    delete group;
    auto *code = new BarCodeShape;
    code->contentMode = 1;
    code->cutSetting = &layer.setting;
    doc.addShape(code, true);
    EXPECT_TRUE(doc.hasVariableContent());
    code->contentMode = 0;
    EXPECT_FALSE(doc.hasVariableContent());

    // The refresh reaches the text on the layer that is not output.
    const int before = serial->toPath()->prims.size();
    serial->text = QStringLiteral("12345");
    EXPECT_EQ(serial->toPath()->prims.size(), before);
    doc.updateVariableContent();
    // The refresh has rebuilt the outline and not just marked it stale.
    EXPECT_FALSE(serial->stateFlags & Shape::outlineStale);
    EXPECT_GT(serial->toPath()->prims.size(), before);
}

TEST_F(DocumentOperations, Thumbnail)
{
    // Empty: still a white 256 x 256 picture.
    doc.renderThumbnail();
    QImage image;
    ASSERT_TRUE(image.loadFromData(doc.thumbnail, "PNG"));
    EXPECT_EQ(image.size(), QSize(256, 256));
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0xffffffu);
    EXPECT_EQ(image.pixel(255, 255) & 0xffffff, 0xffffffu);

    // With shapes the installed renderer draws them.
    twoSquares();
    // Static, so that the lambda can write to it without a capture.
    static int shapesSeen = 0;
    ProjectDocument::setThumbnailFunction([](const QVector<Shape *> &shapes, int w, int h) {
        shapesSeen = shapes.size();
        QImage red(w, h, QImage::Format_RGB32);
        red.fill(Qt::red);
        return red;
    });
    doc.renderThumbnail();
    ASSERT_TRUE(image.loadFromData(doc.thumbnail, "PNG"));
    EXPECT_EQ(shapesSeen, 2);
    EXPECT_EQ(image.size(), QSize(256, 256));
    // A red pixel shows that the renderer's image, and not the white default, was encoded into the
    // PNG.
    EXPECT_EQ(image.pixel(10, 10) & 0xffffff, 0xff0000u);
}
