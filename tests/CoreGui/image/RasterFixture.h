/*
 * Gives raster tests a controlled setting: their own preferences, layers to put shapes on, and a
 * record of the messages logged. Both classes swap a global for their lifetime, the message
 * handler or GlobalPrefs, and put the earlier one back when destroyed, so nested objects must end
 * in reverse order. Shapes made by the helpers pass through keep, which hands them to the fixture
 * for deletion.
 */
#pragma once

#include "BitmapShape.h"
#include "DocumentFixtures.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "ShapeRasterizer.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The debug messages written while it lives.
class LogCapture
{
public:
    // Clears the shared list, so a second capture started inside another also empties the outer
    // one's lines.
    LogCapture() : m_previous(qInstallMessageHandler(capture)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    bool has(const QString &start) const
    {
        for (const QString &l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }

private:
    // Static, since Qt takes a plain function as handler; hence the static list too. Messages are
    // not passed on to the previous handler.
    static void capture(QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; }
    QtMessageHandler m_previous;
};

// Shapes on test layers with the program's preferences in place (mirror flags, tolerance);
// the shapes are deleted with the fixture.
class RasterFixture : public testing::Test
{
protected:
    RasterFixture() : m_previousPrefs(GlobalPrefs) { GlobalPrefs = &prefs; }
    ~RasterFixture() override
    {
        // The shapes go while GlobalPrefs still points to the fixture's prefs.
        for (Shape *s : owned)
            delete s;
        GlobalPrefs = m_previousPrefs;
    }

    template <typename S>
    S *keep(S *s)
    {
        // A shape may be in the list only once, and one handed to another owner has to be taken
        // out, or it is deleted twice.
        owned.append(s);
        return s;
    }
    Shape *square(float x, float y, float side, TestLayer *on)
    {
        PathShape *p = makeSquare(x, y, side);
        p->cutSetting = on ? &on->setting : nullptr;
        return keep(p);
    }
    Shape *polyline(std::initializer_list<Point2> points, TestLayer *on)
    {
        PathShape *p = makePolyline(points);
        p->cutSetting = on ? &on->setting : nullptr;
        return keep(p);
    }

    // A bitmap of the picture, w x h mm, centred on at.
    BitmapShape *placedBitmap(const QImage &picture, float w, float h, Point2 at, TestLayer *on)
    {
        auto *b = keep(new BitmapShape);
        EXPECT_TRUE(b->setImage(picture, false, false, false));
        b->width = w;
        b->height = h;
        b->halfWidth = w / 2;
        b->halfHeight = h / 2;
        b->cutSetting = on ? &on->setting : nullptr;
        b->setTransform(Transform2(1, 0, 0, 1, at.x, at.y));
        b->invalidate();
        return b;
    }

    static int alphaAt(const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)); }
    // The largest alpha in the square of pixels around (x, y), radius r.
    static int alphaNear(const QImage &img, int x, int y, int r = 1)
    {
        int best = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i)
                if (img.valid(i, j))
                    best = std::max(best, alphaAt(img, i, j));
        return best;
    }

    Prefs prefs;
    TestLayer line{1, 0};
    TestLayer fill{2, 1};
    TestLayer image{3, 4};
    QList<Shape *> owned;

private:
    Prefs *m_previousPrefs;
};
