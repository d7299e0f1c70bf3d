#include "JsonSame.h"
#include "ParamTestSupport.h"
#include "RecordText.h"
#include "SeriObjectPeer.h"

#include "card/GalvoParam.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <utility>

namespace {

// The thirteen keys in the order they are loaded and saved, with their defaults.
const KeyJson kGalvoKeys[] = {
    {"galvoSize", "120"},
    {"workSize", R"({"x": 110, "y": 110})"},
    {"nResolution", "65535"},
    {"offset", R"({"x": 0, "y": 0})"},
    {"rotateAngle", "0"},
    {"rotateCenter", R"({"x": 0, "y": 0})"},
    {"bXYFlip", "false"},
    {"bXInvert", "false"},
    {"bYInvert", "false"},
    {"boxCorPar", R"({"bucketX": 1, "bucketY": 1, "prrlX": 1, "prrlY": 1, "trapeX": 1, "trapeY": 1,
                      "scaleX": 100, "scaleY": 100})"},
    {"equiCorPar", R"({"bEquiScaleCor": false, "equiCorNum": 9, "setValX": [], "actualValX": [], "setValY": [],
                       "actualValY": [], "fsrX": [], "fsrY": []})"},
    {"bUseCorFile", "false"},
    {"szCorFile", R"("")"},
};

class GalvoParamJson : public CapturedLogTest
{
};

TEST_F(GalvoParamJson, DefaultRecordSavesTheThirteenKeysWithTheirDefaults)
{
    const GalvoParam p;
    EXPECT_EQ(p.centre, 32768);
    EXPECT_EQ(p.centreSquared, 1073741824.0);
    EXPECT_EQ(p.bitsPerMm, 546.125);
    EXPECT_TRUE(jsonSame(savedText(p), objectText(kGalvoKeys)));
}

TEST_F(GalvoParamJson, SaveLoadSaveGivesTheSameText)
{
    GalvoParam p;
    p.galvoSize = 160.5;
    p.workSize = {150.25, 140.0};
    p.setResolution(1048575);
    p.offset = {-1.5, 2.75};
    p.rotateAngle = 12.5f;
    p.rotateCenter = {3.0, -4.0};
    p.bXYFlip = true;
    p.bYInvert = true;
    p.boxCorPar.bucketX = 0.995;
    p.boxCorPar.scaleY = 99.5;
    p.equiCorPar.bEquiScaleCor = true;
    p.equiCorPar.equiCorNum = 3;
    p.equiCorPar.setValX = {-50, 0, 50};
    p.equiCorPar.actualValX = {-50.1, 0, 50.2};
    p.equiCorPar.fsrY = {1.01};
    p.bUseCorFile = true;
    p.szCorFile = "/tmp/field.cor";
    const std::string first = savedText(p);

    SeriObjectPeer obj(first);
    GalvoParam back;
    ASSERT_EQ(back.load(obj), SdkError_Ok);
    EXPECT_EQ(savedText(back), first);
    EXPECT_EQ(back.centre, 524288);
    EXPECT_DOUBLE_EQ(back.bitsPerMm, 1048575 / 160.5);
    EXPECT_EQ(back.equiCorPar.actualValX, p.equiCorPar.actualValX);
}

TEST_F(GalvoParamJson, LoadStopsAtTheFirstFailingKeyWithTheDefaultHandler)
{
    struct StopCase
    {
        const char *name;
        const char *json;
        SdkError code;
        double galvoSize;
    };
    const StopCase cases[] = {
        {"empty object", "{}", SdkError_NotFound, 120.0},
        {"text where the point belongs", R"({"galvoSize": 90, "workSize": "wide"})", SdkError_WrongType, 90.0},
    };
    for (const StopCase &c : cases) {
        GalvoParam p;
        SeriObjectPeer obj(c.json);
        EXPECT_EQ(p.load(obj), c.code) << c.name;
        EXPECT_EQ(p.galvoSize, c.galvoSize) << c.name;
        EXPECT_EQ(p.workSize.x, 110.0) << c.name;
        EXPECT_EQ(p.nResolution, 65535) << c.name;
    }
}

TEST_F(GalvoParamJson, FailedMembersKeepTheirValuesWhenTheHandlerGoesOn)
{
    HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
    GalvoParam p;
    p.equiCorPar.actualValX = {7.0, 8.0};
    SeriObjectPeer obj(R"({"galvoSize": 200, "workSize": {"x": 90}, "rotateAngle": 5,
        "equiCorPar": {"bEquiScaleCor": true, "equiCorNum": 4, "actualValX": [1, "x", 3], "fsrX": [1.5]},
        "szCorFile": "a.cor"})");
    EXPECT_EQ(p.load(obj), SdkError_Ok);
    EXPECT_EQ(p.galvoSize, 200.0);
    // No "nResolution": the derived members stay those of 120 mm and 65535.
    EXPECT_EQ(p.centre, 32768);
    EXPECT_EQ(p.centreSquared, 1073741824.0);
    EXPECT_EQ(p.bitsPerMm, 546.125);
    // "x" without "y" changes neither value.
    EXPECT_EQ(p.workSize.x, 110.0);
    EXPECT_EQ(p.workSize.y, 110.0);
    EXPECT_EQ(p.rotateAngle, 5.0f);
    EXPECT_TRUE(p.equiCorPar.bEquiScaleCor);
    EXPECT_EQ(p.equiCorPar.equiCorNum, 4);
    EXPECT_EQ(p.equiCorPar.actualValX, (std::vector<double>{7.0, 8.0}));
    EXPECT_EQ(p.equiCorPar.fsrX, std::vector<double>{1.5});
    EXPECT_EQ(p.szCorFile, "a.cor");
    EXPECT_FALSE(goOn.codes.empty());
    for (int allowed : goOn.allowed)
        EXPECT_EQ(allowed, 3);
}

TEST_F(GalvoParamJson, LoadingTheResolutionDerivesFromTheSizeReadBeforeIt)
{
    GalvoParam p;
    HandlerLog goOn;
        answerEveryError(utils::ErrorResponseType_Skip, goOn);
    SeriObjectPeer changed(R"({"galvoSize": 100, "nResolution": 4095})");
    EXPECT_EQ(p.load(changed), SdkError_Ok);
    EXPECT_EQ(p.nResolution, 4095);
    EXPECT_EQ(p.centre, 2048);
    EXPECT_EQ(p.centreSquared, 4194304.0);
    EXPECT_DOUBLE_EQ(p.bitsPerMm, 40.95);
}

TEST_F(GalvoParamJson, ARefusedValueStopsTheSaveOrIsLeftOut)
{
    GalvoParam p;
    p.boxCorPar.trapeX = std::numeric_limits<double>::infinity();
    {
        SeriObject obj(utils::JsonSave::instance);
        EXPECT_EQ(p.save(obj), SdkError_InvalidArgument);
        EXPECT_FALSE(obj.exist("boxCorPar"));
        EXPECT_FALSE(obj.exist("equiCorPar"));
        EXPECT_TRUE(obj.exist("rotateCenter"));
    }
    HandlerLog goOn;
    answerEveryError(utils::ErrorResponseType_Skip, goOn);
    // Going on, the box is stored without the refused factor.
    SeriObject obj(utils::JsonSave::instance);
    EXPECT_EQ(p.save(obj), SdkError_Ok);
    SeriObject box(utils::JsonLoad::instance);
    ASSERT_EQ(obj.getSeriObject("boxCorPar", box), SdkError_Ok);
    EXPECT_FALSE(box.exist("trapeX"));
    EXPECT_TRUE(box.exist("trapeY"));
    EXPECT_TRUE(obj.exist("szCorFile"));
    EXPECT_EQ(goOn.codes, std::vector<SdkError>{SdkError_InvalidArgument});
}

TEST(GalvoParamResolution, DerivesCentreAndUnitsPerMillimetre)
{
    struct ResolutionCase
    {
        const char *name;
        double galvoSize;
        int resolution;
        int centre;
        double centreSquared;
        double bitsPerMm;
    };
    const ResolutionCase cases[] = {
        {"65535 over 100 mm", 100.0, 65535, 32768, 1073741824.0, 655.35},
        {"even resolution truncates", 120.0, 4096, 2048, 4194304.0, 4096 / 120.0},
        {"zero", 120.0, 0, 0, 0.0, 0.0},
        // A zero field keeps the old units per mm.
        {"zero field size", 0.0, 4096, 2048, 4194304.0, 546.125},
        {"negative field size", -10.0, 1023, 512, 262144.0, 546.125},
        // (resolution + 1) / 2 in 32 bits overflows here; a text calibration file may carry it.
        {"largest resolution", 100.0, INT_MAX, 1073741824, 1152921504606846976.0, INT_MAX / 100.0},
        {"negative resolution", 100.0, -3, -1, 1.0, -0.03},
    };
    for (const ResolutionCase &c : cases) {
        GalvoParam p;
        p.galvoSize = c.galvoSize;
        p.setResolution(c.resolution);
        EXPECT_EQ(p.nResolution, c.resolution) << c.name;
        EXPECT_EQ(p.centre, c.centre) << c.name;
        EXPECT_EQ(p.centreSquared, c.centreSquared) << c.name;
        EXPECT_DOUBLE_EQ(p.bitsPerMm, c.bitsPerMm) << c.name;
    }
}

TEST(GalvoParamValue, CopiesAreDeepAndMovesEmptyTheSource)
{
    GalvoParam p;
    p.szCorFile = "grid.cor";
    p.equiCorPar.setValY = {1, 2, 3};
    StackData grid;
    grid.gridSize = 2;
    grid.points.resize(4);
    grid.points[3].actualX = 4.5f;
    p.calPar.grids = {grid, grid};

    GalvoParam copy(p);
    copy.calPar.grids[0].points[3].actualX = -1.0f;
    copy.calPar.grids[1].points.clear();
    copy.equiCorPar.setValY.push_back(4);
    EXPECT_EQ(p.calPar.grids[0].points[3].actualX, 4.5f);
    EXPECT_EQ(p.calPar.grids[1].points.size(), 4u);
    EXPECT_EQ(p.equiCorPar.setValY.size(), 3u);

    GalvoParam assigned;
    assigned = p;
    EXPECT_EQ(assigned.calPar.grids.size(), 2u);
    EXPECT_EQ(assigned.szCorFile, "grid.cor");

    GalvoParam moved(std::move(p));
    EXPECT_EQ(moved.calPar.grids.size(), 2u);
    EXPECT_EQ(moved.calPar.grids[0].points[3].actualX, 4.5f);
    EXPECT_TRUE(p.calPar.grids.empty());
    EXPECT_TRUE(p.equiCorPar.setValY.empty());

    GalvoParam target;
    target = std::move(moved);
    EXPECT_EQ(target.calPar.grids.size(), 2u);
    EXPECT_TRUE(moved.calPar.grids.empty());
}

TEST(GalvoParamValue, CalibrationDataCopiesEveryTableEntryWhateverTheLineCount)
{
    GalvoCalPar source;
    source.lineCount = 3;
    double *tables[] = {source.lineXT, source.lineYT, source.lineXA, source.lineYA, source.lineXR, source.lineYR};
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < GalvoCalPar::kLineTableSize; ++i)
            tables[t][i] = t * 1000 + i + 0.5;
    }
    GalvoCalPar copy;
    copy = source;
    const double *copied[] = {copy.lineXT, copy.lineYT, copy.lineXA, copy.lineYA, copy.lineXR, copy.lineYR};
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < GalvoCalPar::kLineTableSize; ++i)
            ASSERT_EQ(copied[t][i], t * 1000 + i + 0.5) << "table " << t << " entry " << i;
    }
}

TEST(GalvoParamValue, CalibrationDefaults)
{
    const GalvoCalPar cal;
    EXPECT_EQ(cal.lineCount, 21);
    EXPECT_EQ(cal.grid, 0);
    EXPECT_TRUE(cal.grids.empty());
    const CalDataPt9 &pt9 = cal.pt9;
    const double coef[5] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pt9.coefX[i], coef[i]);
        EXPECT_EQ(pt9.coefY[i], coef[i]);
    }
    for (double axis : {pt9.axisXL, pt9.axisXR, pt9.axisYT, pt9.axisYB})
        EXPECT_EQ(axis, 50.0);
    for (double unit : {pt9.scaleXL, pt9.scaleXR, pt9.gainX, pt9.scaleYT, pt9.scaleYB, pt9.gainY})
        EXPECT_EQ(unit, 1.0);
    EXPECT_EQ(pt9.y2xAngle, 1.5707963267948966);
    EXPECT_EQ(pt9.points[8].actualY, 0.0f);
    const StackData grid;
    EXPECT_EQ(grid.gridSize, 5);
    EXPECT_EQ(grid.flag, 1);
}

} // namespace
