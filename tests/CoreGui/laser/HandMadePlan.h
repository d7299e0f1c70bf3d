#pragma once

#include "CutBuilder.h"
#include "CutSetting.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "Protocol.h"
#include "SubLayer.h"

#include <QByteArrayList>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

// A plan of hand-made output paths, each on its own one-pass setting.
class Plan
{
public:
    CutSetting *setting(const char *name, int type, float speed, float maxPower, int passes = 1)
    {
        auto s = std::make_unique<CutSetting>();
        s->name = QLatin1String(name);
        SubLayer &sub = s->subLayers.first();
        sub.type = type;
        sub.speed = speed;
        sub.maxPower = maxPower;
        sub.minPower = 0.0f;
        sub.numPasses = passes;
        settings.push_back(std::move(s));
        return settings.back().get();
    }
    // Straight segments through the points; a closed path returns to its first vertex.
    PathShape *path(CutSetting *s, const std::vector<Point2> &points, bool closed,
                    const std::vector<float> &factors = {})
    {
        auto p = std::make_unique<PathShape>();
        QVector<PathVertex> verts;
        for (size_t i = 0; i < points.size(); ++i) {
            PathVertex v(points[i]);
            v.cp1 = Point2(i < factors.size() ? factors[i] : 1.0f, 0.0f);
            verts.append(v);
        }
        QVector<PathPrim> prims;
        const int n = int(points.size());
        for (int i = 0; i + 1 < n; ++i)
            prims.append(PathPrim{PathPrim::Line, i, i + 1});
        if (closed)
            prims.append(PathPrim{PathPrim::Line, n - 1, 0});
        p->verts = verts;
        p->prims = prims;
        p->cutSetting = s;
        shapes.append(p.get());
        owned.push_back(std::move(p));
        return owned.back().get();
    }
    // Prims given by vertex index pairs (a pair of equal indices marks a scan line start).
    PathShape *raw(CutSetting *s, const std::vector<Point2> &points,
                   const std::vector<std::pair<int, int>> &pairs, const std::vector<float> &factors)
    {
        auto p = std::make_unique<PathShape>();
        QVector<PathVertex> verts;
        for (size_t i = 0; i < points.size(); ++i) {
            PathVertex v(points[i]);
            v.cp1 = Point2(i < factors.size() ? factors[i] : 1.0f, 0.0f);
            verts.append(v);
        }
        QVector<PathPrim> prims;
        for (const auto &pr : pairs)
            prims.append(PathPrim{PathPrim::Line, pr.first, pr.second});
        p->verts = verts;
        p->prims = prims;
        p->cutSetting = s;
        shapes.append(p.get());
        owned.push_back(std::move(p));
        return owned.back().get();
    }

    QVector<Shape *> shapes;

private:
    std::vector<std::unique_ptr<CutSetting>> settings;
    std::vector<std::unique_ptr<PathShape>> owned;
};

inline QByteArrayList linesOf(const QByteArray &text)
{
    QByteArrayList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines from the first one equal to `from` on.
inline QByteArrayList linesFrom(const QByteArray &text, const QByteArray &from)
{
    const QByteArrayList all = linesOf(text);
    const int at = all.indexOf(from);
    return at < 0 ? QByteArrayList() : all.mid(at);
}

// The job of a drawn 50 mm square at (10, 10) on a 10 mm/s, 50 % cut layer; empty when the
// protocol could not build it.
inline QByteArray squareJob(Protocol &protocol, int originMode)
{
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, true);
    CutBuilder builder;
    builder.output = plan.shapes;
    JobParameters params;
    params.originMode = originMode;
    QByteArray job;
    const bool built = protocol.GenerateCuts(&builder, params, job, false);
    builder.output.clear(); // the plan owns the shapes
    return built ? job : QByteArray();
}
