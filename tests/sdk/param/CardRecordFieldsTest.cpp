// Every field of the galvo card's records reaches its own member and comes back under its own key.
// A save-load-save round trip compares saved text with saved text: a key read into the wrong
// member (fsrY loaded as fsrX) gives the same text twice and passes. Here every key of a record
// carries a value of its own, each member is checked after the load, and the save must give the
// input back.
#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "card/FlyParam.h"
#include "card/GalvoBox.h"
#include "card/GalvoEquiScale.h"
#include "card/GalvoParam.h"
#include "card/GpiPar.h"
#include "card/GpoPar.h"
#include "card/IOParam.h"
#include "card/MarkParam.h"
#include "card/RedlightParam.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct FieldsRow
{
    const char *record;
    std::string json;
    // Loads the record from json, checks every member, and checks that its save gives json.
    std::function<void(const std::string &json)> run;
};

template <typename Record>
FieldsRow fieldsRow(const char *name, std::string json, std::function<void(const Record &)> check)
{
    auto run = [check](const std::string &text) {
        Record record;
        SeriObjectPeer obj(text);
        ASSERT_EQ(record.load(obj), SdkError_Ok);
        check(record);
        EXPECT_TRUE(jsonSame(savedText(record), text));
    };
    return {name, std::move(json), run};
}

template <typename Point>
void expectPoint(const Point &p, double x, double y, const char *what)
{
    EXPECT_EQ(p.x, x) << what;
    EXPECT_EQ(p.y, y) << what;
}

// A port record whose fields say which port they came from: index n, times 100 n + 1 ...
std::string gpoText(int n, bool enable, bool level)
{
    return "{\"bEnable\": " + std::string(enable ? "true" : "false") + ", \"index\": " + std::to_string(n) +
           ", \"bLevel\": " + (level ? "true" : "false") + ", \"outTime\": " + std::to_string(100 * n + 1) +
           ", \"delayMode\": " + std::to_string(10 + n) + ", \"delayValue\": " + std::to_string(100 * n + 2) + "}";
}

void expectGpo(const GpoPar &g, int n, bool enable, bool level, const char *what)
{
    EXPECT_EQ(g.bEnable, enable) << what;
    EXPECT_EQ(g.index, n) << what;
    EXPECT_EQ(g.bLevel, level) << what;
    EXPECT_EQ(g.outTime, std::uint32_t(100 * n + 1)) << what;
    EXPECT_EQ(g.delayMode, 10 + n) << what;
    EXPECT_EQ(g.delayValue, std::uint32_t(100 * n + 2)) << what;
}

const char kBoxText[] = R"({"bucketX": 1.5, "bucketY": 2.5, "prrlX": 3.5, "prrlY": 4.5, "trapeX": 5.5,
                            "trapeY": 6.5, "scaleX": 7.5, "scaleY": 8.5})";

void expectBox(const GalvoBox &b)
{
    EXPECT_EQ(b.bucketX, 1.5);
    EXPECT_EQ(b.bucketY, 2.5);
    EXPECT_EQ(b.prrlX, 3.5);
    EXPECT_EQ(b.prrlY, 4.5);
    EXPECT_EQ(b.trapeX, 5.5);
    EXPECT_EQ(b.trapeY, 6.5);
    EXPECT_EQ(b.scaleX, 7.5);
    EXPECT_EQ(b.scaleY, 8.5);
}

const char kEquiText[] = R"({"bEquiScaleCor": true, "equiCorNum": 7, "setValX": [-1.5, 1.5],
                             "actualValX": [-2.5, 2.5, 2.75], "setValY": [-3.5], "actualValY": [-4.5, 4.5],
                             "fsrX": [5.5, 5.25], "fsrY": [6.5, 6.25, 6.125]})";

void expectEqui(const GalvoEquiScale &e)
{
    EXPECT_TRUE(e.bEquiScaleCor);
    EXPECT_EQ(e.equiCorNum, 7);
    EXPECT_EQ(e.setValX, (std::vector<double>{-1.5, 1.5}));
    EXPECT_EQ(e.actualValX, (std::vector<double>{-2.5, 2.5, 2.75}));
    EXPECT_EQ(e.setValY, (std::vector<double>{-3.5}));
    EXPECT_EQ(e.actualValY, (std::vector<double>{-4.5, 4.5}));
    EXPECT_EQ(e.fsrX, (std::vector<double>{5.5, 5.25}));
    EXPECT_EQ(e.fsrY, (std::vector<double>{6.5, 6.25, 6.125}));
}

std::vector<FieldsRow> cardRecords()
{
    std::vector<FieldsRow> rows;
    rows.push_back(fieldsRow<GalvoEquiScale>("GalvoEquiScale", kEquiText, expectEqui));
    rows.push_back(fieldsRow<GalvoBox>("GalvoBox", kBoxText, expectBox));
    rows.push_back(fieldsRow<GalvoParam>(
            "GalvoParam",
            std::string(R"({"galvoSize": 160.5, "workSize": {"x": 150.25, "y": 140.5}, "nResolution": 1048575,
                           "offset": {"x": -1.5, "y": 2.75}, "rotateAngle": 12.5, "rotateCenter": {"x": 3.5, "y": -4.5},
                           "bXYFlip": true, "bXInvert": false, "bYInvert": true, "boxCorPar": )")
                    + kBoxText + R"(, "equiCorPar": )" + kEquiText
                    + R"(, "bUseCorFile": true, "szCorFile": "/tmp/field.cor"})",
            [](const GalvoParam &g) {
                EXPECT_EQ(g.galvoSize, 160.5);
                expectPoint(g.workSize, 150.25, 140.5, "workSize");
                EXPECT_EQ(g.nResolution, 1048575);
                expectPoint(g.offset, -1.5, 2.75, "offset");
                EXPECT_EQ(g.rotateAngle, 12.5f);
                expectPoint(g.rotateCenter, 3.5, -4.5, "rotateCenter");
                EXPECT_TRUE(g.bXYFlip);
                EXPECT_FALSE(g.bXInvert);
                EXPECT_TRUE(g.bYInvert);
                expectBox(g.boxCorPar);
                expectEqui(g.equiCorPar);
                EXPECT_TRUE(g.bUseCorFile);
                EXPECT_EQ(g.szCorFile, "/tmp/field.cor");
            }));
    rows.push_back(fieldsRow<FlyParam>(
            "FlyParam",
            R"({"bufferCount": 3, "sortMode": 4, "startPosMode": 5, "startMarkPoint": {"x": 6.5, "y": 7.5},
                "triggerType": 8, "continuousSignal": true, "continuousDelayDistance": 9.5, "triggerDelayMode": 10,
                "triggerDelayDistance": 11.5, "triggerDelayTime": 12.5, "triggerIntervalMode": 13,
                "triggerIntervalDistance": 14.5, "triggerIntervalTime": 15.5, "flyRtoL": false, "flowLineType": 16,
                "encodeRevert": [1, 0], "encodeNoDirection": [0, 1], "encodePusleLen": [17.5, 18.5],
                "flyEncoderID": 19, "flowFixSpeed": 20.5, "pipeMode": 21, "pipeDistance": 22.5, "pipeTime": 23,
                "pipeMarkCount": 24, "pipeMaxDistance": 25.5})",
            [](const FlyParam &f) {
                EXPECT_EQ(f.bufferCount, 3);
                EXPECT_EQ(f.sortMode, 4);
                EXPECT_EQ(f.startPosMode, 5);
                expectPoint(f.startMarkPoint, 6.5, 7.5, "startMarkPoint");
                EXPECT_EQ(f.triggerType, 8);
                EXPECT_TRUE(f.continuousSignal);
                EXPECT_EQ(f.continuousDelayDistance, 9.5f);
                EXPECT_EQ(f.triggerDelayMode, 10);
                EXPECT_EQ(f.triggerDelayDistance, 11.5f);
                EXPECT_EQ(f.triggerDelayTime, 12.5f);
                EXPECT_EQ(f.triggerIntervalMode, 13);
                EXPECT_EQ(f.triggerIntervalDistance, 14.5f);
                EXPECT_EQ(f.triggerIntervalTime, 15.5f);
                EXPECT_FALSE(f.flyRtoL);
                EXPECT_EQ(f.flowLineType, 16);
                EXPECT_TRUE(f.encodeRevert[0]);
                EXPECT_FALSE(f.encodeRevert[1]);
                EXPECT_FALSE(f.encodeNoDirection[0]);
                EXPECT_TRUE(f.encodeNoDirection[1]);
                EXPECT_EQ(f.encodePusleLen[0], 17.5f);
                EXPECT_EQ(f.encodePusleLen[1], 18.5f);
                EXPECT_EQ(f.flyEncoderID, 19);
                EXPECT_EQ(f.flowFixSpeed, 20.5f);
                EXPECT_EQ(f.pipeMode, 21);
                EXPECT_EQ(f.pipeDistance, 22.5f);
                EXPECT_EQ(f.pipeTime, 23u);
                EXPECT_EQ(f.pipeMarkCount, 24u);
                EXPECT_EQ(f.pipeMaxDistance, 25.5f);
            }));
    rows.push_back(fieldsRow<MarkParam>(
            "MarkParam",
            R"({"markLineMaxLen": 1.5, "afterMarkPosMode": 2, "afterMarkPos": {"x": 3.5, "y": 4.5},
                "jumpNoCloseLaserDist": 5.5, "heartTime": 6, "watchDogEnable": true, "watchDogTimes": 7})",
            [](const MarkParam &m) {
                EXPECT_EQ(m.markLineMaxLen, 1.5f);
                EXPECT_EQ(m.afterMarkPosMode, 2);
                expectPoint(m.afterMarkPos, 3.5, 4.5, "afterMarkPos");
                EXPECT_EQ(m.jumpNoCloseLaserDist, 5.5f);
                EXPECT_EQ(m.heartTime, 6);
                EXPECT_TRUE(m.watchDogEnable);
                EXPECT_EQ(m.watchDogTimes, 7u);
            }));
    rows.push_back(fieldsRow<RedlightParam>(
            "RedlightParam",
            R"({"outlineType": 2, "focusOffset": {"x": 3.5, "y": 4.5}, "offset": {"x": 5.5, "y": 6.5},
                "scale": {"x": 7.5, "y": 8.5}, "speed": 9.5, "bInnerSrc": true})",
            [](const RedlightParam &r) {
                EXPECT_EQ(r.outlineType, 2);
                expectPoint(r.focusOffset, 3.5, 4.5, "focusOffset");
                expectPoint(r.offset, 5.5, 6.5, "offset");
                expectPoint(r.scale, 7.5, 8.5, "scale");
                EXPECT_EQ(r.speed, 9.5f);
                EXPECT_TRUE(r.bInnerSrc);
            }));
    rows.push_back(fieldsRow<GpoPar>("GpoPar", gpoText(3, true, false),
                                     [](const GpoPar &g) { expectGpo(g, 3, true, false, "GpoPar"); }));
    rows.push_back(fieldsRow<GpiPar>(
            "GpiPar", R"({"bEnable": true, "index": 4, "bLevel": false, "fliterTime": 5})", [](const GpiPar &g) {
                EXPECT_TRUE(g.bEnable);
                EXPECT_EQ(g.index, 4);
                EXPECT_FALSE(g.bLevel);
                EXPECT_EQ(g.fliterTime, 5u);
            }));
    rows.push_back(fieldsRow<IOParam>(
            "IOParam",
            "{\"markEndGpo\": " + gpoText(1, true, false) + ", \"markingGpo\": " + gpoText(2, false, true)
                    + ", \"markLightGpo\": " + gpoText(3, true, true) + ", \"redLightGpo\": " + gpoText(4, false, false)
                    + ", \"redFocusGpo\": " + gpoText(5, true, false)
                    + R"(, "triggerMarkGpi": {"bEnable": true, "index": 6, "bLevel": true, "fliterTime": 7}})",
            [](const IOParam &io) {
                expectGpo(io.markEndGpo, 1, true, false, "markEndGpo");
                expectGpo(io.markingGpo, 2, false, true, "markingGpo");
                expectGpo(io.markLightGpo, 3, true, true, "markLightGpo");
                expectGpo(io.redLightGpo, 4, false, false, "redLightGpo");
                expectGpo(io.redFocusGpo, 5, true, false, "redFocusGpo");
                EXPECT_TRUE(io.triggerMarkGpi.bEnable);
                EXPECT_EQ(io.triggerMarkGpi.index, 6);
                EXPECT_TRUE(io.triggerMarkGpi.bLevel);
                EXPECT_EQ(io.triggerMarkGpi.fliterTime, 7u);
            }));
    return rows;
}

class CardRecordFields : public CapturedLogTest
{
};

TEST_F(CardRecordFields, EveryKeyLoadsIntoItsOwnMemberAndSavesBackUnderItsOwnKey)
{
    for (const FieldsRow &row : cardRecords()) {
        SCOPED_TRACE(row.record);
        row.run(row.json);
    }
}

} // namespace
