// One cut setting's delays, from the millisecond fields of the layer editor to the bytes each
// dialect puts on the wire. A unit slip here turns a 250 ms pierce into a 250 s burn.

#include "CutSetting.h"
#include "DisplayUnits.h"
#include "DspPlanConversion.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode.h"
#include "Protocol_Ruida.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

struct Job
{
    Job()
    {
        SubLayer &sub = setting.subLayers.first();
        sub.type = 0;
        sub.speed = 10.0f;
        sub.maxPower = 50.0f;
        sub.numPasses = 1;
        sub.startDelay = 250.0f; // ms, as "Start pause time (ms)" shows it
        sub.throughPower = 80.0f;
        setting.name = QStringLiteral("Pierce");
        QVector<PathVertex> verts;
        for (const Point2 &p : {Point2(0, 0), Point2(10, 0)}) {
            PathVertex v(p);
            v.cp1 = Point2(1.0f, 0.0f);
            verts.append(v);
        }
        path.verts = verts;
        path.prims = QVector<PathPrim>{PathPrim{PathPrim::Line, 0, 1}};
        path.cutSetting = &setting;
        SetDisplayUnits(0);
    }

    QByteArray gcode(const QString &type) const
    {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(type));
        auto *g = qobject_cast<Protocol_GCode *>(p.get());
        if (g == nullptr)
            return QByteArray();
        QByteArray out;
        g->GenerateJob(QVector<Shape *>{const_cast<PathShape *>(&path)}, JobParameters(), out);
        return out;
    }

    QByteArray ruida() const
    {
        DspCutPlan plan;
        plan.layers.append(dspCutLayerFrom(setting));
        DspCutPath p;
        p.layer = 0;
        p.vertices = {{0, 0, 1.0f}, {10, 0, 1.0f}};
        p.prims = {{0, 1}};
        p.updateBounds();
        plan.paths.append(p);
        Protocol_Ruida protocol;
        QByteArray out;
        protocol.GenerateJob(plan, JobParameters(), out, false);
        return out;
    }

    CutSetting setting;
    PathShape path;
};

QByteArray rec(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

struct DwellCase
{
    const char *type;
    const char *dwell; // the whole line
};

// Seconds with up to 4 decimals on the GRBL family, Smoothie and LinuxCNC, milliseconds elsewhere.
const DwellCase kDwells[] = {
    {"GRBL", "G4 P0.25"},
    {"GRBL-LPC", "G4 P.25"}, // drops leading zeros
    {"GRBL-M3 (1.1e or earlier)", "G4 P0.25"},
    {"Tivane", "G4 P0.25"},
    {"Kivlaser 1 A3", "G4 P0.25"},
    {"Kivlaser 1 A4", "G4 P0.25"},
    {"Smoothieware", "G4 P0.25"},
    {"LinuxCNC", "G4 P0.25"}, // LinuxCNC dwells in seconds
    {"Gerbil-STM", "G4 P250"},
    {"Marlin", "G4 P250"},
    {"SnapMaker", "G4 P250"},
    {"CanCam", "G4 P250"},
    {"Kivlaser 2 / Core", "G4 P250"},
    {"Kivlaser Pro", "G4 P250"},
    {"FabKit", "G4 P250"},
    {"xTool", "G4 P250"},
    {"Cubiio 2", "G4 P250"},
};

} // namespace

TEST(DelayUnits, StartDelayIsTheSameTimeOnEveryFixedDialect)
{
    Job job;
    for (const DwellCase &c : kDwells) {
        const QByteArray out = job.gcode(QString::fromLatin1(c.type));
        ASSERT_FALSE(out.isEmpty()) << c.type;
        EXPECT_TRUE(out.contains(QByteArray("\n") + c.dwell + "\n")) << c.type << "\n"
                                                                      << out.constData();
        EXPECT_EQ(out.count("G4 P"), 1) << c.type;
    }
}

TEST(DelayUnits, EveryFixedDialectIsInTheTable)
{
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        if (qobject_cast<Protocol_GCode *>(p.get()) == nullptr)
            continue;
        const bool listed = std::any_of(std::begin(kDwells), std::end(kDwells),
                                        [&](const DwellCase &c) { return d->name == c.type; });
        EXPECT_TRUE(listed) << d->name.toStdString();
    }
}

TEST(DelayUnits, EndDelayDwellsAfterTheCut)
{
    Job job;
    job.setting.subLayers.first().startDelay = 0.0f;
    job.setting.subLayers.first().endDelay = 1500.0f;
    const QByteArray grbl = job.gcode(QStringLiteral("GRBL"));
    EXPECT_TRUE(grbl.contains("G1 X10S500F600\nG0\nG4 P1.5\n")) << grbl.constData();
    const QByteArray marlin = job.gcode(QStringLiteral("Marlin"));
    EXPECT_TRUE(marlin.contains("\nG4 P1500\n")) << marlin.constData();
}

TEST(DelayUnits, CutThroughPulseLastsTheStartDelay)
{
    Job job;
    job.setting.subLayers.first().enableCutThroughStart = true;
    // 80 % of S1000 for 0.25 s, then the beam goes off again.
    const QByteArray grbl = job.gcode(QStringLiteral("GRBL"));
    EXPECT_TRUE(grbl.contains("\nM3\nG1 F100 S800\nG4 P0.25\nG1 S0\nG0\n")) << grbl.constData();
    const QByteArray m3 = job.gcode(QStringLiteral("GRBL-M3 (1.1e or earlier)"));
    EXPECT_TRUE(m3.contains("\nG1 F100 S204\nG4 P0.25\n")) << m3.constData();
    // Smoothie lifts 0.01 mm and back in 0.25 s: 0.02 mm / 0.25 s = 0.08 mm/s = 4.8 mm/min.
    const QByteArray smoothie = job.gcode(QStringLiteral("Smoothieware"));
    EXPECT_TRUE(smoothie.contains("G1 Z0.01 F4.8 S0.8\nG1 Z-0.01 F4.8 S0.8\n"))
        << smoothie.constData();
    // Dialects without a pulse still wait the same time.
    const QByteArray marlin = job.gcode(QStringLiteral("Marlin"));
    EXPECT_TRUE(marlin.contains("\nG4 P250\n")) << marlin.constData();
}

TEST(DelayUnits, RuidaRecordsCountMicroseconds)
{
    Job job;
    // 250 ms = 250000 us = 15 * 16384 + 33 * 128 + 16.
    const QByteArray dwell = rec({0xC6, 0x11, 0x00, 0x00, 0x0F, 0x21, 0x10});
    const QByteArray plain = job.ruida();
    EXPECT_EQ(plain.count(dwell), 1);

    job.setting.subLayers.first().enableCutThroughStart = true;
    const QByteArray pulsed = job.ruida();
    EXPECT_EQ(pulsed.count(dwell), 0) << "the pulse replaces the dwell";
    EXPECT_TRUE(pulsed.contains(rec({0xC6, 0x12, 0x00, 0x00, 0x0F, 0x21, 0x10})));
}

TEST(DelayUnits, RuidaDotTimeCountsMicroseconds)
{
    Job job;
    SubLayer &sub = job.setting.subLayers.first();
    sub.startDelay = 0.0f;
    sub.dotMode = true;
    sub.dotTime = 2.5f; // ms; 2500 us = 19 * 128 + 68
    EXPECT_TRUE(job.ruida().contains(rec({0xC6, 0x10, 0x00, 0x00, 0x00, 0x13, 0x44})));
}
