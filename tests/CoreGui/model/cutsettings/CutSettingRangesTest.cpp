// A setting read from a file keeps every value that reaches a job inside the range the editors
// offer: a project or library holding -10 % or 150 % cannot hand the writers what no one typed.
#include "CutLibrary.h"
#include "CutLibraryEntry.h"
#include "CutSetting.h"
#include "CutSettingRanges.h"
#include "DebugLog.h"
#include "SubLayer.h"
#include "../../TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checks that values read into a cut setting end up inside fixed ranges. A table gives each field
// its range, default and getter; held() works out the expected result, and fromXml() and
// fromJson() push the same extreme values through both readers. Further tests cover later passes,
// library entries, the debug log, the notice text and a direct call of CutSettingRanges::hold. The
// ranges are written out here, so a change to the limits in the code has to be repeated in the
// table.
struct Field
{
    // Serves as both the XML element name and the JSON key.
    const char *key;
    double low, high, fallback; // the editor's range; fallback is the field's default
    // Marks int fields. They differ on "nan" and "inf" in XML, which they do not read as numbers.
    bool whole;
    std::function<double(const CutSetting &)> get;
};

// Reads from the first pass, where keys placed directly in the setting end up. The two overloads
// let one call form serve float and int members.
double sub0(const CutSetting &s, float SubLayer::*m) { return double(s.subLayers.first().*m); }
double sub0(const CutSetting &s, int SubLayer::*m) { return double(s.subLayers.first().*m); }

// The key is both turned into text and used as the member name, so this fits only fields whose
// file key equals the SubLayer member. globalRepeat and tabCutPower live elsewhere and are spelled
// out in the table.
#define SUBF(key, lo, hi, def) Field{#key, lo, hi, def, false, [](const CutSetting &s) { return sub0(s, &SubLayer::key); }}
#define SUBI(key, lo, hi, def) Field{#key, lo, hi, def, true, [](const CutSetting &s) { return sub0(s, &SubLayer::key); }}

// Ranges written down from the line and galvo editors' fields (the wider of the two).
const std::vector<Field> &fields()
{
    // Built once and kept for the whole run, so pointers to its rows stay valid after a loop ends.
    static const std::vector<Field> table = {
        SUBF(minPower, 0, 100, 20),
        SUBF(maxPower, 0, 100, 20),
        SUBF(minPower2, 0, 100, 20),
        SUBF(maxPower2, 0, 100, 20),
        SUBF(throughPower, 0, 100, 0),
        SUBF(throughPower2, 0, 100, 0),
        SUBF(blowerSpeedPercent, 0, 100, 100),
        SUBF(speed, 0.02, 20000, 100),
        SUBF(QPulseWidth, 0.05, 100000, 200),
        SUBF(startDelay, 0, 20000, 0),
        SUBF(endDelay, 0, 20000, 0),
        SUBF(dotTime, 0, 5000, 0),
        SUBF(interval, 0.001, 100, 0.1),
        SUBF(zPerPass, -10, 10, 0),
        SUBF(zOffset, -100, 100, 0),
        SUBF(overscanPercent, 0, 50, 2.5),
        SUBF(JumpSpeed, 10, 20000, 4000.5),
        SUBF(JumpDistLimit, 0, 1000, 10),
        SUBI(frequency, 100, 4000000, 20000),
        SUBI(numPasses, 1, 5000, 1),
        SUBI(LaserOn_TC, -20000, 20000, 100),
        SUBI(LaserOff_TC, 0, 30000, 100),
        SUBI(End_TC, 0, 30000, 100),
        SUBI(Polygon_TC, 0, 30000, 100),
        SUBI(MinJumpDelay, 0, 10000, 10),
        SUBI(MaxJumpDelay, 0, 200000, 85),
        Field{"globalRepeat", 1, 5000, 1, true, [](const CutSetting &s) { return double(s.globalRepeat); }},
        Field{"tabCutPower", 0, 90, 0, false, [](const CutSetting &s) { return double(s.layerTabs.tabCutPower); }},
    };
    return table;
}

const double inf = std::numeric_limits<double>::infinity();
// Not every value is out of range for every field: -10 is the allowed minimum of zPerPass, and 0
// is fine for a power but too low for interval. 1e9 lies above every maximum in the table yet
// still fits an int.
const double hostile[] = {-10.0, 150.0, 0.0, std::nan(""), inf, -inf, 1e9};

// Gives the expected result for a value that was read as a number. For example, maxPower 150 gives
// 100, interval 0 gives 0.001, and speed -10 gives 100, not 0.02.
double held(const Field &f, double v)
{
    // A speed of 0 or below is no speed: read as its default, not as a crawl at the slowest one
    // (a 50 mm square took hours with the beam on).
    if (std::isnan(v) || (QByteArray(f.key) == "speed" && !(v > 0.0)))
        return f.fallback;
    // NaN has to be gone by now: its comparisons are all false, so it would pass through both
    // calls unchanged. Infinities simply land on an end of the range.
    return std::min(std::max(v, f.low), f.high);
}

QByteArray xmlText(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    // Ten digits keep 1e9 as 1000000000; the default of six would write it with an exponent.
    return QByteArray::number(v, 'g', 10);
}

// Places the field directly under CutSetting, so a SubLayer field lands in the first pass.
CutSetting fromXml(const char *key, const QByteArray &value)
{
    const QByteArray xml = "<CutSetting type=\"Cut\"><index Value=\"3\"/><" + QByteArray(key)
                           + " Value=\"" + value + "\"/></CutSetting>";
    QXmlStreamReader r(xml);
    // readXml expects the reader to stand on the CutSetting start element already.
    r.readNextStartElement();
    CutSetting s;
    CutSetting::readXml(r, &s);
    return s;
}

CutSetting fromJson(const char *key, double v)
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("Cut")}, {QStringLiteral("index"), 3},
                  {QLatin1String(key), v}};
    CutSetting s;
    CutSetting::readJson(o, &s);
    return s;
}

TEST(CutSettingRanges, XmlValuesAreHeldToTheEditorRanges)
{
    for (const Field &f : fields()) {
        for (double v : hostile) {
            // A whole-number field does not read "nan" or "inf" at all: it keeps its default.
            const bool readable = !f.whole || std::isfinite(v);
            // "inf" shows the difference: maxPower goes to its maximum of 100, while frequency
            // keeps its default of 20000 and does not go to 4000000.
            const double expected = readable ? held(f, v) : f.fallback;
            const CutSetting s = fromXml(f.key, xmlText(v));
            // The tolerance grows with the value because many fields are floats; 0.02, for one,
            // has no exact float form.
            EXPECT_NEAR(f.get(s), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
                << f.key << " read from " << xmlText(v).constData();
        }
    }
}

TEST(CutSettingRanges, JsonValuesAreHeldToTheEditorRanges)
{
    for (const Field &f : fields()) {
        for (double v : hostile) {
            if (!std::isfinite(v))
                continue; // JSON holds no NaN or infinity
            const CutSetting s = fromJson(f.key, v);
            // No exception for whole-number fields is needed here, since all remaining values are
            // finite.
            const double expected = held(f, v);
            EXPECT_NEAR(f.get(s), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
                << f.key << " read from " << v;
        }
    }
}

TEST(CutSettingRanges, SaneValuesAreKeptExactly)
{
    // Includes values right on a limit, such as minPower 100 and speed 0.02, since both ends
    // belong to the range. The speed is expected as 0.02f because the exact comparison would fail
    // against the double 0.02.
    const struct { const char *key; const char *text; double expected; } rows[] = {
        {"maxPower", "37.5", 37.5}, {"minPower", "100", 100.0}, {"speed", "0.02", 0.02f},
        {"frequency", "30000", 30000}, {"LaserOn_TC", "-150", -150}, {"numPasses", "500", 500},
        {"zPerPass", "-2.5", -2.5}, {"tabCutPower", "45", 45},
    };
    for (const auto &row : rows) {
        const Field *f = nullptr;
        for (const Field &c : fields())
            if (QByteArray(c.key) == row.key)
                f = &c;
        // A key missing from the table leaves f null, so the test must stop before the next line
        // uses it.
        ASSERT_NE(f, nullptr) << row.key;
        EXPECT_DOUBLE_EQ(f->get(fromXml(row.key, row.text)), row.expected) << row.key;
    }
}

TEST(CutSettingRanges, EveryPassIsHeldNotOnlyTheFirst)
{
    // The outer maxPower belongs to the first pass and is in range; the bad values sit in the
    // second pass alone.
    const QByteArray xml = "<CutSetting type=\"Scan\"><index Value=\"2\"/><maxPower Value=\"50\"/>"
                           "<SubLayer type=\"Cut\" index=\"1\"><maxPower Value=\"150\"/>"
                           "<speed Value=\"-10\"/></SubLayer></CutSetting>";
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    CutSetting s;
    CutSetting::readXml(r, &s);
    ASSERT_EQ(s.subLayers.size(), 2);
    EXPECT_FLOAT_EQ(s.subLayers[0].maxPower, 50.0f);
    EXPECT_FLOAT_EQ(s.subLayers[1].maxPower, 100.0f);
    EXPECT_FLOAT_EQ(s.subLayers[1].speed, 100.0f);

    // The same check for JSON, where later passes come from the SubLayers array.
    const QJsonObject o = QJsonDocument::fromJson(
        R"({"type":"Scan","index":2,"SubLayers":[{"type":"Cut","index":1,"minPower":-10}]})").object();
    CutSetting j;
    CutSetting::readJson(o, &j);
    ASSERT_EQ(j.subLayers.size(), 2);
    EXPECT_FLOAT_EQ(j.subLayers[1].minPower, 0.0f);
}

// A material library entry is read by the same reader: a hostile library cannot link a layer to
// powers past 100 %.
TEST(CutSettingRanges, LibraryEntriesAreHeldToo)
{
    CutLibrary lib;
    ASSERT_TRUE(lib.loadData("<?xml version=\"1.0\"?>\n<ZentrelLibrary><Material name=\"Ply\">"
                             "<Entry Thickness=\"3\" Desc=\"Cut\"><CutSetting type=\"Cut\"><index Value=\"0\"/>"
                             "<maxPower Value=\"150\"/><speed Value=\"-10\"/><Polygon_TC Value=\"-100\"/>"
                             "</CutSetting></Entry></Material></ZentrelLibrary>\n",
                             QStringLiteral("/x/Hostile.czt")));
    // Must hold before the lookup below, whose result is used without a null check. The first
    // entry loaded has id 1.
    ASSERT_EQ(lib.entriesById.size(), 1);
    const SubLayer &sub = lib.entryById(1)->setting.subLayers.first();
    EXPECT_FLOAT_EQ(sub.maxPower, 100.0f);
    EXPECT_FLOAT_EQ(sub.speed, 100.0f);
    EXPECT_EQ(sub.Polygon_TC, 0);
}

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList capturedLines;

void captureLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLines << text;
}

} // namespace

// A value moved on reading is named in the debug log, and only while the log is on.
TEST(CutSettingRanges, MovedValuesAreNamedInTheDebugLog)
{
    TestHome::path();
    const bool wasLogging = DebugLogging();
    // The handler applies to the whole process. Only EXPECT checks follow, which do not leave the
    // function, so the restoring lines at the end are reached even when a check fails.
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    for (bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        SetDebugLogging(logging);
        capturedLines.clear();
        fromXml("maxPower", "150");
        // A value in range must add no line, which is why the count below stays at 1 after two
        // reads.
        fromXml("maxPower", "50");
        const QString line = QStringLiteral("cut setting maxPower 150 outside 0..100, read as 100");
        EXPECT_EQ(capturedLines.count(line), logging ? 1 : 0) << capturedLines.join(QLatin1Char('|')).toStdString();
        // Catches any further line about a cut setting, whatever its wording.
        EXPECT_EQ(capturedLines.filter(QStringLiteral("cut setting")).size(), logging ? 1 : 0);
    }
    qInstallMessageHandler(previous);
    SetDebugLogging(wasLogging);
}

// The fields a read held are named once, by layer, for the notice the open road shows; a second
// notice of the same read says nothing.
TEST(CutSettingRanges, HeldFieldsAreNamedOncePerLayer)
{
    const QByteArray xml = "<CutSetting type=\"Cut\"><index Value=\"2\"/><name Value=\"Wood\"/>"
                           "<maxPower Value=\"150\"/><speed Value=\"0\"/>"
                           "<SubLayer type=\"Cut\" index=\"1\"><minPower Value=\"-10\"/></SubLayer></CutSetting>";
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    // This name hides the helper function held() for the rest of the test.
    CutSetting held;
    CutSetting::readXml(r, &held);
    // Entries use the display name of the field, not its key. Those of the first pass have no
    // prefix; later passes are counted from 1, so index 1 becomes "pass 2".
    EXPECT_EQ(held.heldOnRead,
              (QStringList{"Max Power 150 read as 100", "Speed 0 read as 100", "pass 2: Min Power -10 read as 0"}));
    CutSetting sane = fromXml("maxPower", "50");
    EXPECT_TRUE(sane.heldOnRead.isEmpty());
    CutSetting notANumber = fromXml("maxPower", "nan");
    // Set after the read, yet it heads the line in the notice, so the layer name is taken when the
    // notice is built.
    notANumber.name = QStringLiteral("Fill");

    // A setting with nothing held, like sane, adds no line. The text has to be kept from this
    // call, because a second call for the same settings returns an empty string.
    const QString notice = CutSettingRanges::describeHeld({&held, &sane, &notANumber});
    EXPECT_EQ(notice, QStringLiteral("Values outside the range of their fields were held (check these layers):\n"
                                     "Wood: Max Power 150 read as 100; Speed 0 read as 100; "
                                     "pass 2: Min Power -10 read as 0\n"
                                     "Fill: Max Power not a number read as 20"));
    EXPECT_TRUE(CutSettingRanges::describeHeld({&held, &sane, &notANumber}).isEmpty());
}

TEST(CutSettingRanges, HoldAnswersHowManyValuesMoved)
{
    SubLayer sub;
    // The defaults of a pass must all lie inside their ranges, or every fresh pass would count as
    // moved.
    EXPECT_EQ(CutSettingRanges::hold(sub), 0);
    sub.maxPower = 150.0f;
    sub.speed = std::nanf("");
    sub.frequency = -1;
    // Counts fields, one for each of the three set above. NaN falls back to the default speed of
    // 100, while frequency -1 goes to the minimum of 100 and not to its default of 20000.
    EXPECT_EQ(CutSettingRanges::hold(sub), 3);
    EXPECT_FLOAT_EQ(sub.maxPower, 100.0f);
    EXPECT_FLOAT_EQ(sub.speed, 100.0f);
    EXPECT_EQ(sub.frequency, 100);
}

} // namespace
