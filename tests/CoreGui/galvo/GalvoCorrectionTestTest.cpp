// The lens correction test dialog: its tables against hand-worked entries, the logged lengths
// and the self-check.
#include "GalvoCorrectionTest.h"

#include "GalvoDialogRig.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured << text;
}

class CorrectionTestDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        captured.clear();
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(previous); }
    // The number logged after the label, or -1 when the line is missing.
    static double logged(const QString &label)
    {
        for (int i = captured.size() - 1; i >= 0; --i)
            if (captured[i].startsWith(label))
                return captured[i].mid(label.size()).toDouble();
        return -1;
    }
    QtMessageHandler previous = nullptr;
};

void set(GalvoCorrectionTest &d, const char *box, double value)
{
    child<QDoubleSpinBox>(&d, box)->setValue(value);
}

} // namespace

TEST_F(CorrectionTestDialog, NeutralFactorsGiveZeroTablesAndTheScaledSquare)
{
    GalvoCorrectionTest d;
    ASSERT_TRUE(QTest::qWaitFor([] { return captured.contains(QStringLiteral("-------------------------")); }));
    for (int row : {0, 32, 64})
        for (int column : {0, 17, 64}) {
            EXPECT_EQ(d.entryX(row, column), 0);
            EXPECT_EQ(d.entryY(row, column), 0);
        }
    set(d, "sbXScale", 90);
    set(d, "sbYScale", 110);
    // S = 80: rows 80 × 0.9, columns 80 × 1.1, diagonals from the two.
    EXPECT_NEAR(logged("htop="), 72.0, 1e-3);
    EXPECT_NEAR(logged("hmid="), 72.0, 1e-3);
    EXPECT_NEAR(logged("hbot="), 72.0, 1e-3);
    EXPECT_NEAR(logged("vlft="), 88.0, 1e-3);
    EXPECT_NEAR(logged("vrgt="), 88.0, 1e-3);
    EXPECT_NEAR(logged("dia\\="), std::hypot(72.0, 88.0), 1e-3);
    EXPECT_NEAR(logged("dia/="), std::hypot(72.0, 88.0), 1e-3);
    EXPECT_FALSE(child<QLabel>(&d, "lblImage")->pixmap(Qt::ReturnByValue).isNull());
    // The self-check solves the reference set every time.
    EXPECT_TRUE(captured.contains(QStringLiteral("------ Solve ------")));
}

TEST_F(CorrectionTestDialog, FactorTablesHoldTheHandWorkedEntries)
{
    struct Entry
    {
        int row, column;
        quint16 x;
    };
    struct Case
    {
        const char *box;
        double value;
        QVector<Entry> entries;
    };
    const Case cases[] = {
        // (1 − c3)·K·0.08 = 4096·0.08 = 327.68; the bump ends at rows 0 and 64.
        {"sbXBulge", 1.01, {{32, 64, 328}, {32, 0, 0x8148}, {0, 64, 0}, {64, 64, 0}, {32, 32, 0}}},
        // 0.125·8·2047 = 2047 along each row.
        {"sbXSkew", 1.125, {{64, 0, 2047}, {64, 64, 2047}, {0, 17, 0x87FF}, {32, 5, 0}}},
        // −0.125·8·4095 = −4095 at u = v = 1.
        {"sbXTrap", 0.875, {{64, 64, 0x8FFF}, {0, 64, 4095}, {0, 0, 0x8FFF}, {32, 64, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        GalvoCorrectionTest d;
        set(d, c.box, c.value);
        for (const Entry &e : c.entries)
            EXPECT_EQ(d.entryX(e.row, e.column), e.x) << e.row << "," << e.column;
    }
}

TEST_F(CorrectionTestDialog, YTableExchangesTheAxes)
{
    GalvoCorrectionTest d;
    set(d, "sbYSkew", 1.125);
    // The Y correction shears with x: column 64 holds 2047 in every row.
    EXPECT_EQ(d.entryY(0, 64), 2047);
    EXPECT_EQ(d.entryY(64, 0), 0x87FF);
    EXPECT_EQ(d.entryX(0, 64), 0);
}

TEST_F(CorrectionTestDialog, SkewShiftsTheCorrectedRows)
{
    GalvoCorrectionTest d;
    set(d, "sbXSkew", 1.125);
    // Rows at y = ±40 mm of a 110 mm field shift sideways together, so their length stays S.
    EXPECT_NEAR(logged("htop="), 80.0, 1e-2);
    EXPECT_NEAR(logged("hbot="), 80.0, 1e-2);
    EXPECT_GT(std::abs(logged("dia\\=") - logged("dia/=")), 1.0);
}

TEST_F(CorrectionTestDialog, ZeroFieldDrawsAndLogsNothing)
{
    GalvoCorrectionTest d;
    ASSERT_TRUE(QTest::qWaitFor([] { return !captured.isEmpty(); }));
    captured.clear();
    child<QLabel>(&d, "lblImage")->clear();
    set(d, "sbField", 0);
    set(d, "sbXBulge", 1.05);
    EXPECT_TRUE(captured.isEmpty());
    EXPECT_TRUE(child<QLabel>(&d, "lblImage")->pixmap(Qt::ReturnByValue).isNull());
}
