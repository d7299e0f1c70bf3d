#include "InputStageDetector.h"
#include "JczCorrectionTables.h"
#include "JczFirmwareImage.h"
#include "JczRig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// ---- input stage detector, on a clock the test moves ----

struct Sample
{
    qint64 atMs;
    bool level;
    bool triggerAfter; // what takeTrigger answers after this sample
};

struct DetectorCase
{
    const char *name;
    bool pulseMode;
    bool consume;
    QVector<Sample> samples;
};

TEST(JczInputDetector, LevelAndPulseModes)
{
    const QVector<DetectorCase> cases = {
        {"level: on 30 ms is no trigger", false, true, {{0, true, false}, {30, true, false}, {31, false, false}}},
        {"level: on 50 ms triggers while on, once",
         false,
         true,
         {{0, true, false}, {50, true, true}, {60, true, false}, {61, false, false}, {70, true, false},
          {200, true, false}}},
        {"level: a second trigger needs more than 40 ms off",
         false,
         true,
         {{0, true, false}, {50, true, true}, {60, false, false}, {101, false, false}, {110, true, false},
          {160, true, true}}},
        {"pulse: on 100 ms triggers on the second off sample",
         true,
         true,
         {{0, true, false}, {100, true, false}, {101, false, false}, {102, false, true}}},
        {"pulse: on 20 ms never triggers", true, true, {{0, true, false}, {20, false, false}, {21, false, false}}},
        {"pulse: off for one sample then on again is no trigger",
         true,
         true,
         {{0, true, false}, {100, false, false}, {101, true, false}, {102, false, false}, {103, false, false}}},
        {"stop: reports on every read until off for more than 40 ms",
         false,
         false,
         {{0, true, false}, {50, true, true}, {51, true, true}, {60, false, true}, {100, false, true},
          {101, false, false}}},
    };
    for (const DetectorCase &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 now = 0;
        InputStageDetector d(QStringLiteral("Test"), c.pulseMode, c.consume, 40, [&now] { return now; });
        for (const Sample &s : c.samples) {
            now = s.atMs;
            d.update(s.level);
            EXPECT_EQ(d.takeTrigger(), s.triggerAfter) << "at " << s.atMs << " ms";
        }
    }
}

// ---- correction tables ----

int entry(const QVector<uint16_t> &t, int row, int column)
{
    return t[row * 65 + column];
}

TEST(JczCorrectionTables, ComputedFromTheFactors)
{
    QVector<uint16_t> t1, t2;
    JczDistortion skew;
    skew.skew1 = 1.01;
    JczCorrectionTables::compute(skew, t1, t2);
    for (int column = 0; column < 65; ++column) {
        EXPECT_EQ(entry(t1, 0, column), 0x80A4) << column; // round(-163.8)
        EXPECT_EQ(entry(t1, 64, column), 0x00A4) << column;
    }
    EXPECT_EQ(entry(t1, 32, 32), 0);
    EXPECT_EQ(t2, QVector<uint16_t>(4225, 0));

    JczDistortion bulge;
    bulge.bulge1 = 1.125;
    JczCorrectionTables::compute(bulge, t1, t2);
    EXPECT_EQ(entry(t1, 32, 64), 4095) << "4096 is held at 4095";
    EXPECT_EQ(entry(t1, 32, 0), 0x8000 | 4095);
    EXPECT_EQ(entry(t1, 32, 32), 0);

    JczDistortion trapezoid2;
    trapezoid2.trapezoid2 = 1.01; // 4 x 8191 x 0.01 x u x w, transposed into table 2
    JczCorrectionTables::compute(trapezoid2, t1, t2);
    EXPECT_EQ(entry(t2, 64, 64), 328); // u = w = 1: round(327.64)
    EXPECT_EQ(entry(t2, 64, 0), 0x8000 | 328);
}

TEST(JczCorrectionTables, ProtocolTakesFactorsOrNone)
{
    JczRig rig;
    rig.protocol->LoadDeviceSettings();
    EXPECT_TRUE(rig.protocol->table1.isEmpty()) << "all factors 1: no tables";
    rig.profile.SetFloat("Galvo_1_Skew", 1.01f);
    rig.protocol->LoadDeviceSettings();
    ASSERT_EQ(rig.protocol->table1.size(), 4225);
    EXPECT_EQ(rig.protocol->table1[0], 0x80A4);
    // A correction file that does not exist counts as none: the factors decide.
    rig.profile.SetString("CorrectionFile", QStringLiteral("/nonexistent/lens.cor"));
    rig.protocol->LoadDeviceSettings();
    EXPECT_FALSE(rig.protocol->correctionFileInUse);
    EXPECT_EQ(rig.protocol->table1.size(), 4225);
    rig.protocol->ResetGalvoCorrection();
    EXPECT_TRUE(rig.protocol->table1.isEmpty());
    EXPECT_TRUE(rig.protocol->correctionFile.isEmpty());
}

// ---- field transform ----

struct TransformCase
{
    const char *name;
    bool galvo1IsX;
    float sign1, sign2, angle, offsetX, offsetY;
    Point2 mm;
    QPointF board;
};

TEST(JczTransform, MillimetresToBoardUnits)
{
    // 100 mm field: 655.35 units per mm.
    const QVector<TransformCase> cases = {
        {"plain", true, 1, 1, 0, 0, 0, {10, 5}, {6553.5, 3276.75}},
        {"galvo 1 not X, signs 1 and -1", false, 1, -1, 0, 0, 0, {10, 0}, {0, -6553.5}},
        {"offsets are not signed", true, -1, 1, 0, 2, 0, {0, 0}, {1310.7, 0}},
        {"a quarter turn", true, 1, 1, 90, 0, 0, {10, 0}, {0, -6553.5}},
    };
    for (const TransformCase &c : cases) {
        SCOPED_TRACE(c.name);
        JczRig rig;
        rig.profile.SetBool("Galvo_1_is_X", c.galvo1IsX);
        rig.profile.SetFloat("Galvo_1_Sign", c.sign1);
        rig.profile.SetFloat("Galvo_2_Sign", c.sign2);
        rig.profile.SetFloat("FieldAngle", c.angle);
        rig.profile.SetFloat("FieldOffsetX", c.offsetX);
        rig.profile.SetFloat("FieldOffsetY", c.offsetY);
        rig.protocol->LoadDeviceSettings();
        const QPointF got = rig.protocol->toBoard(c.mm);
        EXPECT_NEAR(got.x(), c.board.x(), 0.01);
        EXPECT_NEAR(got.y(), c.board.y(), 0.01);
    }
}

TEST(JczSettings, FiberForcesPwmAndTheSpeedFactorKeepsTheKeyScale)
{
    JczRig rig;
    rig.profile.SetBool("Laser_PWMEnabled", false);
    rig.profile.SetFloat("Galvo_1_Scale", 2.0f);
    rig.profile.Width = 200.0f;
    Protocol_JCZFiber_Thread &t = rig.idleThread();
    EXPECT_TRUE(rig.protocol->pwmEnabled);
    EXPECT_TRUE(t.cfg.pwmEnabled);
    // 65535 / 200 x 1.278 x 2 / 1000
    EXPECT_NEAR(t.cfg.speedFactor(), 0.8375373, 1e-6);
    EXPECT_EQ(rig.protocol->fieldSize, 200.0f);
}

// ---- job time ----

TEST(JczJobTime, CompletionText)
{
    EXPECT_EQ(Protocol_JCZFiber_Thread::jobCompletedText(3725), QStringLiteral("Job completed in 1:02:05"));
    EXPECT_EQ(Protocol_JCZFiber_Thread::jobCompletedText(65), QStringLiteral("Job completed in 1:05"));
    EXPECT_EQ(Protocol_JCZFiber_Thread::jobCompletedText(3), QStringLiteral("Job completed in 0:03"));
    EXPECT_EQ(Protocol_JCZFiber_Thread::jobCompletedText(0), QStringLiteral("Job completed in 0:00"));
}

// ---- firmware file ----

struct HexCase
{
    const char *name;
    QByteArray text;
    bool ok;
};

TEST(JczFirmwareImage, IntelHexRecords)
{
    const QVector<HexCase> cases = {
        {"two data records", ":0300000002000AF1\n:02000300AABB96\n:00000001FF\n", true},
        {"bad checksum", ":0300000002000AF2\n:00000001FF\n", false},
        {"no end record", ":0300000002000AF1\n", false},
        {"beyond program memory", ":01400000AA15\n:00000001FF\n", false},
        {"a record ending past 0x3FFF", ":023FFF00AABB5B\n:00000001FF\n", false},
        {"extended address record", ":020000040001F9\n:00000001FF\n", false},
        {"not hex", ":03ZZ000002000AF1\n:00000001FF\n", false},
        {"length disagrees", ":0400000002000AF1\n:00000001FF\n", false},
        {"data after the end", ":00000001FF\n:0300000002000AF1\n", false},
        {"only an end record", ":00000001FF\n", false},
    };
    for (const HexCase &c : cases) {
        SCOPED_TRACE(c.name);
        JczFirmwareImage image;
        EXPECT_EQ(image.parse(c.text), c.ok) << image.error.toStdString();
        if (!c.ok)
            EXPECT_TRUE(image.records.isEmpty());
    }
    JczFirmwareImage image;
    ASSERT_TRUE(image.parse(":0300000002000AF1\r\n:02000300AABB96\r\n:00000001FF\r\n"));
    ASSERT_EQ(image.records.size(), 2);
    EXPECT_EQ(image.records[0].address, 0x0000);
    EXPECT_EQ(image.records[0].data.toHex(), QByteArray("02000a"));
    EXPECT_EQ(image.records[1].address, 0x0003);
    EXPECT_EQ(image.records[1].data.toHex(), QByteArray("aabb"));
}

TEST(JczFirmwareImage, FileLimits)
{
    QTemporaryDir dir;
    JczFirmwareImage image;
    EXPECT_FALSE(image.load(dir.filePath(QStringLiteral("jcz_usb_firmware.hex"))));
    QFile big(dir.filePath(QStringLiteral("big.hex")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(64 * 1024 + 1, '\n'));
    big.close();
    EXPECT_FALSE(image.load(big.fileName()));
    EXPECT_EQ(image.error, QStringLiteral("too large"));
}

} // namespace

namespace {

// ---- tables from a correction file ----

TEST(JczCorrectionFile, TablesComeFromAValidFileAndItsScaleRule)
{
    JczRig rig;
    rig.profile.SetString("CorrectionFile", QStringLiteral(ZT_GALVO_TEST_DATA "/lens/format1.cor"));
    rig.profile.SetFloat("Galvo_1_Skew", 1.01f); // the file wins over the factors
    rig.profile.SetFloat("Galvo_1_Scale", 2.0f);
    Protocol_JCZFiber_Thread &t = rig.idleThread();
    ASSERT_TRUE(rig.protocol->correctionFileInUse);
    EXPECT_TRUE(rig.protocol->correctionTablePresent);
    ASSERT_EQ(rig.protocol->table1.size(), 4225);
    EXPECT_EQ(rig.protocol->table1[0], 0x8156); // the fixture's first point, -342
    EXPECT_EQ(t.cfg.table1, rig.protocol->table1);
    // A file in use without the override: the transform takes scale 1, the speed factor the key's 2.
    EXPECT_NEAR(rig.protocol->toBoard(Point2(10, 0)).x(), 6553.5, 0.01);
    EXPECT_NEAR(t.cfg.speedFactor(), 2 * 0.8375373, 1e-6);
    rig.profile.SetBool("CorScaleOverride", true);
    rig.protocol->LoadDeviceSettings();
    EXPECT_NEAR(rig.protocol->toBoard(Point2(10, 0)).x(), 13107.0, 0.01);
}

} // namespace
