// The trim piece search: which cuts bound the piece around the pointer.
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "NodeEditor.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

PathShape *polyline(std::initializer_list<Point2> points, bool closed = false)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &prims = path->prims.edit();
    for (int i = 0; i + 1 < v.size(); ++i)
        prims.append({PathPrim::Line, i, i + 1});
    if (closed)
        prims.append({PathPrim::Line, v.size() - 1, 0});
    path->invalidate();
    return path;
}

class NodeEditorTest : public testing::Test
{
protected:
    NodeEditorTest()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        CurrentDocument = &doc;
    }
    ~NodeEditorTest() override { CurrentDocument = nullptr; }
    Shape *add(Shape *s)
    {
        s->cutSetting = &setting;
        doc.addShape(s, true);
        return s;
    }
    Shape *square() { return add(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)); }

    CutSetting setting;
    ProjectDocument doc;
    NodeEditor editor;
};

TEST_F(NodeEditorTest, PiecesBetweenTheNearestCuts)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<Point2>> others;   // open polylines around the target
        bool closedSquare;                          // else the line (0,0)-(10,0)
        int prim;
        float t;
        bool found;
        int startIndex, endIndex;
        float startParam, endParam;
    };
    const Case cases[] = {
        {"a line crossed by nothing", {}, false, 0, 0.5f, false, -1, -1, 0, 0},
        {"before a single crossing: from the start", {{{5, -5}, {5, 5}}}, false, 0, 0.2f, true,
         0, 0, 0.0f, 0.5f},
        {"after a single crossing: to the end", {{{5, -5}, {5, 5}}}, false, 0, 0.8f, true, 0, 0,
         0.5f, 1.0f},
        {"a square crossed twice, pointed on the right", {{{5, -5}, {5, 15}}}, true, 1, 0.5f,
         true, 0, 2, 0.5f, 0.5f},
        {"a square crossed twice, pointed on the left: wraps", {{{5, -5}, {5, 15}}}, true, 3,
         0.5f, true, 2, 0, 0.5f, 0.5f},
        {"a single cut on a closed square", {{{5, -3}, {5, -0.03f}}}, true, 1, 0.5f, false, -1,
         -1, 0, 0},
        {"a free end 0.03 short cuts", {{{5, 5}, {5, 0.03f}}}, false, 0, 0.2f, true, 0, 0, 0.0f,
         0.5f},
        {"a free end 0.06 short does not", {{{5, 5}, {5, 0.06f}}}, false, 0, 0.2f, false, -1, -1,
         0, 0},
    };
    for (const Case &c : cases) {
        ProjectDocument fresh;
        CurrentDocument = &fresh;
        auto put = [&](Shape *s) {
            s->cutSetting = &setting;
            fresh.addShape(s, true);
            return s;
        };
        Shape *target = put(c.closedSquare ? polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)
                                           : polyline({{0, 0}, {10, 0}}));
        for (const auto &o : c.others) {
            auto *p = new PathShape;
            for (Point2 q : o)
                p->verts.edit().append(PathVertex(q));
            for (int i = 0; i + 1 < int(o.size()); ++i)
                p->prims.edit().append({PathPrim::Line, i, i + 1});
            p->invalidate();
            put(p);
        }
        NodeEditor e;
        EXPECT_EQ(e.cutPathAt(target, c.prim, c.t), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(e.startIndex, c.startIndex) << c.name;
            EXPECT_EQ(e.endIndex, c.endIndex) << c.name;
            EXPECT_NEAR(e.startParam, c.startParam, 1e-4f) << c.name;
            EXPECT_NEAR(e.endParam, c.endParam, 1e-4f) << c.name;
        }
        CurrentDocument = &doc;
    }
}

TEST_F(NodeEditorTest, AFigureEightCutsItselfAndAJointIsNoCut)
{
    Shape *eight = add(polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true));
    ASSERT_TRUE(editor.cutPathAt(eight, 1, 0.5f));
    EXPECT_TRUE(editor.crossingShapes.contains(eight));
    EXPECT_EQ(editor.startPoint, Point2(5, 5));
    EXPECT_EQ(editor.endPoint, Point2(5, 5));
    EXPECT_EQ(editor.startIndex, 0);
    EXPECT_EQ(editor.endIndex, 2);

    Shape *bent = add(polyline({{20, 0}, {25, 0}, {30, 5}}));
    EXPECT_FALSE(editor.cutPathAt(bent, 0, 0.5f)) << "the shared vertex is no crossing";
}

TEST_F(NodeEditorTest, BitmapsNeverCut)
{
    Shape *target = square();
    auto *bitmap = new BitmapShape;
    QImage image(10, 10, QImage::Format_Grayscale8);
    image.fill(0);
    ASSERT_TRUE(bitmap->setImage(image, false, false, false));
    doc.addShape(bitmap, true);
    EXPECT_FALSE(editor.cutPathAt(target, 0, 0.5f));
    EXPECT_FALSE(editor.cutPathAt(bitmap, 0, 0.5f)) << "a bitmap is not trimmed either";
}

} // namespace
