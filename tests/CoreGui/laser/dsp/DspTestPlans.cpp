/*
 * Builds the inputs of the DSP job tests and checks the bytes that come out. A design exists in
 * two forms: TwoLayerPlan fills a CutBuilder with settings and paths as a protocol's GenerateCuts
 * takes them, while cutLayer and polyline make the already converted layers and paths directly.
 * The two expect functions run a protocol on a fresh TwoLayerPlan and compare the job with a
 * golden file or with its scrambled twin. For finer checks, commands splits a job into pieces,
 * which find and cutCommands then filter.
 */
#include "DspTestPlans.h"

#include "CutSetting.h"
#include "DspNumbers.h"
#include "DspXorProtocol.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "PlanFlags.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

QByteArray abs35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35(out, v);
    return out;
}

QVector<QByteArray> commands(const QByteArray& job)
{
    QVector<QByteArray> out;
    for (char c : job) {
        if (uint8_t(c) & 0x80)
            out.append(QByteArray());
        // Operands ahead of the first command need a piece to go into, as last() must not be
        // called on an empty vector. The bytes 88 00 01 8A 05 give two pieces, 88 00 01 and 8A 05.
        if (out.isEmpty())
            out.append(QByteArray());
        out.last().append(c);
    }
    return out;
}

QVector<QByteArray> find(const QVector<QByteArray>& cmds, std::initializer_list<int> prefix)
{
    const QByteArray p = bytes(prefix);
    QVector<QByteArray> out;
    for (const QByteArray& c : cmds) {
        // An empty prefix matches every command.
        if (c.startsWith(p))
            out.append(c);
    }
    return out;
}

QVector<QByteArray> cutCommands(const QVector<QByteArray>& cmds)
{
    QVector<QByteArray> out;
    // Reading the first byte needs non-empty pieces; commands guarantees that, since it puts a
    // byte into each piece as soon as it opens one.
    for (const QByteArray& c : cmds)
        if ((uint8_t(c.at(0)) & 0xF0) == 0xA0)
            out.append(c);
    return out;
}

PathShape* planPath(CutSetting* setting, std::initializer_list<Point2> points, bool closed,
                    bool filled)
{
    auto* path = new PathShape;
    path->cutSetting = setting;
    QVector<PathVertex>& verts = path->verts.edit();
    for (Point2 p : points)
        verts.append(PathVertex(p, Point2{1.0f, 0}, Point2{1.0f, 0}));
    QVector<PathPrim>& prims = path->prims.edit();
    const int n = verts.size();
    for (int i = 0; i + 1 < n; ++i)
        prims.append(PathPrim{PathPrim::Line, i, i + 1});
    if (closed)
        prims.append(PathPrim{PathPrim::Line, n - 1, 0});
    if (filled)
        path->planFlags |= PlanFlag_Filled;
    path->markChanged();
    return path;
}

TwoLayerPlan::TwoLayerPlan()
{
    auto* cut = new CutSetting;
    cut->setLayer(&cutRecord);
    cut->priority = 0;
    SubLayer& c = cut->subLayers[0];
    c.type = 0;
    c.speed = 20.0f;
    c.minPower = c.minPower2 = 10.0f;
    c.maxPower = c.maxPower2 = 60.0f;
    auto* scan = new CutSetting;
    scan->setLayer(&scanRecord);
    scan->priority = 1;
    SubLayer& e = scan->subLayers[0];
    e.type = 1;
    e.speed = 200.0f;
    e.minPower = e.minPower2 = 5.0f;
    e.maxPower = e.maxPower2 = 30.0f;
    e.bidir = true;
    e.angle = 0.0f;
    builder.planSettings << cut << scan;
    // The rows lie at y = 30, 32.5, 35, 37.5 and 40. Odd rows run from x = 40 back to 30, so the
    // direction alternates as a bidirectional scan does.
    for (int i = 0; i <= 4; ++i) {
        const float y = 30.0f + i * 2.5f;
        builder.output << (i % 2 ? planPath(scan, {{40, y}, {30, y}}, false, true)
                                 : planPath(scan, {{30, y}, {40, y}}, false, true));
    }
    // The cut follows the scan lines in the output although its setting comes first in
    // planSettings, so the two orders differ.
    builder.output << planPath(cut, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true, false);
}

// Undoes the constructor's setLayer calls while builder and both records still exist; members are
// destroyed only after this body has run.
TwoLayerPlan::~TwoLayerPlan()
{
    for (CutSetting* s : builder.planSettings)
        s->setLayer(nullptr);
}

QByteArray dspTestData(const char* name)
{
    QFile file(QStringLiteral(ZT_DSP_TEST_DATA "/") + QString::fromLatin1(name));
    // A missing file and an empty one look the same to the caller; expectGoldenTwoLayerJob fails
    // on both.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void dspRegenerateTestData(const char* name, const QByteArray& data)
{
    // Only the presence of the variable counts, so setting it to 0 turns writing on as well.
    if (!qEnvironmentVariableIsSet("ZT_REGEN_GOLDEN"))
        return;
    QFile file(QStringLiteral(ZT_DSP_TEST_DATA "/") + QString::fromLatin1(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

DspCutLayer cutLayer(int planIndex)
{
    DspCutLayer layer;
    layer.priority = planIndex;
    layer.planIndex = planIndex;
    // Ids start at 1: plan index 0 gets source 1, so no layer made from a valid index has a zero
    // id.
    layer.sourceId = quintptr(planIndex + 1);
    layer.colorRgb = 0x0000FF;
    layer.hasCutSubLayer = true;
    layer.main.speedMmS = 20.0f;
    layer.main.minPower = 10.0f;
    layer.main.maxPower = 60.0f;
    layer.main.minPower2 = 10.0f;
    layer.main.maxPower2 = 60.0f;
    return layer;
}

DspCutPath polyline(int layer, std::initializer_list<QPointF> points, bool closed)
{
    DspCutPath path;
    path.layer = layer;
    for (const QPointF& p : points)
        path.vertices.append({float(p.x()), float(p.y()), 1.0f});
    for (int i = 0; i + 1 < path.vertices.size(); ++i)
        path.prims.append({i, i + 1});
    if (closed)
        path.prims.append({path.vertices.size() - 1, 0});
    path.closed = closed;
    path.updateBounds();
    return path;
}

void expectGoldenTwoLayerJob(DspXorProtocol& protocol, const char* golden, QByteArray& job)
{
    TwoLayerPlan plan;
    // Bytes already in the array show whether GenerateCuts appends or overwrites; they are removed
    // again before the comparison.
    job = QByteArray("kept", 4);
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), job, false));
    ASSERT_TRUE(job.startsWith("kept")) << "the job is appended";
    job.remove(0, 4);
    // Runs before the golden file is read, so a regenerating run compares the job with what it has
    // just written.
    dspRegenerateTestData(golden, job);
    const QByteArray expected = dspTestData(golden);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(job.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

void expectScrambledTwoLayerJob(DspXorProtocol& protocol, QByteArray& plain, QByteArray& scrambled)
{
    TwoLayerPlan plan;
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), plain, false));
    ASSERT_TRUE(protocol.GenerateCuts(&plan.builder, JobParameters(), scrambled, true));
    // Equal sizes are checked first because the loop below indexes both arrays by the length of
    // plain.
    ASSERT_EQ(plain.size(), scrambled.size());
    // XOR with 0 changes nothing, so with such a key the loop would also pass for a job that was
    // never scrambled.
    ASSERT_NE(protocol.key, 0);
    for (int i = 0; i < plain.size(); ++i)
        ASSERT_EQ(uint8_t(scrambled[i]), uint8_t(plain[i]) ^ protocol.key) << i;
}
