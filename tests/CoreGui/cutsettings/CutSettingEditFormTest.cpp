/*
 * Pins down what the line-laser form looks like before a layer is loaded: ranges, start values,
 * texts, pages, checked states and radio groups. Most tests build CutSettingEdit directly instead
 * of calling open(), since setLayers() would load a layer into the controls. One test applies the
 * generated form to a plain dialog, and the last one sends a show event to check the width cap.
 * Expected values sit in tables, and each control is found by object name, so renaming a control
 * breaks the lookup here.
 */
#include "CutSettingEditFixture.h"

#include "ui_CutSettingEdit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

namespace {

using FormTest = CutSettingEditTest;

// One expected whole-number box; the fields are filled by position, so their order has to match
// the table rows.
struct IntRow
{
    const char *name;
    int minimum, maximum, step, value;
};

// As IntRow, with the decimals and suffix as well. Decimals matter because the box rounds its
// values to them: the step of 0.025 in sbKerf needs its three.
struct DoubleRow
{
    const char *name;
    double minimum, maximum;
    int decimals;
    double step, value;
    const char *suffix;
};

} // namespace

// The limits the boxes enforce themselves, before any layer is loaded.
TEST_F(FormTest, BoxesHaveTheirRangesDecimalsAndSteps)
{
    dialog = std::make_unique<CutSettingEdit>(&prefs);
    const IntRow ints[] = {
        {"sbNumPasses", 1, 500, 1, 1},       {"sbNumPasses_Scan", 1, 50, 1, 1}, {"sbNumPasses_Image", 1, 50, 1, 1},
        {"sbTabCount", 1, 50000, 1, 1},      {"sbTabCountMax", 1, 50000, 1, 1}, {"sbTabCutPower", 0, 90, 1, 0},
        {"sbImgDPI", 1, 2540, 25, 254},      {"sbAngle", -180, 180, 5, 0},      {"sbImgAngle", -180, 180, 5, 0},
        {"sbPPI", 0, 50000, 10, 200},        {"sbPPI_Scan", 0, 50000, 10, 200},
    };
    for (const IntRow &r : ints) {
        SCOPED_TRACE(r.name);
        QSpinBox *box = ibox(r.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), r.minimum);
        EXPECT_EQ(box->maximum(), r.maximum);
        EXPECT_EQ(box->singleStep(), r.step);
        EXPECT_EQ(box->value(), r.value);
    }
    const DoubleRow doubles[] = {
        {"sbMaxPower", 0, 100, 2, 2.5, 0, ""},         {"sbMinPower_L2", 0, 100, 2, 2.5, 0, ""},
        {"sbDCCValue", 0, 100, 0, 5, 0, "%"},          {"sbDotSize_Img", 0, 0.2, 3, 0.01, 0, ""},
        {"sbPulseFrequency", 0.1, 4000, 2, 1, 20, ""}, {"sbQPulseWidth", 1, 10000, 1, 1, 200, ""},
        {"sbAirAssistPower", 0, 100, 1, 1, 100, ""},   {"sbKerf", -5, 5, 3, 0.025, 0, ""},
        {"sbStartPause", 0, 10000, 2, 50, 0, ""},      {"sbEndPause", 0, 10000, 2, 50, 0, ""},
        {"sbThroughPower", 0, 100, 2, 2.5, 0, ""},     {"sbOvercut", 0, 50, 2, 0.5, 0, ""},
        {"sbFrequency", 0.1, 100, 3, 1, 20, ""},       {"sbFrequency_Img", 0.1, 100, 3, 1, 20, ""},
        {"sbLeadAngle", -90, 90, 2, 5, 30, ""},        {"sbDotTime", 1, 5000, 1, 1, 1, ""},
        {"sbOverscan", 0, 50, 1, 0.5, 2.5, "%"},       {"sbOverscan_Image", 0, 50, 1, 0.5, 2.5, "%"},
        {"sbInterval", 0.01, 100, 3, 0.01, 0.1, ""},   {"sbLinesPerInch", 1, 2540, 2, 1, 1, ""},
        {"sbImgInterval", 0.01, 10, 3, 0.025, 0.1, ""}, {"sbHalftoneCells", 10, 200, 1, 5, 50, ""},
        {"sbHalftoneAngle", -90, 90, 1, 5, 0, ""},
    };
    // Decimals are checked along with the limits since QDoubleSpinBox rounds minimum, maximum and
    // value to them.
    for (const DoubleRow &r : doubles) {
        SCOPED_TRACE(r.name);
        QDoubleSpinBox *box = dbox(r.name);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->minimum(), r.minimum);
        EXPECT_DOUBLE_EQ(box->maximum(), r.maximum);
        EXPECT_EQ(box->decimals(), r.decimals);
        EXPECT_DOUBLE_EQ(box->singleStep(), r.step);
        EXPECT_DOUBLE_EQ(box->value(), r.value);
        EXPECT_EQ(box->suffix(), QLatin1String(r.suffix));
    }
    EXPECT_EQ(w<QLineEdit>("txtSubLayerName")->maxLength(), 16);

    // A value outside a box's range is brought to the nearest bound.
    for (const IntRow &r : ints) {
        QSpinBox *box = ibox(r.name);
        // One past each end is enough to show the clamping: sbImgDPI set to 2541 reads 2540, and
        // set to 0 reads 1.
        box->setValue(r.maximum + 1);
        EXPECT_EQ(box->value(), r.maximum) << r.name;
        box->setValue(r.minimum - 1);
        EXPECT_EQ(box->value(), r.minimum) << r.name;
    }
    QLineEdit *name = w<QLineEdit>("txtSubLayerName");
    // The text has 22 characters, and a line edit cuts text set from code to its maximum length
    // too, which leaves the first 16.
    name->setText(QStringLiteral("a name of twenty chars"));
    EXPECT_EQ(name->text().size(), 16);
}

TEST_F(FormTest, PagesTextsAndStatesAtConstruction)
{
    dialog = std::make_unique<CutSettingEdit>(&prefs);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("CutSettingEdit"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cut Settings Editor"));
    auto *pane = w<QStackedWidget>("swTypePane");
    // Page order is part of what is tested, because the stack is switched by index: 0 cut, 1 scan,
    // 2 image.
    EXPECT_EQ(pane->currentIndex(), 1);
    EXPECT_EQ(pane->widget(0)->objectName(), QStringLiteral("pgCutSettings"));
    EXPECT_EQ(pane->widget(1)->objectName(), QStringLiteral("pgScanSettings"));
    EXPECT_EQ(pane->widget(2)->objectName(), QStringLiteral("pgScanImg"));
    auto *power = w<QStackedWidget>("swPowerMode");
    EXPECT_EQ(power->currentWidget()->objectName(), QStringLiteral("page"));
    for (const char *name : {"twLine", "twFill"}) {
        auto *tw = w<QTabWidget>(name);
        ASSERT_EQ(tw->count(), 2) << name;
        EXPECT_EQ(tw->tabText(0), QStringLiteral("Common"));
        EXPECT_EQ(tw->tabText(1), QStringLiteral("Advanced"));
        EXPECT_EQ(tw->currentIndex(), 0);
    }
    auto *modes = w<QComboBox>("cbImgMode");
    const QStringList modeNames{"Threshold", "Ordered", "Atkinson", "Dither",   "Stucki",
                                "Jarvis",    "Newsprint", "Halftone", "Sketch", "Grayscale"};
    // The count is asserted first, so the loop cannot read past the expected names. The position
    // of a name is its mode number: Threshold is 0 and Grayscale 9, the same numbers
    // confirmImageDpi is tested with.
    ASSERT_EQ(modes->count(), modeNames.size());
    for (int i = 0; i < modes->count(); ++i)
        EXPECT_EQ(modes->itemText(i), modeNames[i]);
    EXPECT_EQ(w<QComboBox>("cbCutMode")->count(), 0);

    // Looked up as QAbstractButton, the common base of check boxes and radio buttons, so one loop
    // covers both.
    for (const char *name : {"cbOutput", "cbSubOutput", "rbLaser1", "cbDefaultSpeed", "cbAirAssist", "cbDefaultPower",
                             "cbDefaultPower_L2", "rbTabUseCount", "cbBiDirectional", "rbMergeAll", "cbImgBiDir",
                             "rbMergeAll_Image"})
        EXPECT_TRUE(w<QAbstractButton>(name)->isChecked()) << name;
    EXPECT_FALSE(w<QAbstractButton>("rbLaser2")->isChecked());
    // A checkable group box disables its contents while unchecked, so the tab controls start out
    // disabled.
    EXPECT_FALSE(w<QGroupBox>("grp_Tabs")->isChecked());
    EXPECT_TRUE(w<QGroupBox>("grp_Tabs")->isCheckable());
    for (const char *name : {"sbOverscan", "sbOverscan_Image", "sbDotSize_Img"})
        EXPECT_FALSE(w<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(w<QLabel>("lblSpeed")->text(), QStringLiteral("Speed (mm/sec)"));
    EXPECT_EQ(w<QLabel>("label_startPause")->text(), QStringLiteral("Start pause time (ms)"));
    EXPECT_EQ(w<QCheckBox>("cbDotMode")->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w<QToolButton>("btnAddSubLayer")->toolTip(), QStringLiteral("Add new sub-layer"));

    // Each pair of radio buttons is exclusive only within its own group.
    const struct { const char *a, *b; } pairs[] = {
        {"rbTabUseCount", "rbTabUseSpacing"}, {"rbTabsManual", "rbTabsAuto"}, {"rbLeadLine", "rbLeadArc"}};
    for (const auto &p : pairs) {
        QRadioButton *a = w<QRadioButton>(p.a);
        QRadioButton *b = w<QRadioButton>(p.b);
        // Without a button group, radio buttons under the same parent widget exclude one another,
        // so choosing a lead shape could clear a tab choice placed beside it.
        ASSERT_NE(a->group(), nullptr) << p.a;
        EXPECT_EQ(a->group(), b->group()) << p.a;
        // A QButtonGroup is no widget and sits in no layout; having the dialog as parent is what
        // deletes it with the dialog.
        EXPECT_EQ(a->group()->parent(), dialog.get());
    }
    EXPECT_NE(w<QRadioButton>("rbTabsAuto")->group(), w<QRadioButton>("rbLeadArc")->group());
}

TEST_F(FormTest, AFormOnADialogWithANameKeepsIt)
{
    QDialog other;
    other.setObjectName(QStringLiteral("Mine"));
    Ui_CutSettingEdit form;
    // setupUi names the dialog only when it has no name yet, so a name given beforehand survives.
    form.setupUi(&other);
    EXPECT_EQ(other.objectName(), QStringLiteral("Mine"));
}

namespace {

// The editor with a size hint of the test's choosing.
class HintedEdit : public CutSettingEdit
{
public:
    explicit HintedEdit(const Prefs *prefs) : CutSettingEdit(prefs) {}
    QSize hint;
    QSize sizeHint() const override { return hint; }
    // Calls the protected handler directly, so the sizing code runs without a window being opened.
    void deliverShow()
    {
        QShowEvent event;
        showEvent(&event);
    }
};

} // namespace

TEST_F(FormTest, ShownWidthIsCappedAt500)
{
    // Covers a hint above the cap, on it and below it: 640 is cut to 500, while 450 stays and is
    // not widened.
    const struct { int hintWidth, shownWidth; } rows[] = {{640, 500}, {500, 500}, {450, 450}};
    for (const auto &r : rows) {
        HintedEdit edit(&prefs);
        // Clears any minimum size, which would otherwise keep the dialog from taking a smaller
        // width such as 450.
        edit.setMinimumSize(0, 0);
        edit.hint = QSize(r.hintWidth, 420);
        edit.deliverShow();
        EXPECT_EQ(edit.width(), r.shownWidth) << r.hintWidth;
        // The settings the scroll area holds are shown whole where the screen has room: taller
        // than the hint, never taller than the screen.
        EXPECT_GE(edit.height(), 420);
        EXPECT_LE(edit.height(), edit.screen()->availableGeometry().height());
    }
}
