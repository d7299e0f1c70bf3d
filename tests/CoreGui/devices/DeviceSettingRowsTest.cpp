// The device settings dialog's table of profile settings: every row a kind offers survives a
// change, OK and a new dialog with its value in the shown units, and the rows a kind does not
// store leave the profile without their keys.
#include "DeviceSettingRow.h"
#include "DeviceSettingsDialog.h"

#include "DeviceSettingsTestSupport.h"
#include "DisplayUnits.h"
#include "DspDescriptors.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Everything a G-code or a DSP device can be asked, but the answers that take a row away
// (pausing natively, checking bounds itself).
const QStringList Shared = {"SupportsZ", "SupportsNegativeZ", "SupportsUAxis", "SupportsContinuousFrame",
                            "UsesDTR", "SupportsG0Overscan", "SupportsClustering", "SupportsSkipWhite",
                            "CanFire", "SupportsMarlinToolIndex", "HasFileStorage", "HasZFocusOffset",
                            "SupportsFrameBoundsCheck", "SupportsJobStartDelay", "SupportsJobEndDelay",
                            "SupportsNetworkTimeout"};

const QStringList Common = {"ZFocusOffset", "TabPulseWidth", "EnableZ", "RelativeZOnly", "NegativeZ", "OptimizeZ",
                            "EnableU", "ContinuousFrame", "overwriteFileByDefault", "EnableDTR", "UseG0ForOverscan",
                            "ForceSValueOutput", "GCodeClustering", "FastPausing", "EnableBoundsCheck",
                            "SkipWhiteFlag", "SkipWhiteSpeed", "LaserFire_Enable", "LaserFrame_Enable",
                            "LaserFire_Power", "MarlinToolIndex", "AutoIncrementFilename", "DisableStart",
                            "Checklist"};

struct Kind
{
    const char *type;
    bool gcode;
    int connection;
    int lasers;
    QStringList keys; // every profile key the form then reads and writes, besides Common
};
// GRBL over TCP offers the network port; the Ruida has two lasers.
const Kind Kinds[] = {
    {"GRBL", true, 3, 1, {"EnableGrblJCommand", "NegativeWorkspace", "SwapXYOutput", "NetworkPort"}},
    {"Ruida", false, 2, 2,
     {"YstromVorta", "JobStartDelay", "JobEndDelay", "Laser2Enabled", "Laser2OffsetEnabled", "Laser2OffsetX",
      "Laser2OffsetY", "FrameBoundsCheck", "NetworkTimeout"}},
};

// Millimetres (mm/s) per shown unit, by hand: display units 0 are mm and mm/s, 3 are inches and
// inches per minute. The focus offset is a distance and the white-skip speed a speed; every other
// number (pulse width, offsets, delays, power, counts) is stored as shown.
bool isDistance(const QString &key)
{
    return key == QLatin1String("ZFocusOffset");
}

double storedPerShown(const QString &key, int displayUnits)
{
    if (displayUnits == 0)
        return 1.0;
    if (isDistance(key))
        return 25.4;
    if (key == QLatin1String("SkipWhiteSpeed"))
        return 25.4 / 60.0;
    return 1.0;
}

std::unique_ptr<FakeProtocol> protocolOf(const Kind &k)
{
    QStringList answers = Shared;
    if (k.gcode)
        answers << QStringLiteral("IsGCodeBased") << QStringLiteral("IsGrbl") << QStringLiteral("SupportsGrblJog");
    return std::make_unique<FakeProtocol>(QLatin1String(k.type), answers, k.lasers);
}

// A value the box can show other than the one it shows.
double otherValue(const QDoubleSpinBox *box)
{
    const double step = std::pow(10.0, -box->decimals());
    const double lo = box->minimum(), hi = box->maximum();
    double v = lo + std::round((hi - lo) * 0.37 / step) * step;
    if (std::abs(v - box->value()) < step / 2)
        v += step;
    return v;
}

class SettingRows : public testing::Test
{
protected:
    static void SetUpTestSuite() { dspDeviceTypeCount(); }
    void TearDown() override { SetDisplayUnits(0); }
};

} // namespace

TEST_F(SettingRows, EveryOfferedRowComesBackAsSetInEachUnit)
{
    for (int units : {0, 3}) {
        for (const Kind &k : Kinds) {
            SCOPED_TRACE(std::string(k.type) + " units " + std::to_string(units));
            SetDisplayUnits(units);
            DeviceProfile p;
            p.Name = QLatin1String(k.type);
            p.connectionKind = k.connection;
            p.Width = 600;
            p.Height = 400;
            auto protocol = protocolOf(k);
            auto d = openDeviceSettings(p, *protocol);

            // What each offered row was set to, as its control shows it.
            QMap<QString, double> shown;
            int checked = 0;
            for (const DeviceSettingRow &row : d->settingRows()) {
                if (!row.applies || !row.offered || !row.stored)
                    continue;
                const QString key = QLatin1String(row.key);
                if (auto *box = qobject_cast<QCheckBox *>(row.control)) {
                    box->setChecked(!box->isChecked());
                    shown[key] = box->isChecked() ? 1 : 0;
                } else if (auto *spin = qobject_cast<QSpinBox *>(row.control)) {
                    spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
                    shown[key] = spin->value();
                } else if (auto *number = qobject_cast<QDoubleSpinBox *>(row.control)) {
                    number->setValue(otherValue(number));
                    shown[key] = number->value();
                } else {
                    ADD_FAILURE() << "a row with neither a check box nor a spin box: " << row.key;
                }
                ++checked;
            }
            QStringList keys = Common + k.keys;
            keys.sort();
            EXPECT_EQ(shown.keys(), keys);
            EXPECT_EQ(checked, keys.size());
            d->accept();

            for (const DeviceSettingRow &row : d->settingRows()) {
                const QString key = QLatin1String(row.key);
                if (!shown.contains(key))
                    continue;
                SCOPED_TRACE(row.key);
                ASSERT_TRUE(p.HasSetting(row.key));
                if (qobject_cast<QCheckBox *>(row.control)) {
                    bool b = false;
                    p.GetBool(row.key, b);
                    EXPECT_EQ(b, shown[key] != 0);
                } else if (qobject_cast<QSpinBox *>(row.control)) {
                    int i = 0;
                    p.GetInt(row.key, i);
                    EXPECT_EQ(i, int(shown[key]));
                } else {
                    float f = 0;
                    p.GetFloat(row.key, f);
                    const double expected = shown[key] * storedPerShown(key, units);
                    EXPECT_NEAR(f, expected, 1e-4 * std::max(1.0, std::abs(expected)));
                }
            }

            // A new dialog on the profile shows each value again, in the same units.
            auto again = openDeviceSettings(p, *protocol);
            for (const DeviceSettingRow &row : again->settingRows()) {
                const QString key = QLatin1String(row.key);
                if (!shown.contains(key))
                    continue;
                SCOPED_TRACE(row.key);
                if (auto *box = qobject_cast<QCheckBox *>(row.control)) {
                    // The device type may fix Z on; the GRBL and the Ruida leave it free.
                    EXPECT_EQ(box->isChecked(), shown[key] != 0);
                } else if (auto *spin = qobject_cast<QSpinBox *>(row.control)) {
                    EXPECT_EQ(spin->value(), int(shown[key]));
                } else if (auto *number = qobject_cast<QDoubleSpinBox *>(row.control)) {
                    EXPECT_NEAR(number->value(), shown[key], 0.5 * std::pow(10.0, -number->decimals()));
                    if (isDistance(key))
                        EXPECT_EQ(number->suffix(), DistanceUnitLabel);
                }
            }
        }
    }
}

// The store conditions, by hand: a serial GRBL writes none of the DSP rows, the network port or
// the rows of answers it lacks; a Ruida none of the G-code rows.
TEST_F(SettingRows, RowsAKindDoesNotStoreLeaveTheirKeysOut)
{
    const QStringList grbl = {"IsGCodeBased", "IsGrbl", "SupportsGrblJog", "SupportsZ", "SupportsClustering",
                              "SupportsSkipWhite", "PausesNatively", "CanFire"};
    const QStringList ruida = {"SupportsZ", "ChecksBoundsItself", "SupportsJobStartDelay", "SupportsNetworkTimeout",
                               "HasFileStorage"};
    struct Case
    {
        const char *type;
        QStringList answers;
        int connection;
        int lasers;
        QStringList written;
        QStringList absent;
    } cases[] = {
        {"GRBL", grbl, 0, 1,
         {"TabPulseWidth", "EnableZ", "NegativeZ", "EnableGrblJCommand", "NegativeWorkspace", "SwapXYOutput",
          "GCodeClustering", "SkipWhiteFlag", "SkipWhiteSpeed", "EnableBoundsCheck", "LaserFire_Power"},
         {"ZFocusOffset", "EnableDTR", "NetworkPort", "JobStartDelay", "JobEndDelay", "Laser2Enabled",
          "Laser2OffsetX", "FrameBoundsCheck", "NetworkTimeout", "UseG0ForOverscan", "FastPausing",
          "MarlinToolIndex", "AutoIncrementFilename", "DisableStart"}},
        {"Ruida", ruida, 2, 1,
         {"YstromVorta", "JobStartDelay", "NetworkTimeout", "FastPausing", "AutoIncrementFilename", "DisableStart"},
         {"NegativeWorkspace", "SwapXYOutput", "NetworkPort", "EnableGrblJCommand", "JobEndDelay", "Laser2Enabled",
          "Laser2OffsetEnabled", "Laser2OffsetY", "EnableBoundsCheck", "GCodeClustering", "SkipWhiteFlag",
          "SkipWhiteSpeed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        DeviceProfile p;
        p.Name = QLatin1String(c.type);
        p.connectionKind = c.connection;
        FakeProtocol protocol(QLatin1String(c.type), c.answers, c.lasers);
        auto d = openDeviceSettings(p, protocol);
        d->accept();
        for (const QString &key : c.written)
            EXPECT_TRUE(p.HasSetting(key.toLatin1().constData())) << key.toStdString();
        for (const QString &key : c.absent)
            EXPECT_FALSE(p.HasSetting(key.toLatin1().constData())) << key.toStdString();
    }
}

// Where a kind does not offer a row, its control and the labels beside it are hidden; an
// unchecked-when-hidden box is cleared even when the profile says yes.
TEST_F(SettingRows, RowsNotOfferedHideWithTheirLabels)
{
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.SetBool("FastPausing", true);
    p.SetBool("GCodeClustering", true);
    p.SetInt("MarlinToolIndex", 3);
    FakeProtocol protocol(QStringLiteral("GRBL"), {"IsGCodeBased", "PausesNatively"});
    auto d = openDeviceSettings(p, protocol);
    int hidden = 0;
    for (const DeviceSettingRow &row : d->settingRows()) {
        if (!row.applies || row.offered || row.absent == DeviceSettingRow::Untouched)
            continue;
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(row.control->isHidden());
        for (QWidget *w : row.also)
            EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
        if (row.absent == DeviceSettingRow::HiddenUnchecked)
            EXPECT_FALSE(qobject_cast<QCheckBox *>(row.control)->isChecked());
        if (row.absent == DeviceSettingRow::HiddenDisabled)
            EXPECT_FALSE(row.control->isEnabled());
        ++hidden;
    }
    EXPECT_GT(hidden, 10);
    // The tool index is neither shown nor read.
    d->accept();
    int index = 0;
    p.GetInt("MarlinToolIndex", index);
    EXPECT_EQ(index, 3);
}
