// Every value of a cut setting that reaches the machine, from the editor's fields through the
// planner to the bytes of each registered G-code dialect: pauses, pulse, speed, power, passes,
// Z step, scan interval and overscan. One row per dialect; the expected words are worked out by
// hand from the layer below (10 mm/s, 50 %, 3 passes of 0.5 mm, pauses 250 ms and 500 ms,
// pierce at 80 %, fill every 2.5 mm with 20 % overscan).
//
// Where each dwell unit comes from: GRBL and its kin, and LinuxCNC, take "G4 P" in seconds (their
// G-code references); Marlin and SnapMaker in milliseconds (Marlin's G4); Smoothieware, Gerbil-STM,
// CanCam and the plain G-code dialect as the dialect table fixes them; the custom G-code device
// as its flavour's entry in the shipped generic_gcode_profiles.json says ("DwellIsMilliseconds").

#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>

namespace {

struct Dialect
{
    const char *type;
    const char *flavour;   // the custom G-code flavour, or empty
    const char *startDwell; // the whole line
    const char *endDwell;
    const char *pulse;      // the line that fires the pierce at 80 %; empty: no cut-through
    const char *power;      // the text that sets 50 %; empty: the dialect writes no power
    const char *zStep;      // the Z move of the second pass
};

// Powers: 50 % of the S value for 100 % (GRBL 1000, GRBL-M3, Marlin and Cubiio 255, 1 for the
// rest but xTool's 1000); pulses: 80 % of it. A Smoothie pulse is a 0.01 mm lift and back in 250 ms:
// 0.02 mm / 0.25 s = 0.08 mm/s = F4.8.
const Dialect kDialects[] = {
    {"GRBL", "", "G4 P0.25", "G4 P0.5", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"GRBL-LPC", "", "G4 P.25", "G4 P.5", "G1 F100 S800", "S500", "G0 Z-.5"},
    {"GRBL-M3 (1.1e or earlier)", "", "G4 P0.25", "G4 P0.5", "G1 F100 S204", "S127.5", "G0 Z-0.5"},
    {"Tivane", "", "G4 P0.25", "G4 P0.5", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"Kivlaser 1 A3", "", "G4 P0.25", "G4 P0.5", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"Kivlaser 1 A4", "", "G4 P0.25", "G4 P0.5", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"Gerbil-STM", "", "G4 P250", "G4 P500", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"Smoothieware", "", "G4 P0.25", "G4 P0.5", "G1 Z0.01 F4.8 S0.8", "S0.5", "G0 Z-0.5"},
    {"Marlin", "", "G4 P250", "G4 P500", "", "M106 S127.5", "G0 Z-0.5"},
    {"SnapMaker", "", "G4 P250", "G4 P500", "", "M03 P50 S127.5", "G0 Z-0.5"},
    {"LinuxCNC", "", "G4 P0.25", "G4 P0.5", "", "M67 E0 Q0.5", "G0 Z-0.5"},
    {"CanCam", "", "G4 P250", "G4 P500", "", "", "G0 Z-0.5"},
    // No leading zeros; the Pro takes power in percent.
    {"Kivlaser 2 / Core", "", "G4 P250", "G4 P500", "", "S.5", "G0 Z-.5"},
    {"Kivlaser Pro", "", "G4 P250", "G4 P500", "", "S50", "G0 Z-.5"},
    {"FabKit", "", "G4 P250", "G4 P500", "", "S0.5", "G0 Z-0.5"},
    {"xTool", "", "G4 P250", "G4 P500", "", "S500", "G0 Z-0.5"},
    {"Cubiio 2", "", "G4 P250", "G4 P500", "", "S127.5", "G0 Z-0.5"},
    {"Custom GCode", "grbl", "G4 P0.25", "G4 P0.5", "G1 F100 S800", "S500", "G0 Z-0.5"},
    {"Custom GCode", "grbl_m3", "G4 P0.25", "G4 P0.5", "", "S127.5", "G0 Z-0.5"},
    {"Custom GCode", "gerbil_stm", "G4 P250", "G4 P500", "", "S500", "G0 Z-0.5"},
    {"Custom GCode", "smoothie", "G4 P250", "G4 P500", "", "S0.5", "G0 Z-0.5"},
    {"Custom GCode", "marlin", "G4 P250", "G4 P500", "", "M106 S127.5", "G0 Z-0.5"},
    {"Custom GCode", "linuxcnc", "G4 P0.25", "G4 P0.5", "", "M67 E0 Q0.5", "G0 Z-0.5"},
};

std::string nameOf(const Dialect &d)
{
    return *d.flavour ? std::string(d.type) + " / " + d.flavour : std::string(d.type);
}

// A 10 mm square at the origin on one layer of the given type (0 line, 1 fill).
struct Layer
{
    explicit Layer(int type, bool cutThrough = false)
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        setting.name = QStringLiteral("L");
        SubLayer &sub = setting.subLayers[0];
        sub.type = type;
        sub.speed = 10.0f;     // mm/s: F600 in mm/min
        sub.maxPower = 50.0f;  // percent
        sub.numPasses = 3;
        sub.zPerPass = 0.5f;   // mm: the passes at Z 0, -0.5, -1
        sub.startDelay = 250.0f; // ms, as "Start pause time (ms)" shows it
        sub.endDelay = 500.0f;
        sub.throughPower = 80.0f;
        sub.enableCutThroughStart = cutThrough;
        sub.enableCutThroughEnd = cutThrough;
        sub.interval = 2.5f;           // mm between scan lines
        sub.overscan = true;
        sub.overscanPercent = 20.0f;   // 20 % of 10 mm/s: 2 mm each side
        path = std::make_unique<PathShape>();
        QVector<PathVertex> &v = path->verts.edit();
        for (Point2 p : {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10)})
            v.append(PathVertex(p));
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 0; i < 4; ++i)
            prims.append({PathPrim::Line, i, (i + 1) % 4});
        path->invalidate();
        path->cutSetting = &setting;
    }

    // The job as the planner and the dialect write it, for a device with Z enabled.
    QByteArray job(const Dialect &d)
    {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(QLatin1String(d.type)));
        if (qobject_cast<Protocol_GCode_Base *>(p.get()) == nullptr)
            return QByteArray();
        DeviceProfile profile;
        profile.SetBool("EnableZ", true);
        if (*d.flavour)
            profile.SetString("GCodeFlavor", QLatin1String(d.flavour));
        p->SetDeviceProfile(&profile);
        p->LoadDeviceSettings();
        CutBuilder plan;
        plan.build({path.get()}, Point2(0, 0), p.get(), Transform2());
        QByteArray out;
        EXPECT_TRUE(p->GenerateCuts(&plan, JobParameters(), out, false));
        return out;
    }

    CutSetting setting;
    std::unique_ptr<PathShape> path;
};

QList<QByteArray> codeLines(const QByteArray &job)
{
    QList<QByteArray> out;
    for (QByteArray line : job.split('\n')) {
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

// Where the head goes: the X/Y words of every G0/G1 line, in absolute and relative mode.
struct Trace
{
    explicit Trace(const QByteArray &job)
    {
        static const QRegularExpression word(QStringLiteral("([GXYF])(-?[0-9]*\\.?[0-9]+)"));
        bool relative = false;
        bool moving = false; // motion words are modal
        bool cutting = false; // G1 last, not G0: a rapid's feed (xTool's "G0 F3000") is no cut's
        double x = 0, y = 0;
        for (const QByteArray &line : codeLines(job)) {
            const QString text = QString::fromLatin1(line);
            bool motion = moving;
            bool hasX = false, hasY = false;
            double nx = 0, ny = 0;
            for (auto it = word.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QChar letter = m.captured(1).at(0);
                const double value = m.captured(2).toDouble();
                if (letter == QLatin1Char('G')) {
                    if (value == 90)
                        relative = false;
                    else if (value == 91)
                        relative = true;
                    else if (value == 0 || value == 1)
                        motion = true, cutting = value == 1;
                    else
                        motion = false; // G4, G21, G54 and the like carry no move
                    moving = moving || motion;
                } else if (letter == QLatin1Char('X')) {
                    hasX = true, nx = value;
                } else if (letter == QLatin1Char('Y')) {
                    hasY = true, ny = value;
                } else if (letter == QLatin1Char('F') && motion && cutting) {
                    feeds.insert(value);
                }
            }
            if (!motion)
                continue;
            if (hasX)
                x = relative ? x + nx : nx;
            if (hasY)
                y = relative ? y + ny : ny;
            if (hasX || hasY) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                if (hasX && !hasY)
                    rows.insert(std::lround(y * 100.0));
            }
        }
    }
    double minX = 1e9, maxX = -1e9;
    std::set<long> rows;    // the y of every X-only run, in 0.01 mm
    std::set<double> feeds; // F words of moves
};

} // namespace

TEST(JobValues, EveryGCodeDialectIsInTheTable)
{
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        if (qobject_cast<Protocol_GCode_Base *>(p.get()) == nullptr)
            continue;
        const bool listed = std::any_of(std::begin(kDialects), std::end(kDialects),
                                        [&](const Dialect &c) { return d->name == QLatin1String(c.type); });
        EXPECT_TRUE(listed) << d->name.toStdString();
    }
}

TEST(JobValues, PausesAreThePausesTheUserSet)
{
    SetDisplayUnits(0);
    for (const Dialect &d : kDialects) {
        SCOPED_TRACE(nameOf(d));
        for (bool cutThrough : {false, true}) {
            SCOPED_TRACE(cutThrough ? "cut-through" : "plain");
            Layer layer(0, cutThrough);
            const QList<QByteArray> lines = codeLines(layer.job(d));
            ASSERT_FALSE(lines.isEmpty());
            const bool pulsed = cutThrough && *d.pulse;
            if (!pulsed) {
                // One dwell before and one after the three passes, nothing else.
                EXPECT_EQ(lines.count(d.startDwell), 1);
                EXPECT_EQ(lines.count(d.endDwell), 1);
                EXPECT_GT(lines.lastIndexOf(d.endDwell), lines.indexOf(d.startDwell));
                continue;
            }
            EXPECT_EQ(lines.count(d.pulse), QByteArray(d.type) == "Smoothieware" ? 1 : 2);
            if (QByteArray(d.type) == "Smoothieware") {
                // 500 ms: 0.02 mm / 0.5 s = 0.04 mm/s = F2.4.
                EXPECT_EQ(lines.count("G1 Z0.01 F2.4 S0.8"), 1);
                EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("G4 "); }));
            } else {
                // The pierce fires, waits the pause and goes off again.
                EXPECT_EQ(lines.count(d.startDwell), 1);
                EXPECT_EQ(lines.count(d.endDwell), 1);
                EXPECT_EQ(lines.at(lines.indexOf(d.startDwell) - 1), QByteArray(d.pulse));
            }
        }
        for (const QByteArray &line : codeLines(Layer(0).job(d)))
            EXPECT_FALSE(line.startsWith("G4 P250000") || line.startsWith("G4 P500000")) << line.constData();
    }
}

TEST(JobValues, SpeedPowerPassesAndZStep)
{
    SetDisplayUnits(0);
    for (const Dialect &d : kDialects) {
        SCOPED_TRACE(nameOf(d));
        Layer layer(0);
        const QByteArray job = layer.job(d);
        const QList<QByteArray> lines = codeLines(job);
        ASSERT_FALSE(lines.isEmpty());
        const Trace trace(job);
        // 10 mm/s is 600 mm/min on every dialect; no cut runs at any other feed.
        EXPECT_TRUE(trace.feeds.count(600.0)) << job.constData();
        for (double f : trace.feeds)
            EXPECT_TRUE(f == 600.0 || f == 100.0) << f << "\n" << job.constData();
        if (*d.power)
            EXPECT_TRUE(job.contains(d.power)) << job.constData();
        EXPECT_EQ(job.count("Pass "), 3);
        // Each pass one step deeper: 0, -0.5, -1, then back up to 0 after the shape.
        EXPECT_EQ(lines.count(d.zStep), 1) << job.constData();
        EXPECT_GT(lines.indexOf("G0 Z-1"), lines.indexOf(d.zStep));
        EXPECT_GT(lines.lastIndexOf("G0 Z0"), lines.indexOf("G0 Z-1"));
        EXPECT_DOUBLE_EQ(trace.minX, 0.0);
        EXPECT_DOUBLE_EQ(trace.maxX, 10.0);
    }
}

TEST(JobValues, ScanIntervalAndOverscan)
{
    SetDisplayUnits(0);
    for (const Dialect &d : kDialects) {
        SCOPED_TRACE(nameOf(d));
        Layer layer(1);
        const QByteArray job = layer.job(d);
        ASSERT_FALSE(job.isEmpty());
        const Trace trace(job);
        // Lines every 2.5 mm from half an interval in: y 1.25, 3.75, 6.25 and 8.75; each runs
        // 2 mm past both edges of the 10 mm square.
        EXPECT_EQ(trace.rows, (std::set<long>{125, 375, 625, 875})) << job.constData();
        EXPECT_NEAR(trace.minX, -2.0, 1e-6);
        EXPECT_NEAR(trace.maxX, 12.0, 1e-6);
        EXPECT_TRUE(trace.feeds.count(600.0)) << job.constData();
    }
}

// The unit conversion every dialect's dwell and pulse goes through.
TEST(JobValues, DwellWordValue)
{
    struct Row
    {
        float milliseconds;
        bool inMilliseconds;
        float expected;
    } rows[] = {
        {250.0f, true, 250.0f},  {250.0f, false, 0.25f}, {1500.0f, false, 1.5f},
        {0.0f, false, 0.0f},     {-5.0f, true, 0.0f},    {NAN, false, 0.0f},
        {INFINITY, true, 0.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.milliseconds);
        EXPECT_FLOAT_EQ(Protocol_GCode_Base::DwellWordValue(row.milliseconds, row.inMilliseconds), row.expected);
    }
    EXPECT_EQ(Protocol_GCode_Base::DwellWordDecimals(true), 0);
    EXPECT_EQ(Protocol_GCode_Base::DwellWordDecimals(false), 4);
}
