// The Tolvex import on hand-written cfg files.
#include "TolvexConfigImport.h"

#include "GalvoDeviceKeys.h"
#include "GalvoImportSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TolvexImport : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    ImportRun import(const QByteArray &lines, const QByteArray &header = "[default]\n")
    {
        const QString config = dir.filePath(QStringLiteral("config/MvkCAD.cfg"));
        writeFileBytes(config, header + lines);
        TolvexConfigImport importer;
        return runImport(importer, config);
    }
    QTemporaryDir dir;
};

struct Written
{
    const char *key;
    QJsonValue value; // undefined: not written
};

const QJsonValue absent(QJsonValue::Undefined);

} // namespace

TEST_F(TolvexImport, LaserTypeAndFiberSource)
{
    struct Case
    {
        const char *name;
        QByteArray lines;
        QStringList shown;
        QStringList hidden;
        QVector<Written> written;
    };
    const Case cases[] = {
        {"MOPA", "LASERTYPE=3\nFIBERTYPE=0\n",
         {"<li><b>Laser Type</b>: <span style='color:green;'><b>Fiber</b></span> </li>",
          "<li><b>Fiber Source Type</b>: MOPA </li>"},
         {}, {{"Laser_Type", 1}, {"Laser_FiberType", 1}}},
        {"MOPA without a source", "LASERTYPE=3\n", {"<b>Fiber</b>"}, {"MOPA"}, {{"Laser_Type", 1}, {"Laser_FiberType", 1}}},
        {"fiber", "LASERTYPE=2\nFIBERTYPE=3\n", {"<b>Fiber</b>"}, {"MOPA", "Fiber Source"},
         {{"Laser_Type", 1}, {"Laser_FiberType", 0}}},
        {"CO2 keeps its source", "LASERTYPE=0\nFIBERTYPE=5\n", {"<span style='color:green;'><b>CO2</b></span>"},
         {"MOPA"}, {{"Laser_Type", 0}, {"Laser_FiberType", 5}}},
        {"UV", "LASERTYPE=4\n", {"<span style='color:green;'><b>UV</b></span>"}, {"UV/YAG"}, {{"Laser_Type", 2}}},
        {"SPI shown as fiber", "LASERTYPE=5\nFIBERTYPE=2\n", {"<b>Fiber</b>"}, {"MOPA"},
         {{"Laser_Type", 3}, {"Laser_FiberType", 0}}},
        {"anything else is fiber", "LASERTYPE=9\n", {"<b>Fiber</b>"}, {"Invalid"}, {{"Laser_Type", 1}, {"Laser_FiberType", 0}}},
        {"units as the file's", "LEN_SCALEY=98\nOPC_MoDelay=8\nMAXPWMFREQ=60000\n",
         {"<li><b>Galvo 2 Scale</b>: 98 %</li>", "<li><b>Open MO Delay</b>: 8 ms</li>", "<b>Max Freq</b>: 60 kHz"}, {},
         {{"Galvo_2_Scale", double(0.98f)}, {"Laser_OpenMODelay", 8000.0}, {"Laser_MaxFreq", 60.0}}},
        {"ports and pen", "DOORINPORT=5\nDoorInportLowValid=1\nSTARTMARKPORT=2\nOPENDEPLAY_000=120\nADV_JUMPSPEED_000=5000\n",
         {"<b>Door Protect Switch Input</b>: 5 ", "<b>Door Protect High/Low</b>: Low "}, {},
         {{"DoorProtectPortBit", 5.0}, {"DoorProtectBitHigh", false}, {"StartMarkPortBit", 2.0},
          {"Default_LaserOn_TC", 120}, {"Default_JumpSpeed", 5000.0}, {"Default_MinJumpDelay", absent}}},
        // Its correction file is not taken over: no row, no key.
        {"no correction file", "CORFILE=" ZT_GALVO_TEST_DATA "/lens/format2.cor\nENABLECORFILE=1\nLEN_WORKSIZE=150\n",
         {"<b>Field Size</b>: 150 mm"}, {"COR", "format2"}, {{"CorrectionFile", absent}}},
    };
    for (const Case &c : cases) {
        const QStringList before = prefsFolderFiles();
        const ImportRun run = import(c.lines);
        ASSERT_TRUE(run.valid) << c.name;
        ASSERT_TRUE(run.applied) << c.name << ": " << qPrintable(run.error);
        EXPECT_TRUE(run.page.startsWith(QLatin1String("<h4>Tolvex Config Summary:</h4>"))) << c.name;
        for (const QString &s : c.shown)
            EXPECT_TRUE(run.page.contains(s)) << c.name << ": no " << qPrintable(s) << " in " << qPrintable(run.page);
        for (const QString &s : c.hidden)
            EXPECT_FALSE(run.page.contains(s)) << c.name << ": " << qPrintable(s);
        for (const Written &w : c.written)
            EXPECT_EQ(run.device.settings.value(QLatin1String(w.key)), w.value) << c.name << ": " << w.key;
        EXPECT_EQ(prefsFolderFiles(), before) << c.name;
    }
}

// A swapped file's per-axis corrections follow the logical axis to the other galvo; the invert
// flags belong to each galvo's output and stay where they are, or every job would come out
// mirrored against the file's own program.
TEST_F(TolvexImport, SwappedAxesExchangeOnlyWhatTheFileHolds)
{
    const QByteArray galvoKeys = "LEN_XINVERT=1\nLEN_YINVERT=0\nLEN_SCALEX=100\nLEN_SCALEY=98\nLEN_BUCKETX=1.01\n"
                                 "LEN_BUCKETY=0.99\nLEN_PRRLX=1.02\nLEN_PRRLY=0.98\nLEN_TRAPEX=1.002\nLEN_TRAPEY=0.998\n";
    struct Case
    {
        const char *name;
        QByteArray lines;
        QVector<Written> written;
        QStringList shown;
    };
    const Case cases[] = {
        {"swapped", "LEN_XYFLIP=1\n" + galvoKeys,
         {{"Galvo_1_is_X", false}, {"Galvo_1_Sign", -1.0}, {"Galvo_2_Sign", 1.0}, {"Galvo_1_Scale", double(0.98f)},
          {"Galvo_2_Scale", 1.0}, {"Galvo_1_Bulge", double(0.99f)}, {"Galvo_2_Bulge", double(1.01f)},
          {"Galvo_1_Skew", double(0.98f)}, {"Galvo_2_Skew", double(1.02f)}, {"Galvo_1_Trapezoid", double(0.998f)},
          {"Galvo_2_Trapezoid", double(1.002f)}},
         // The summary names the galvo each value ends on.
         {"<li><b>Galvo 2 Scale</b>: 100 %</li>", "<li><b>Galvo 1 Scale</b>: 98 %</li>",
          "<li><b>Galvo 2 Bulge</b>: 1.01 </li>", "<li><b>Galvo 1 Bulge</b>: 0.99 </li>",
          "<li><b>Galvo 2 Skew</b>: 1.02 </li>", "<li><b>Galvo 1 Trapezoid</b>: 0.998 </li>",
          "<li><b>Galvo 1 Negate</b>: Yes </li>", "<li><b>Galvo 2 Negate</b>: No </li>"}},
        {"not swapped", "LEN_XYFLIP=0\n" + galvoKeys,
         {{"Galvo_1_is_X", true}, {"Galvo_1_Sign", -1.0}, {"Galvo_2_Sign", 1.0}, {"Galvo_1_Scale", 1.0},
          {"Galvo_2_Scale", double(0.98f)}},
         {"<li><b>Galvo 1 Scale</b>: 100 %</li>", "<li><b>Galvo 2 Scale</b>: 98 %</li>",
          "<li><b>Galvo 1 Bulge</b>: 1.01 </li>", "<li><b>Galvo 1 Negate</b>: Yes </li>"}},
        // Without the flip key nothing is exchanged.
        {"no flip key", galvoKeys,
         {{"Galvo_1_is_X", absent}, {"Galvo_1_Sign", -1.0}, {"Galvo_2_Sign", 1.0}, {"Galvo_2_Scale", double(0.98f)}}},
        // A member the file lacks neither becomes 0 nor takes the other's place.
        {"only one scale", "LEN_XYFLIP=1\nLEN_SCALEX=100\n",
         {{"Galvo_1_Scale", absent}, {"Galvo_2_Scale", 1.0}, {"Galvo_1_Sign", absent}, {"Galvo_2_Sign", absent}},
         {"<li><b>Galvo 2 Scale</b>: 100 %</li>"}},
    };
    for (const Case &c : cases) {
        const ImportRun run = import(c.lines);
        ASSERT_TRUE(run.applied) << c.name;
        for (const Written &w : c.written)
            EXPECT_EQ(run.device.settings.value(QLatin1String(w.key)), w.value) << c.name << ": " << w.key;
        for (const QString &line : c.shown)
            EXPECT_TRUE(run.page.contains(line)) << c.name << ": no " << qPrintable(line) << " in " << qPrintable(run.page);
    }
}

TEST_F(TolvexImport, OnlyItsOwnHeaderCounts)
{
    EXPECT_FALSE(import("LASERTYPE=3\n", "[Default]\n").valid);
    EXPECT_FALSE(import("LASERTYPE=3\n", "[LMC_CFG]\n").valid);
    EXPECT_TRUE(import("LASERTYPE=3\n", "[default]\n").valid);
    // No pen library is read: a MarkParam.lib two folders up changes nothing.
    writeFileBytes(dir.filePath(QStringLiteral("MarkParam.lib")), "[Default]\nJUMPSPEED=3000\n");
    EXPECT_FALSE(import("LASERTYPE=3\n").device.settings.contains(QStringLiteral("Default_JumpSpeed")));
}

TEST(TolvexImportTables, RowsTakeTheirKindsFromTheEzCadRows)
{
    TolvexConfigImport tolvex;
    EXPECT_EQ(tolvex.keyTable.size(), 57);
    const ConfigKey door = tolvex.keyTable.value(QStringLiteral("DOORINPORT"));
    EXPECT_EQ(door.kind, ConfigKeyKind::Float);
    EXPECT_EQ(door.label, QStringLiteral("Door Protect Switch Input"));
    EXPECT_EQ(tolvex.keyTable.value(QStringLiteral("m_nLaserReadyOutport")).kind, ConfigKeyKind::Int);
    EXPECT_EQ(tolvex.keyTable.value(QStringLiteral("OPC_MoDelay")).unit, QStringLiteral("ms"));
    for (auto it = tolvex.keyTable.cbegin(); it != tolvex.keyTable.cend(); ++it) {
        EXPECT_FALSE(it->label.isEmpty()) << qPrintable(it.key());
        if (it->deviceKey != QLatin1String("UserDeviceDef.Size") && it->deviceKey != QLatin1String("EnableCorFile"))
            EXPECT_NE(findGalvoDeviceKey(it->deviceKey), nullptr) << qPrintable(it->deviceKey);
    }
}
