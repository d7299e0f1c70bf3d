// A project file that holds a value no editor field offers (-10 %, 150 %, NaN, infinity, 1e9)
// never puts it on the wire: every registered G-code dialect writes power words between 0 and its
// own 100 %, feeds that are positive and readable, and pauses that are no negative time. The
// setting is read from project XML as a file would give it; a second table hands the writers the
// raw values directly, so each writer holds them on its own too.
#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "DspCutPlan.h"
#include "DspPlanConversion.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_Ruida.h"
#include "SubLayer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

struct GCodeDevice
{
    QString type;
    QString flavour;
    std::string name() const
    {
        return (flavour.isEmpty() ? type : type + QStringLiteral(" / ") + flavour).toStdString();
    }
};

// Every registered G-code device type, the custom device once per flavour.
QVector<GCodeDevice> gcodeDevices()
{
    QVector<GCodeDevice> out;
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d != nullptr; d = d->Next()) {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d->name));
        if (qobject_cast<Protocol_GCode_Base *>(p.get()) == nullptr)
            continue;
        if (d->name == QLatin1String("Custom GCode")) {
            for (const char *f : {"grbl", "grbl_m3", "gerbil_stm", "smoothie", "marlin", "linuxcnc"})
                out.append({d->name, QLatin1String(f)});
        } else {
            out.append({d->name, QString()});
        }
    }
    return out;
}

// A 10 mm square on one layer whose setting comes from the given XML body.
struct HostileJob
{
    explicit HostileJob(const QByteArray &valueElements, const char *type = "Cut")
    {
        const QByteArray xml = "<CutSetting type=\"" + QByteArray(type) + "\"><index Value=\"0\"/>"
                               + valueElements + "</CutSetting>";
        QXmlStreamReader r(xml);
        r.readNextStartElement();
        CutSetting::readXml(r, &setting);
        init();
    }
    explicit HostileJob(const SubLayer &sub)
    {
        setting.subLayers.first() = sub;
        init();
    }
    void init()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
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
    QByteArray bytes(const GCodeDevice &d)
    {
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(d.type));
        DeviceProfile profile;
        profile.SetBool("EnableZ", true);
        if (!d.flavour.isEmpty())
            profile.SetString("GCodeFlavor", d.flavour);
        p->SetDeviceProfile(&profile);
        p->LoadDeviceSettings();
        CutBuilder plan;
        plan.build({path.get()}, Point2(0, 0), p.get(), Transform2());
        QByteArray out;
        p->GenerateCuts(&plan, JobParameters(), out, false);
        return out;
    }
    CutSetting setting;
    std::unique_ptr<PathShape> path;
};

// The words of the job that carry a number, comments left out.
struct JobWords
{
    explicit JobWords(const QByteArray &job)
    {
        static const QRegularExpression word(QStringLiteral("([A-Z])([-+]?[0-9.]+)"));
        for (QByteArray line : job.split('\n')) {
            const int comment = line.indexOf(';');
            if (comment >= 0)
                line.truncate(comment);
            const QString text = QString::fromLatin1(line);
            if (text.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                || text.contains(QLatin1String("inf"), Qt::CaseInsensitive) || text.contains(QLatin1Char('e')))
                unreadable.append(text);
            const bool dwell = text.startsWith(QLatin1String("G4"));
            const bool analog = text.startsWith(QLatin1String("M67"));
            // Power rides on moves and laser-on commands; other S words (a fan's "M106 P0 S255",
            // a vendor's "M15 S4") are machine settings.
            static const QRegularExpression powerLine(QStringLiteral("^(G0?[01]|M0?[34]|M106(?!.*P))\\b"));
            const bool powered = powerLine.match(text).hasMatch();
            for (auto it = word.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const char letter = m.captured(1).at(0).toLatin1();
                const double v = m.captured(2).toDouble();
                if ((letter == 'S' && powered) || (letter == 'Q' && analog))
                    power.append(v);
                else if (letter == 'F')
                    feed.append(v);
                else if (letter == 'P' && dwell)
                    pause.append(v);
            }
        }
    }
    QVector<double> power, feed, pause;
    QStringList unreadable;
};

double highestWord(const QVector<double> &v)
{
    double h = 0.0;
    for (double x : v)
        h = std::max(h, x);
    return h;
}

const char *const hostileTexts[] = {"-10", "150", "0", "nan", "inf", "-inf", "1e9"};

// Checks the job's words against the device's own full-power word.
void expectInsideFields(const QByteArray &job, double fullPower, const std::string &what)
{
    const JobWords w(job);
    EXPECT_TRUE(w.unreadable.isEmpty()) << what << ": " << w.unreadable.join(QLatin1Char('|')).toStdString();
    for (double s : w.power)
        EXPECT_TRUE(s >= 0.0 && s <= fullPower + 1e-6) << what << ": power word " << s << " of " << fullPower;
    for (double f : w.feed)
        EXPECT_TRUE(f > 0.0 && f <= 20000.0 * 60.0) << what << ": feed " << f;
    for (double p : w.pause)
        EXPECT_GE(p, 0.0) << what;
}

TEST(HeldJobValues, HostileProjectValuesStayInsideEveryGCodeField)
{
    SetDisplayUnits(0);
    const char *const keys[] = {"maxPower", "minPower", "speed", "throughPower", "startDelay",
                                "endDelay", "numPasses", "zPerPass", "interval"};
    for (const GCodeDevice &d : gcodeDevices()) {
        SCOPED_TRACE(d.name());
        // 100 % with the pierce at 100 % gives the largest power word the device writes.
        const double fullPower = highestWord(
            JobWords(HostileJob("<maxPower Value=\"100\"/><throughPower Value=\"100\"/><enableCutThroughStart Value=\"1\"/>")
                      .bytes(d)).power);
        for (const char *key : keys) {
            for (const char *value : hostileTexts) {
                const QByteArray body = "<" + QByteArray(key) + " Value=\"" + value
                                        + "\"/><enableCutThroughStart Value=\"1\"/><enableCutThroughEnd Value=\"1\"/>";
                for (const char *type : {"Cut", "Scan"}) {
                    const QByteArray job = HostileJob(body, type).bytes(d);
                    ASSERT_FALSE(job.isEmpty()) << key << "=" << value;
                    expectInsideFields(job, fullPower, std::string(key) + "=" + value + " " + type);
                }
            }
        }
    }
}

TEST(HeldJobValues, SaneValuesReachTheWireUnchanged)
{
    SetDisplayUnits(0);
    for (const GCodeDevice &d : gcodeDevices()) {
        SCOPED_TRACE(d.name());
        // 150 mm/s is 9000 mm/min; a layer at 0 % never writes a power above 0.
        const JobWords fast(HostileJob("<speed Value=\"150\"/>").bytes(d));
        EXPECT_TRUE(fast.feed.contains(9000.0));
        const QByteArray offJob = HostileJob("<maxPower Value=\"0\"/><minPower Value=\"0\"/>").bytes(d);
        const JobWords off(offJob);
        EXPECT_EQ(highestWord(off.power), 0.0) << offJob.constData();
    }
}

// The writers hold what they write even when a setting never went through a reader.
TEST(HeldJobValues, WritersHoldRawSettingValues)
{
    SetDisplayUnits(0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char *name;
        float SubLayer::*field;
        float value;
    } rows[] = {
        {"power -10", &SubLayer::maxPower, -10.0f}, {"power 150", &SubLayer::maxPower, 150.0f},
        {"power NaN", &SubLayer::maxPower, nan},    {"power inf", &SubLayer::maxPower, inf},
        {"power 1e9", &SubLayer::maxPower, 1e9f},   {"speed -10", &SubLayer::speed, -10.0f},
        {"speed 0", &SubLayer::speed, 0.0f},        {"speed NaN", &SubLayer::speed, nan},
        {"speed inf", &SubLayer::speed, inf},       {"speed 1e9", &SubLayer::speed, 1e9f},
        {"pierce 150", &SubLayer::throughPower, 150.0f}, {"pierce -10", &SubLayer::throughPower, -10.0f},
    };
    for (const GCodeDevice &d : gcodeDevices()) {
        SCOPED_TRACE(d.name());
        SubLayer full;
        full.maxPower = 100.0f;
        full.throughPower = 100.0f;
        full.enableCutThroughStart = true;
        const double fullPower = highestWord(JobWords(HostileJob(full).bytes(d)).power);
        for (const Row &row : rows) {
            SubLayer sub;
            sub.enableCutThroughStart = true;
            sub.*row.field = row.value;
            const QByteArray job = HostileJob(sub).bytes(d);
            ASSERT_FALSE(job.isEmpty()) << row.name;
            expectInsideFields(job, fullPower, row.name);
        }
    }
}

// The layer comment beside the words names what the words carry: "150.0% power" stood beside
// the S word of 100 %.
TEST(HeldJobValues, LayerCommentsNameTheHeldValues)
{
    SetDisplayUnits(0);
    const struct
    {
        const char *name;
        float maxPower, speed;
        const char *power, *speedText;
    } rows[] = {
        {"power 150", 150.0f, 50.0f, "100.0% power", "@ 50 "},
        {"power -10", -10.0f, 50.0f, "0.0% power", "@ 50 "},
        {"speed 1e9", 50.0f, 1e9f, "50.0% power", "@ 20000 "},
    };
    for (const GCodeDevice &d : gcodeDevices()) {
        SCOPED_TRACE(d.name());
        for (const auto &row : rows) {
            SubLayer sub;
            sub.maxPower = row.maxPower;
            sub.speed = row.speed;
            const QByteArray job = HostileJob(sub).bytes(d);
            EXPECT_TRUE(job.contains(row.power)) << row.name << "\n" << job.left(600).constData();
            EXPECT_TRUE(job.contains(row.speedText)) << row.name << "\n" << job.left(600).constData();
        }
    }
}

// The Ruida road from the same kind of file: the layer table's words for 150 % and -10 % are
// the field's 100 % (16383, sent as 7F 7F) and its floor (16, sent as 00 10), never a wrapped
// 50 % or 90 %; -10 mm/s is no speed and reads as the default 100 mm/s = 100000 um/s (06 0D 20
// in 7-bit groups), not the slowest crawl.
TEST(HeldJobValues, HostileProjectValuesReachTheRuidaJobHeld)
{
    HostileJob job("<maxPower Value=\"150\"/><minPower Value=\"-10\"/><speed Value=\"-10\"/>");
    DspCutPlan plan;
    plan.layers.append(dspCutLayerFrom(job.setting));
    DspCutPath path;
    path.layer = 0;
    path.vertices = {{0, 0, 1.0f}, {10, 0, 1.0f}};
    path.prims = {{0, 1}};
    path.updateBounds();
    plan.paths.append(path);
    Protocol_Ruida protocol;
    QByteArray out;
    ASSERT_TRUE(protocol.GenerateJob(plan, JobParameters(), out, false));
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray b;
        for (int v : list)
            b.append(char(v));
        return b;
    };
    EXPECT_TRUE(out.contains(bytes({0xC6, 0x32, 0x00, 0x7F, 0x7F}))) << out.toHex(' ').toStdString();
    EXPECT_TRUE(out.contains(bytes({0xC6, 0x31, 0x00, 0x00, 0x10}))) << out.toHex(' ').toStdString();
    EXPECT_TRUE(out.contains(bytes({0xC9, 0x04, 0x00, 0x00, 0x00, 0x06, 0x0D, 0x20}))) << out.toHex(' ').toStdString();
}

} // namespace
