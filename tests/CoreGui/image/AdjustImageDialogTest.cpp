// The Adjust Image dialog without exec(): the controls are driven by object name and the
// dialog is finished with done(), which runs its finish handler as OK or Cancel would.
#include "AdjustImageDialog.h"
#include "BitmapInteractionWidget.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutLibraryEntry.h"
#include "CutSetting.h"
#include "KeyboardModifiers.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A plain function cannot capture a test's state, so findAdjustLibraryEntry reads the entry from
// here. It points at a local of the running test, and the fixture's destructor clears it before
// the next test starts.
CutLibraryEntry *adjustLibraryEntry = nullptr;
// The path joins material, thickness with four decimals and description: "oak", 3.0 and "photo"
// give "oak/3.0000/photo". Any other path, or no entry set, yields null.
CutLibraryEntry *findAdjustLibraryEntry(const QString &path)
{
    return adjustLibraryEntry && path == QLatin1String("oak/3.0000/photo") ? adjustLibraryEntry : nullptr;
}

// Gives each test one bitmap and one layer with known values, plus its own preferences in place of
// the global ones. A dialog from open() edits that bitmap and layer directly while it runs, so
// tests look at them for live effects, at the dialog's fields for the results, and at a Snapshot
// to prove that finishing put the values back.
class AdjustImageDialogTest : public testing::Test
{
protected:
    AdjustImageDialogTest() : m_previousPrefs(GlobalPrefs)
    {
        GlobalPrefs = &prefs;
        layer.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        layer.subLayers.first().type = 4;
        layer.subLayers.first().interval = 0.5f;
        // Matches the interval above: 25.4 / 0.5 = 50.8. The pair has to agree, as the dialog
        // derives one from the other.
        layer.dpi = 50.8f;
        layer.ditherMode = 0;
        layer.negative = false;
        layer.cellsPerInch = 60.0f;
        layer.halftoneAngle = 30.0f;
        // 40 x 20 pixels at 1 pixel per mm.
        QImage image(40, 20, QImage::Format_Grayscale8);
        image.fill(100);
        image.setDotsPerMeterX(1000);
        image.setDotsPerMeterY(1000);
        EXPECT_TRUE(bitmap.setImage(image, false, false, false));
        bitmap.cutSetting = &layer;
        // These setters take percentages, while the shape's fields hold fractions: a slider at 30
        // shows up as bitmap.contrast 0.3. The numbers choose contrast, brightness, gamma, enhance
        // radius and enhance amount in this order, as the loading test shows.
        bitmap.setFloatProperty(4, 12.3f);     // not a whole percent: the slider rounds it
        bitmap.setFloatProperty(5, -20.0f);
        bitmap.setFloatProperty(3, 1.0f);
        bitmap.setIntProperty(6, 3);
        bitmap.setFloatProperty(7, 125.0f);
    }
    ~AdjustImageDialogTest() override
    {
        // Undoes each global a test may have changed. Without this a held Shift would carry over
        // into the next test, and GlobalPrefs would point into a destroyed fixture.
        KeyboardModifiers::release();
        FindCutLibraryEntry = nullptr;
        adjustLibraryEntry = nullptr;
        GlobalPrefs = m_previousPrefs;
    }

    std::unique_ptr<AdjustImageDialog> open(bool galvo = false)
    {
        auto d = std::make_unique<AdjustImageDialog>();
        // Set before the shape is handed over, because setBitmapShape fills the mode list and the
        // ranges according to it. The constructor has already run by then and cannot have seen the
        // value.
        d->galvo = galvo;
        d->setBitmapShape(&bitmap);
        return d;
    }
    // Everything the dialog may write to the layer or the shape. Floats are compared with == on
    // purpose: a contrast of 12.3 put back from its slider as 12 has to count as a difference.
    struct Snapshot
    {
        int mode;
        bool negative;
        float interval, dpi, cells, angle;
        QString link;
        float gamma, contrast, brightness, amount;
        int radius;
        bool operator==(const Snapshot &o) const
        {
            return mode == o.mode && negative == o.negative && interval == o.interval && dpi == o.dpi
                   && cells == o.cells && angle == o.angle && link == o.link && gamma == o.gamma
                   && contrast == o.contrast && brightness == o.brightness && amount == o.amount
                   && radius == o.radius;
        }
    };
    Snapshot snapshot() const
    {
        // Filled by position, so the order here must follow the fields of Snapshot. Two floats
        // swapped would still compile.
        return {layer.ditherMode, layer.negative, layer.subLayers.first().interval, layer.dpi,
                layer.cellsPerInch, layer.halftoneAngle, layer.LinkPath, bitmap.gamma,
                bitmap.contrast, bitmap.brightness, bitmap.enhanceAmount, bitmap.enhanceRadius};
    }

    template <typename T>
    static T *child(const AdjustImageDialog &d, const char *name)
    {
        return namedChild<T>(&d, name);
    }

    // Members are destroyed in reverse order, so the bitmap goes before the layer its cutSetting
    // points to.
    Prefs prefs;
    CutSetting layer;
    BitmapShape bitmap;

private:
    Prefs *m_previousPrefs;
};

TEST(AdjustImageGamma, SliderPositionsMapToGammaAndBack)
{
    struct Row
    {
        int position;
        float gamma;
    };
    // The scale has two slopes that meet at position 40, gamma 1. Below it gamma is position / 40,
    // so 39 gives 0.975; above it gamma is 1 + (position - 40) / 20, so 44 gives 1.2 and 80 gives
    // 3.
    for (const Row &r : {Row{0, 0.0f}, Row{20, 0.5f}, Row{39, 0.975f}, Row{40, 1.0f}, Row{41, 1.05f},
                         Row{44, 1.2f}, Row{60, 2.0f}, Row{80, 3.0f}}) {
        SCOPED_TRACE(r.position);
        EXPECT_FLOAT_EQ(AdjustImageDialog::gammaFromSlider(r.position), r.gamma);
    }
    // Every position survives the round trip through its gamma.
    for (int s = 0; s <= 80; ++s)
        EXPECT_EQ(AdjustImageDialog::sliderFromGamma(AdjustImageDialog::gammaFromSlider(s)), s) << s;
    // 40 + 0.23 * 20 = 44.6 is cut to 44, not rounded to 45. Because of that cut, a float error
    // just below a whole position would lose a step, which the loop over all positions guards
    // against.
    EXPECT_EQ(AdjustImageDialog::sliderFromGamma(1.23f), 44);
    EXPECT_EQ(AdjustImageDialog::sliderFromGamma(4.0f), 100);   // the slider clamps it to 80
}

TEST_F(AdjustImageDialogTest, LoadsTheControlsFromTheShapeAndTheLayer)
{
    auto d = open();
    EXPECT_EQ(child<QComboBox>(*d, "cbImgMode")->count(), 10);
    EXPECT_EQ(child<QComboBox>(*d, "cbImgMode")->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgInterval")->value(), 0.5);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgDPI")->value(), 50.8);
    EXPECT_EQ(child<QSlider>(*d, "hsContrast")->value(), 12);
    EXPECT_EQ(child<QSpinBox>(*d, "sbContrast")->value(), 12);
    EXPECT_EQ(child<QSlider>(*d, "hsBrightness")->value(), -20);
    EXPECT_EQ(child<QSlider>(*d, "hsGamma")->value(), 40);
    EXPECT_EQ(child<QSlider>(*d, "hsEnhanceRadius")->value(), 3);
    EXPECT_EQ(child<QSpinBox>(*d, "sbEnhanceAmount")->value(), 125);
    // The slider moves in steps of ten percent, so 125 loads as 12 while the box keeps the exact
    // 125. A typed 125 behaves differently and goes to 13, see
    // TypedValuesMoveTheSliderAfterTheDelay.
    EXPECT_EQ(child<QSlider>(*d, "hsEnhanceAmount")->value(), 12);
    EXPECT_FALSE(child<QDoubleSpinBox>(*d, "sbHalftoneCells")->isEnabled());
    // The dialog is never shown here, so isVisible() would be false for every control. isHidden()
    // is true only for those hidden explicitly.
    for (const char *name : {"lblMinLevel", "sbMinLevel", "lblMaxLevel", "sbMaxLevel"})
        EXPECT_TRUE(child<QWidget>(*d, name)->isHidden()) << name;
    EXPECT_TRUE(child<QPushButton>(*d, "pbUnlink")->isHidden());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Adjust Image"));
}

TEST_F(AdjustImageDialogTest, EditsAreLiveAndEveryFinishRestoresTheOriginalsExactly)
{
    // Accepting restores the layer and the shape just as rejecting does; the chosen values leave
    // the dialog only through its own fields. The second pass therefore starts from the same state
    // as the first.
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        SCOPED_TRACE(result);
        const Snapshot before = snapshot();
        auto d = open();
        child<QComboBox>(*d, "cbImgMode")->setCurrentIndex(7);
        child<QCheckBox>(*d, "cbNegative")->setChecked(true);
        child<QDoubleSpinBox>(*d, "sbImgInterval")->setValue(0.2);
        child<QDoubleSpinBox>(*d, "sbHalftoneCells")->setValue(80);
        child<QSlider>(*d, "hsGamma")->setValue(60);
        child<QSlider>(*d, "hsContrast")->setValue(30);
        child<QSlider>(*d, "hsEnhanceAmount")->setValue(5);
        // While it runs, the shape and the layer hold the edit.
        EXPECT_EQ(layer.ditherMode, 7);
        EXPECT_TRUE(layer.negative);
        EXPECT_FLOAT_EQ(layer.subLayers.first().interval, 0.2f);
        // Nobody set the dpi: it follows from the interval, 25.4 / 0.2 = 127.
        EXPECT_FLOAT_EQ(layer.dpi, 127.0f);
        EXPECT_FLOAT_EQ(bitmap.gamma, 2.0f);
        EXPECT_FLOAT_EQ(bitmap.contrast, 0.3f);
        EXPECT_FLOAT_EQ(bitmap.enhanceAmount, 0.5f);
        EXPECT_TRUE(child<QDoubleSpinBox>(*d, "sbHalftoneCells")->isEnabled());

        d->done(result);
        EXPECT_TRUE(snapshot() == before);
        // The results are the values chosen.
        EXPECT_EQ(d->imgMode, 7);
        EXPECT_TRUE(d->negative);
        EXPECT_FLOAT_EQ(d->imgInterval, 0.2f);
        EXPECT_FLOAT_EQ(d->dpi, 127.0f);
        EXPECT_FLOAT_EQ(d->cellsPerInch, 80.0f);
        EXPECT_FLOAT_EQ(d->gamma, 2.0f);
        // The dialog returns percentages, 30 and 50, where the shape held 0.3 and 0.5 during the
        // edit. Brightness and radius were not touched and come back as loaded.
        EXPECT_FLOAT_EQ(d->contrast, 30.0f);
        EXPECT_FLOAT_EQ(d->brightness, -20.0f);
        EXPECT_FLOAT_EQ(d->enhanceAmount, 50.0f);
        EXPECT_EQ(d->enhanceRadius, 3);
    }
}

TEST_F(AdjustImageDialogTest, TypedValuesMoveTheSliderAfterTheDelay)
{
    // One typed edit and its expected outcome in three places: the slider, the value written to
    // the shape, and the box, which is rewritten to what was really applied.
    struct Row
    {
        const char *name;
        std::function<void(AdjustImageDialog &)> type;
        const char *slider;
        int position;
        std::function<float()> shapeValue;
        float expected;
        std::function<double(AdjustImageDialog &)> boxShows;
        double boxExpected;
    };
    // Typed values pass through the slider and take on its steps and limits: gamma 1.23 becomes
    // position 44 and so 1.2, and amount 125 becomes position 13 and so 130. The amount box
    // already shows 125 when the dialog opens, and setting an equal value emits no signal, so that
    // row types 135 first.
    const Row rows[] = {
        {"gamma 1.23 lands on 1.2", [](AdjustImageDialog &d) { child<QDoubleSpinBox>(d, "sbGamma")->setValue(1.23); },
         "hsGamma", 44, [this] { return bitmap.gamma; }, 1.2f,
         [](AdjustImageDialog &d) { return child<QDoubleSpinBox>(d, "sbGamma")->value(); }, 1.2},
        {"gamma 4 stops at 3", [](AdjustImageDialog &d) { child<QDoubleSpinBox>(d, "sbGamma")->setValue(4.0); },
         "hsGamma", 80, [this] { return bitmap.gamma; }, 3.0f,
         [](AdjustImageDialog &d) { return child<QDoubleSpinBox>(d, "sbGamma")->value(); }, 3.0},
        {"contrast 100 stops at 70", [](AdjustImageDialog &d) { child<QSpinBox>(d, "sbContrast")->setValue(100); },
         "hsContrast", 70, [this] { return bitmap.contrast; }, 0.7f,
         [](AdjustImageDialog &d) { return double(child<QSpinBox>(d, "sbContrast")->value()); }, 70},
        {"amount 125 rounds to 130", [](AdjustImageDialog &d) { child<QSpinBox>(d, "sbEnhanceAmount")->setValue(135); child<QSpinBox>(d, "sbEnhanceAmount")->setValue(125); },
         "hsEnhanceAmount", 13, [this] { return bitmap.enhanceAmount; }, 1.3f,
         [](AdjustImageDialog &d) { return double(child<QSpinBox>(d, "sbEnhanceAmount")->value()); }, 130},
        {"radius 7", [](AdjustImageDialog &d) { child<QSpinBox>(d, "sbEnhanceRadius")->setValue(7); },
         "hsEnhanceRadius", 7, [this] { return float(bitmap.enhanceRadius); }, 7.0f,
         [](AdjustImageDialog &d) { return double(child<QSpinBox>(d, "sbEnhanceRadius")->value()); }, 7},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row opens a dialog of its own, and rejecting it below restores the shape, so no row
        // sees the edit of the one before.
        auto d = open();
        QSlider *slider = child<QSlider>(*d, r.slider);
        const int start = slider->value();
        r.type(*d);
        // Not at once: the box waits for more typing.
        EXPECT_EQ(slider->value(), start);
        ASSERT_TRUE(waitFor([&] { return slider->value() == r.position; }));
        EXPECT_FLOAT_EQ(r.shapeValue(), r.expected);
        EXPECT_DOUBLE_EQ(r.boxShows(*d), r.boxExpected);
        d->done(QDialog::Rejected);
    }
}

TEST_F(AdjustImageDialogTest, ABoxShowsTheAppliedValueAlsoWhenItsSliderStaysPut)
{
    auto d = open();
    // The sliders are moved to their final places first. The typed 90 is then limited to 70 and
    // 1.23 is cut to position 44, so neither slider changes or emits a signal, and the boxes have
    // to be corrected without one. Both edits wait at the same time, so one must not cancel the
    // other.
    child<QSlider>(*d, "hsContrast")->setValue(70);
    child<QSpinBox>(*d, "sbContrast")->setValue(90);
    child<QSlider>(*d, "hsGamma")->setValue(44);
    child<QDoubleSpinBox>(*d, "sbGamma")->setValue(1.23);
    ASSERT_TRUE(waitFor([&] { return child<QSpinBox>(*d, "sbContrast")->value() == 70; }));
    // The exact comparison works because QDoubleSpinBox rounds its value to its decimals; a plain
    // 1.2f turned into a double would not equal 1.2.
    ASSERT_TRUE(waitFor([&] { return child<QDoubleSpinBox>(*d, "sbGamma")->value() == 1.2; }));
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.7f);
    EXPECT_FLOAT_EQ(bitmap.gamma, 1.2f);
    d->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, FinishingContrastEditingAppliesItAtOnce)
{
    auto d = open();
    child<QSpinBox>(*d, "sbContrast")->setValue(100);
    // Emitted by hand, as no key press or focus change happens here. The checks follow without
    // waiting, so the handler has to apply the value within this call and not leave it to the
    // delay.
    emit child<QSpinBox>(*d, "sbContrast")->editingFinished();
    EXPECT_EQ(child<QSlider>(*d, "hsContrast")->value(), 70);
    EXPECT_FLOAT_EQ(bitmap.contrast, 0.7f);
    d->done(QDialog::Rejected);
}

// The boxes reach the sliders only after a 200 ms pause; a value typed in that time and then
// OK would be lost, so OK takes the boxes as they stand.
TEST_F(AdjustImageDialogTest, AValueTypedJustBeforeOkIsKept)
{
    auto d = open();
    child<QDoubleSpinBox>(*d, "sbGamma")->setValue(2.0);
    child<QSpinBox>(*d, "sbBrightness")->setValue(15);
    child<QSpinBox>(*d, "sbEnhanceAmount")->setValue(135);
    // Taken after the typing, yet it still holds the starting values, since nothing has reached
    // the shape so far.
    const Snapshot before = snapshot();
    d->done(QDialog::Accepted);   // no event loop ran: the delay has not passed
    EXPECT_FLOAT_EQ(d->gamma, 2.0f);
    EXPECT_FLOAT_EQ(d->brightness, 15.0f);
    // 135 is 13.5 slider steps, rounded up to 14, hence 140.
    EXPECT_FLOAT_EQ(d->enhanceAmount, 140.0f);
    EXPECT_TRUE(snapshot() == before);
    // No timer is left to fire into the finished dialog.
    QTest::qWait(300);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(AdjustImageDialogTest, DpiAndIntervalFollowEachOtherWithOnePreview)
{
    auto d = open();
    auto *interval = child<QDoubleSpinBox>(*d, "sbImgInterval");
    auto *dpi = child<QDoubleSpinBox>(*d, "sbImgDPI");
    auto *output = child<QLabel>(*d, "lblOutputSize");
    // The spies are attached after open(), so signals sent while the controls load are not
    // counted.
    QSignalSpy intervalSpy(interval, qOverload<double>(&QDoubleSpinBox::valueChanged));
    QSignalSpy dpiSpy(dpi, qOverload<double>(&QDoubleSpinBox::valueChanged));
    dpi->setValue(254);
    EXPECT_DOUBLE_EQ(interval->value(), 0.1);
    // The interval box took its new value, 25.4 / 254 = 0.1, without emitting valueChanged. A
    // signal here would bounce back to the dpi box and compute the preview a second time.
    EXPECT_EQ(intervalSpy.count(), 0);
    EXPECT_FLOAT_EQ(layer.subLayers.first().interval, 0.1f);
    // 40 x 20 mm at 0.1 mm.
    EXPECT_EQ(output->text(), QStringLiteral("400 x 200"));
    interval->setValue(0.5);
    EXPECT_DOUBLE_EQ(dpi->value(), 50.8);
    // The one signal is from setValue(254) above; the change of the interval adds none.
    EXPECT_EQ(dpiSpy.count(), 1);
    EXPECT_FLOAT_EQ(layer.dpi, 50.8f);
    EXPECT_EQ(output->text(), QStringLiteral("80 x 40"));
    d->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, TooFineAnIntervalLoadsAsTheDevicesMinimum)
{
    struct Row
    {
        const char *name;
        bool galvo;
        float layerInterval;
        double shownInterval;
        double shownDpi;
    };
    // The least interval is 0.02, or 0.003 on a galvo, and the dpi shown is that of the limited
    // value: 25.4 / 0.02 = 1270, 25.4 / 0.003 = 8466.67. The middle row lies below the first limit
    // but above the second, and so stays as it is.
    const Row rows[] = {
        {"below 0.02 off galvo", false, 0.01f, 0.02, 1270.0},
        {"0.005 on galvo", true, 0.005f, 0.005, 5080.0},
        {"below 0.003 on galvo", true, 0.001f, 0.003, 8466.7},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        layer.subLayers.first().interval = r.layerInterval;
        layer.dpi = 25.4f / r.layerInterval;
        // Taken after the too fine interval is set: finishing must bring back that very value, not
        // the limited one that the dialog wrote on loading.
        const Snapshot before = snapshot();
        auto d = open(r.galvo);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgInterval")->value(), r.shownInterval);
        EXPECT_NEAR(child<QDoubleSpinBox>(*d, "sbImgDPI")->value(), r.shownDpi, 0.05);
        // Written into the unlinked layer while the dialog runs...
        EXPECT_FLOAT_EQ(layer.subLayers.first().interval, float(r.shownInterval));
        d->done(QDialog::Accepted);
        // ...and handed back, the layer itself restored.
        EXPECT_FLOAT_EQ(d->imgInterval, float(r.shownInterval));
        EXPECT_NEAR(d->dpi, r.shownDpi, 0.05);
        EXPECT_TRUE(snapshot() == before);
    }
}

TEST_F(AdjustImageDialogTest, AGalvoLaserOffersTwelveModesAndFinerRanges)
{
    auto d = open(true);
    auto *modes = child<QComboBox>(*d, "cbImgMode");
    ASSERT_EQ(modes->count(), 12);
    EXPECT_EQ(modes->itemText(10), QStringLiteral("3D Sliced"));
    EXPECT_EQ(modes->itemText(11), QStringLiteral("Dot Mode"));
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgInterval")->minimum(), 0.003);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgInterval")->maximum(), 5.0);
    // Just above the 8466.7 that belongs to the least interval of 0.003, so neither box cuts off
    // the other's extreme.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgDPI")->maximum(), 8467.0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbHalftoneCells")->maximum(), 500.0);
    d->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, AModeTheListLacksIsHandedBackUnchanged)
{
    struct Row
    {
        int mode;
        bool galvo;
        int shownIndex;
    };
    // Index and mode number are the same where the list has the mode. Ten entries end at 9 and
    // twelve at 11, so 10 and 11 are missing off galvo and 12 is missing on both. A missing mode
    // shows as -1, no selection, and that -1 must not end up in imgMode.
    for (const Row &r : {Row{12, false, -1}, Row{12, true, -1}, Row{10, false, -1}, Row{11, false, -1},
                         Row{11, true, 11}, Row{9, false, 9}}) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << (r.galvo ? " galvo" : ""));
        layer.ditherMode = r.mode;
        auto d = open(r.galvo);
        EXPECT_EQ(child<QComboBox>(*d, "cbImgMode")->currentIndex(), r.shownIndex);
        d->done(QDialog::Accepted);
        EXPECT_EQ(d->imgMode, r.mode);
        EXPECT_EQ(layer.ditherMode, r.mode);
    }
}

TEST_F(AdjustImageDialogTest, ALinkedLayerIsReadOnlyUntilUnlinked)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("oak");
    entry.thickness = 3.0f;
    entry.description = QStringLiteral("photo");
    // Copied before the layer gets its LinkPath, so the entry's setting carries no link. Mode and
    // interval are then made different from the layer's, which lets the checks tell whose values
    // the controls show.
    entry.setting = layer;
    entry.setting.ditherMode = 5;
    entry.setting.subLayers.first().interval = 0.25f;
    adjustLibraryEntry = &entry;
    FindCutLibraryEntry = findAdjustLibraryEntry;
    layer.LinkPath = QStringLiteral("oak/3.0000/photo");

    for (const bool unlink : {false, true}) {
        SCOPED_TRACE(unlink ? "unlinked" : "linked");
        auto d = open();
        auto *label = child<QLabel>(*d, "lblLinkPath");
        EXPECT_TRUE(d->linked);
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Linked to: oak > 3")));
        EXPECT_FALSE(label->isHidden());
        EXPECT_FALSE(child<QGroupBox>(*d, "gbLayerSettings")->isEnabled());
        // The controls show the entry's values; the layer's own are untouched.
        EXPECT_EQ(child<QComboBox>(*d, "cbImgMode")->currentIndex(), 5);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(*d, "sbImgInterval")->value(), 0.25);
        // A linked layer is not written to while the dialog runs, unlike an unlinked one, whose
        // interval follows the box at once.
        EXPECT_FLOAT_EQ(layer.subLayers.first().interval, 0.5f);
        if (unlink) {
            child<QPushButton>(*d, "pbUnlink")->click();
            EXPECT_TRUE(label->isHidden());
            EXPECT_TRUE(child<QPushButton>(*d, "pbUnlink")->isHidden());
            EXPECT_TRUE(child<QGroupBox>(*d, "gbLayerSettings")->isEnabled());
            EXPECT_FALSE(d->linked);
        }
        d->done(QDialog::Accepted);
        // Unlinking shows only in the result, as an empty path. The layer keeps its link once the
        // dialog is done, which also lets the second pass start linked again.
        EXPECT_EQ(d->linkPath, unlink ? QString() : QStringLiteral("oak/3.0000/photo"));
        EXPECT_EQ(layer.LinkPath, QStringLiteral("oak/3.0000/photo"));
    }
}

TEST_F(AdjustImageDialogTest, ResetAllBringsAnUnlinkedLinkBack)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("oak");
    entry.thickness = 3.0f;
    entry.description = QStringLiteral("photo");
    entry.setting = layer;
    adjustLibraryEntry = &entry;
    FindCutLibraryEntry = findAdjustLibraryEntry;
    layer.LinkPath = QStringLiteral("oak/3.0000/photo");
    auto d = open();
    child<QPushButton>(*d, "pbUnlink")->click();
    ASSERT_TRUE(child<QGroupBox>(*d, "gbLayerSettings")->isEnabled());
    // Reset has to undo the unlinking as well as the values: the label returns, the settings are
    // locked again and accepting hands back the path instead of an empty one.
    child<QPushButton>(*d, "pbReset")->click();
    EXPECT_TRUE(d->linked);
    EXPECT_FALSE(child<QLabel>(*d, "lblLinkPath")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(*d, "gbLayerSettings")->isEnabled());
    d->done(QDialog::Accepted);
    EXPECT_EQ(d->linkPath, QStringLiteral("oak/3.0000/photo"));
}

TEST_F(AdjustImageDialogTest, ALinkTheLibraryCannotResolveIsKept)
{
    layer.LinkPath = QStringLiteral("gone/1.0000/entry");
    auto d = open();
    // linked says whether an entry was found, not whether a path is stored. The settings can be
    // edited here as in an unlinked layer, but accepting must still return the path; only the
    // Unlink button empties it.
    EXPECT_FALSE(d->linked);
    EXPECT_TRUE(child<QGroupBox>(*d, "gbLayerSettings")->isEnabled());
    d->done(QDialog::Accepted);
    EXPECT_EQ(d->linkPath, QStringLiteral("gone/1.0000/entry"));
}

TEST_F(AdjustImageDialogTest, ThePreviewIsTheScannersTargetImageOrSaysWhyNot)
{
    auto d = open();
    // Called directly, since the dialog is not shown and the test wants the first preview now.
    d->DoFirstUpdate();
    EXPECT_EQ(child<QLabel>(*d, "lblInputSize")->text(), QStringLiteral("40 x 20"));
    // The shape is 40 x 20 mm, and at one line per 0.5 mm that makes 80 x 40.
    EXPECT_EQ(child<QLabel>(*d, "lblOutputSize")->text(), QStringLiteral("80 x 40"));
    auto *processed = child<BitmapInteractionWidget>(*d, "bmMapProcessed");
    EXPECT_TRUE(processed->hasImage());
    EXPECT_TRUE(processed->pixelSnap);
    // This dialog has to finish before the interval is changed below, because finishing writes its
    // saved values back and would overwrite the new one.
    d->done(QDialog::Rejected);

    // 600 x 300 mm at 0.02 mm is 30000 x 15000 pixels: each side fits, the area does not.
    Transform2 t = bitmap.transform;
    // A scale of 15 turns 40 x 20 mm into 600 x 300 mm. At 0.02 mm that comes to 450 million
    // pixels, and 0.02 is the least interval off galvo, so loading does not raise it.
    t.m11 = t.m22 = 15.0f;
    bitmap.setTransform(t);
    layer.subLayers.first().interval = 0.02f;
    auto fine = open();
    fine->DoFirstUpdate();
    EXPECT_EQ(child<QLabel>(*fine, "lblOutputSize")->text(),
              QStringLiteral("Out of memory. Try decreasing the line interval or image size."));
    fine->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, TheViewsFollowTheMirrorAndEachOthersZoom)
{
    prefs.mirrorX = true;
    auto d = open();
    d->DoFirstUpdate();
    auto *orig = child<BitmapInteractionWidget>(*d, "bmMapOriginal");
    auto *proc = child<BitmapInteractionWidget>(*d, "bmMapProcessed");
    EXPECT_EQ(orig->xSign, -1.0f);
    EXPECT_EQ(proc->xSign, -1.0f);
    EXPECT_EQ(orig->ySign, 1.0f);
    // Zoomed from each side in turn, since a link in one direction only would pass the first check
    // and fail the second.
    orig->zoom(2.5f);
    EXPECT_FLOAT_EQ(proc->zoomLevel, orig->zoomLevel);
    proc->zoom(1.2f);
    EXPECT_FLOAT_EQ(orig->zoomLevel, proc->zoomLevel);
    d->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, ResetAllPutsTheOriginalsBack)
{
    const Snapshot before = snapshot();
    auto d = open();
    child<QSlider>(*d, "hsBrightness")->setValue(40);
    child<QComboBox>(*d, "cbImgMode")->setCurrentIndex(3);
    child<QPushButton>(*d, "pbReset")->click();
    // Compared while the dialog is still open, so it is Reset that restored the values, not the
    // finish. The contrast of 12.3 shows that they come from the saved originals and not from the
    // rounded sliders.
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(child<QSlider>(*d, "hsBrightness")->value(), -20);
    EXPECT_EQ(child<QComboBox>(*d, "cbImgMode")->currentIndex(), 0);
    d->done(QDialog::Rejected);
}

TEST_F(AdjustImageDialogTest, TheFirstShowRestoresTheSavedPlaceUnlessShiftIsHeld)
{
    prefs.adjustImgPosX = 30;
    prefs.adjustImgPosY = 40;
    prefs.adjustImgSizeX = 700;
    prefs.adjustImgSizeY = 500;
    struct Row
    {
        const char *name;
        bool shift;
        float x;
        bool restored;
    };
    // Only the first row may restore. Shift skips the saved place, and an x of -30000 puts the
    // window where no screen shows it; in both cases size and position are ignored together.
    for (const Row &r : {Row{"restored", false, 30, true}, Row{"shift held", true, 30, false},
                         Row{"on no screen", false, -30000, false}}) {
        SCOPED_TRACE(r.name);
        // The finish of the previous row stored its own place in the preferences, so x and width
        // are set again for each row.
        prefs.adjustImgPosX = r.x;
        prefs.adjustImgSizeX = 700;
        if (r.shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        else
            KeyboardModifiers::release();
        auto d = open();
        d->show();
        EXPECT_EQ(d->size() == QSize(700, 500), r.restored);
        EXPECT_EQ(d->pos() == QPoint(30, 40), r.restored);
        d->done(QDialog::Rejected);
        // Each finish stores the place.
        EXPECT_FLOAT_EQ(prefs.adjustImgSizeX, float(d->width()));
    }
}

} // namespace

// The preset buttons show their pictures; "..." on four buttons in a row tells a user nothing.
TEST_F(AdjustImageDialogTest, PresetButtonsShowTheirPictures)
{
    auto d = open();
    for (const char *name : {"pbSavePreset", "pbDeletePreset", "pbExport", "pbImport"}) {
        auto *button = child<QPushButton>(*d, name);
        // The pixmap is tested and not the icon, as a QIcon made from a file that cannot be loaded
        // may still report that it is not null.
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << name;
        EXPECT_NE(button->text(), QStringLiteral("...")) << name;
        // A button with only a picture has no words on it, so the tooltip has to say what it does.
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
    d->done(QDialog::Rejected);
}
