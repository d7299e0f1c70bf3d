/*
 * Checks the generated galvo form by itself, without the editor class: setupUi() fills a plain
 * QDialog, and the tests read ranges, start values, pages and checked states from it. What they
 * see is therefore the form's own state, not something the editor's constructor added. Controls
 * are found by object name through w(). The tests also check where this form departs from the
 * line-laser one: wider ranges, additional pages and modes, and controls that are absent.
 */
#include "ui_CutSettingEditGalvo.h"

#include "NamedChild.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

// The galvo form on a plain dialog, looked up by object name.
class GalvoFormTest : public testing::Test
{
protected:
    void SetUp() override { form.setupUi(&dialog); }
    template <typename T>
    T *w(const char *name)
    {
        return namedChild<T>(&dialog, name);
    }

    // Owns the widgets, since setupUi() makes them its children; the form only holds plain
    // pointers to them.
    QDialog dialog;
    Ui_CutSettingEditGalvo form;
};

} // namespace

TEST_F(GalvoFormTest, BoxesHaveTheirRangesDecimalsAndSteps)
{
    // Several limits are much wider than on the line-laser form: sbNumPasses_Scan goes to 5000
    // instead of 50, and sbImgDPI to 254000 instead of 2540.
    const struct { const char *name; int minimum, maximum, step, value; } ints[] = {
        {"sbNumPasses", 1, 5000, 1, 1},          {"sbNumPasses_Scan", 1, 5000, 1, 1},
        {"sbNumPasses_Image", 1, 5000, 1, 1},    {"sbNumPasses_global", 1, 5000, 1, 1},
        {"sbImgDPI", 1, 254000, 25, 254},        {"sbTabCount", 1, 50000, 1, 1},
        {"sbTabCountMax", 1, 50000, 1, 1},       {"sbTabCutPower", 0, 90, 1, 0},
        {"sbAngle", -180, 180, 5, 0},            {"sbImgAngle", -180, 180, 5, 0},
        {"sbJumpSpeed", 10, 20000, 100, 10},     {"sbMinJumpDelay", 0, 10000, 10, 0},
        {"sbMaxJumpDelay", 0, 200000, 10, 0},    {"sbStartDelay", 0, 20000, 10, 0},
        {"sbEndDelay", 0, 20000, 10, 0},         {"sbLaserOnTC", -20000, 20000, 1, 0},
        {"sbLaserOffTC", 0, 30000, 1, 0},        {"sbEndTC", 0, 30000, 1, 0},
        {"sbPolyTC", 0, 30000, 1, 0},
    };
    for (const auto &r : ints) {
        SCOPED_TRACE(r.name);
        QSpinBox *box = w<QSpinBox>(r.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), r.minimum);
        EXPECT_EQ(box->maximum(), r.maximum);
        EXPECT_EQ(box->singleStep(), r.step);
        EXPECT_EQ(box->value(), r.value);
    }
    // Boxes with the same name can differ between the two forms: sbFrequency ends at 60 with two
    // decimals here, at 100 with three there. The two wobble sizes differ as well, as only the
    // scan one may be 0.
    const struct { const char *name; double minimum, maximum; int decimals; double step, value; const char *suffix; }
        doubles[] = {
            {"sbMaxPower", 0, 100, 2, 2.5, 0, ""},           {"sbMinPower", 0, 100, 2, 2.5, 0, ""},
            {"sbFrequency", 0.1, 60, 2, 1, 20, ""},          {"sbQPulseWidth", 1, 100000, 1, 1, 200, ""},
            {"sbWobbleStep", 0.002, 10, 4, 0.001, 0.05, ""}, {"sbWobbleSize", 0.01, 10, 4, 0.01, 0.1, ""},
            {"sbWobbleStep_Scan", 0.002, 10, 4, 0.001, 0.05, ""},
            {"sbWobbleSize_Scan", 0, 100, 4, 0.01, 0.1, ""},
            {"sbAnglePerPass", -180, 180, 1, 5, 0, ""},      {"sbDotWidth_Scan", 0, 1, 3, 0.0015, 0.05, ""},
            {"sbDotWidth_Image", 0, 1, 3, 0.005, 0.05, ""},  {"sbHalftoneCells", 10, 500, 1, 5, 50, ""},
            {"sbHalftoneAngle", -90, 90, 1, 5, 0, ""},       {"sbMinDotDelay", 0, 200, 1, 0.5, 0, "ms"},
            {"sbMaxDotDelay", 0, 200, 1, 0.5, 0, "ms"},      {"sbJumpDistLimit", 0, 1000, 2, 5, 200, ""},
        };
    for (const auto &r : doubles) {
        SCOPED_TRACE(r.name);
        QDoubleSpinBox *box = w<QDoubleSpinBox>(r.name);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->minimum(), r.minimum);
        EXPECT_DOUBLE_EQ(box->maximum(), r.maximum);
        EXPECT_EQ(box->decimals(), r.decimals);
        EXPECT_DOUBLE_EQ(box->singleStep(), r.step);
        EXPECT_DOUBLE_EQ(box->value(), r.value);
        EXPECT_EQ(box->suffix(), QLatin1String(r.suffix));
    }
    QSpinBox *off = w<QSpinBox>("sbLaserOffTC");
    // setValue() clamps to the minimum, so -5 reads back as 0. The laser-on box differs: its range
    // starts at -20000, so a negative time is allowed there.
    off->setValue(-5);
    EXPECT_EQ(off->value(), 0) << "a negative laser-off time is refused";
    EXPECT_EQ(w<QLineEdit>("txtSubLayerName")->maxLength(), 16);
}

TEST_F(GalvoFormTest, PagesItemsAndStatesAtConstruction)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CutSettingEditGalvo"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cut Settings Editor"));
    auto *pane = w<QStackedWidget>("swTypePane");
    // Asserted, because widget(i) returns null for a missing page and the loop below would
    // dereference it.
    ASSERT_EQ(pane->count(), 4);
    // The start page is the image page here, while the line-laser form starts on index 1.
    EXPECT_EQ(pane->currentIndex(), 2);
    const char *pages[] = {"pgCutSettings", "pgScanSettings", "pgScanImg", "pgTiming"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pane->widget(i)->objectName(), QLatin1String(pages[i]));
    auto *halftoneOrDot = w<QStackedWidget>("swHalftoneOrDot");
    EXPECT_EQ(halftoneOrDot->currentWidget()->objectName(), QStringLiteral("pg1Halftone"));
    auto *modes = w<QComboBox>("cbImgMode");
    // Two more than the line-laser form has. They sit at the end, as 10 and 11.
    ASSERT_EQ(modes->count(), 12);
    EXPECT_EQ(modes->itemText(10), QStringLiteral("3D Sliced"));
    EXPECT_EQ(modes->itemText(11), QStringLiteral("Dot Mode"));
    EXPECT_EQ(modes->currentIndex(), 0);
    EXPECT_EQ(w<QPushButton>("pbEditTiming")->text(), QStringLiteral("Show Timings"));
    EXPECT_EQ(w<QLabel>("lblFrequency")->text(), QStringLiteral("Frequency"));
    EXPECT_EQ(w<QLabel>("lblSpeed_Unit")->text(), QStringLiteral("mm/s"));

    for (const char *name : {"cbOutput", "cbSubOutput", "rbTabUseCount", "cbBiDirectional", "rbMergeAll",
                             "cbImgBiDir", "rbMergeAll_Image"})
        EXPECT_TRUE(w<QAbstractButton>(name)->isChecked()) << name;
    // These options start off, so a form without a loaded layer shows no wobble, clean-up pass or
    // timing override as chosen.
    for (const char *name : {"cbUseLaser2", "cbWobble", "cbWobble_Scan", "cbAutoRotate", "cbEnableCleanUpPass",
                             "cbOverrideTiming"})
        EXPECT_FALSE(w<QAbstractButton>(name)->isChecked()) << name;
    EXPECT_FALSE(w<QGroupBox>("grp_Tabs")->isChecked());
    // The line-laser form's controls that a galvo has no use for are not there.
    for (const char *name : {"rbLaser1", "cbAirAssist", "sbZOffset", "sbStartPause", "cbDotMode", "twLine",
                             "groupBox_2", "cbLeadIn", "sbUOffset"})
        EXPECT_EQ(dialog.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // The two choices about tabs need separate groups: picking automatic tabs must not clear the
    // choice between count and spacing.
    EXPECT_EQ(w<QRadioButton>("rbTabsAuto")->group(), w<QRadioButton>("rbTabsManual")->group());
    EXPECT_EQ(w<QRadioButton>("rbTabUseSpacing")->group(), w<QRadioButton>("rbTabUseCount")->group());
    EXPECT_NE(w<QRadioButton>("rbTabsAuto")->group(), w<QRadioButton>("rbTabUseCount")->group());
}
