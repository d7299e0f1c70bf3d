/*
 * Drives the open galvo editor through its widgets and checks what each change does at once to
 * linked boxes, enabled states, pages and preview pictures. A test builds a layer, opens the
 * editor on it with a device or with nullptr, changes one control, then reads other controls or
 * galvo->current, the editor's working copy. OK is not pressed in the test bodies here, so what
 * they see is the live reaction and not the stored result. Pictures are compared with each other
 * or by size and a few pixels, not with files.
 */
#include "CutSettingEditGalvoFixture.h"

#include "DeviceProfile.h"

namespace {

using GalvoReactionsTest = GalvoTest;

// Compares whole QRgb values, so alpha counts: qRgb(0, 0, 0) is opaque, and a fully transparent
// black pixel fails. An image without pixels passes, which is why callers assert the size first or
// compare a picture already known to have one.
bool allPixels(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace

TEST_F(GalvoReactionsTest, ResolutionIntervalAndPowersFollowEachOther)
{
    checkLinkedIntervals([this](CutSetting *s) -> CutSettingEditBase & { return openGalvo({s}, nullptr); });
    auto fill = layer(1, 1);
    fill->subLayers[0].minPower = 10.0f;
    fill->subLayers[0].maxPower = 40.0f;
    openGalvo({fill.get()}, nullptr);

    // The range may never be inverted, and the box just edited wins. Typing a minimum of 55 over a
    // maximum of 40 lifts the maximum to 55; typing a maximum of 20 afterwards pulls the minimum
    // down to 20.
    typeAndFinish(g<QDoubleSpinBox>("sbMinPower"), 55.0);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbMaxPower")->value(), 55.0);
    EXPECT_FLOAT_EQ(galvo->current.subLayers[0].minPower, 55.0f) << "written before OK";
    EXPECT_FLOAT_EQ(galvo->current.subLayers[0].maxPower, 55.0f);
    typeAndFinish(g<QDoubleSpinBox>("sbMaxPower"), 20.0);
    EXPECT_DOUBLE_EQ(g<QDoubleSpinBox>("sbMinPower")->value(), 20.0);
    EXPECT_FLOAT_EQ(galvo->current.subLayers[0].minPower, 20.0f);
}

TEST_F(GalvoReactionsTest, KerfWordsPassThroughAndSwitches)
{
    auto s = layer(1);
    openGalvo({s.get()}, nullptr);
    // The sign alone picks the word: zero reads "(off)", -0.1 reads "Inward" and 0.2 reads
    // "Outward".
    const struct { double kerf; const char *text; } kerfs[] = {{0.0, "(off)"}, {-0.1, "Inward"}, {0.2, "Outward"}};
    for (const auto &k : kerfs) {
        g<QDoubleSpinBox>("sbKerf")->setValue(k.kerf);
        EXPECT_EQ(g<QLabel>("lblKerfDir")->text(), QLatin1String(k.text)) << k.kerf;
    }
    g<QCheckBox>("cbWobble")->click();
    // Compared with the box's state after the click rather than with true, so the check holds
    // whichever state the layer's default gives the box. The Line page and Fill page fields both
    // follow this one box.
    for (const char *name : {"sbWobbleStep", "sbWobbleSize", "sbWobbleStep_Scan", "sbWobbleSize_Scan"})
        EXPECT_EQ(g<QWidget>(name)->isEnabled(), g<QCheckBox>("cbWobble")->isChecked()) << name;
    g<QDoubleSpinBox>("sbRampLength")->setValue(0.0);
    EXPECT_FALSE(g<QWidget>("cbRampOuter")->isEnabled());
    g<QDoubleSpinBox>("sbRampLength")->setValue(1.0);
    EXPECT_TRUE(g<QWidget>("cbRampOuter")->isEnabled());

    // Pass-through turns the scan angle to the nearest multiple of 90: 30 goes to 0, 50 to 90, and
    // 135, halfway between 90 and 180, goes up. The layer starts in dither mode 5 so that the
    // forced change to mode 0 can be seen.
    const struct { int angle, snapped; } rows[] = {{30, 0}, {50, 90}, {135, 180}, {90, 90}};
    for (const auto &r : rows) {
        auto image = layer(2, 4);
        image->ditherMode = 5;
        image->subLayers[0].angle = float(r.angle);
        openGalvo({image.get()}, nullptr);
        g<QCheckBox>("cbPassThrough")->click();
        EXPECT_EQ(g<QSpinBox>("sbImgAngle")->value(), r.snapped) << r.angle;
        EXPECT_EQ(g<QComboBox>("cbImgMode")->currentIndex(), 0);
        EXPECT_FALSE(g<QWidget>("cbImgMode")->isEnabled());
    }
}

TEST_F(GalvoReactionsTest, TheTimingPageComesAndGoes)
{
    auto s = layer(1, 1);
    openGalvo({s.get()}, nullptr);
    auto *pane = g<QStackedWidget>("swTypePane");
    auto *button = g<QPushButton>("pbEditTiming");
    // A Fill pass starts on page 1, so the return from the timings page 3 is told apart from a
    // plain fall back to page 0.
    EXPECT_EQ(pane->currentIndex(), 1);
    button->click();
    EXPECT_EQ(pane->currentIndex(), 3);
    EXPECT_EQ(button->text(), QStringLiteral("Hide Timings"));
    button->click();
    EXPECT_EQ(pane->currentIndex(), 1) << "back to the pass type's page";
    EXPECT_EQ(button->text(), QStringLiteral("Show Timings"));
}

TEST_F(GalvoReactionsTest, ImageModesOnADeviceWithoutMinimumPower)
{
    CapabilityProtocol device;
    device.galvo = true;
    device.minPower = false;
    auto s = layer(1, 4);
    s->ditherMode = 3;
    openGalvo({s.get()}, &device);
    auto *modes = g<QComboBox>("cbImgMode");
    // The device has no minimum power, yet mode 9 still enables the field because that mode needs
    // it. The dot delay fields stay disabled in all three rows.
    const struct { int mode; bool minPower, ramp, cleanup, grouping; } rows[] = {
        {9, true, false, false, false}, {0, false, true, false, true}, {10, false, false, true, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.mode);
        modes->setCurrentIndex(r.mode);
        EXPECT_EQ(g<QWidget>("sbMinPower")->isEnabled(), r.minPower);
        EXPECT_EQ(g<QWidget>("lblMinPower")->isEnabled(), r.minPower);
        EXPECT_EQ(g<QWidget>("sbRampLength_Image")->isEnabled(), r.ramp);
        EXPECT_EQ(galvoShown("cbEnableCleanUpPass"), r.cleanup);
        EXPECT_EQ(g<QWidget>("rbMergeAll_Image")->isEnabled(), r.grouping);
        for (const char *name : {"sbMinDotDelay", "sbMaxDotDelay", "lblMinDotDelay", "lblMaxDotDelay"})
            EXPECT_FALSE(g<QWidget>(name)->isEnabled()) << name;
    }
    // Mode 7 is the one that uses cells and angle; going on to mode 3 shows that the fields are
    // switched off again and not just left as they were.
    modes->setCurrentIndex(7);
    EXPECT_EQ(g<QStackedWidget>("swHalftoneOrDot")->currentIndex(), 0);
    EXPECT_TRUE(g<QWidget>("sbHalftoneCells")->isEnabled());
    EXPECT_TRUE(g<QWidget>("sbHalftoneAngle")->isEnabled());
    modes->setCurrentIndex(3);
    EXPECT_FALSE(g<QWidget>("sbHalftoneCells")->isEnabled());
}

TEST_F(GalvoReactionsTest, DitherPreviewShowsTheModeAndItsText)
{
    auto s = layer(1, 4);
    s->ditherMode = 3;
    openGalvo({s.get()}, nullptr);
    EXPECT_EQ(galvo->ditherPreviewImage.size(), QSize(384, 138));
    EXPECT_TRUE(g<QLabel>("lblDitherDesc")->text().startsWith(QStringLiteral("Dithered: Floyd-Steinberg")));
    const QImage dithered = g<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(dithered.size(), QSize(384, 138));
    EXPECT_FALSE(allPixels(dithered, qRgb(0, 0, 0)));

    g<QComboBox>("cbImgMode")->setCurrentIndex(10);
    EXPECT_EQ(g<QLabel>("lblDitherDesc")->text(),
              QStringLiteral("Used for deep engraving with a grayscale 3D Relief image"));
    const QImage relief = g<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(relief.size(), QSize(384, 138));
    EXPECT_TRUE(allPixels(relief.convertToFormat(QImage::Format_ARGB32), qRgb(0, 0, 0))) << "opaque black";

    g<QComboBox>("cbImgMode")->setCurrentIndex(0);
    const QImage threshold = g<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage();
    // The threshold preview is black near the left edge and white near the right; 378 is five
    // pixels in from the last column, 383, of the 384 wide picture.
    EXPECT_EQ(qGray(threshold.pixel(5, 5)), 0);
    EXPECT_EQ(qGray(threshold.pixel(378, 5)), 255);
}

// The galvo editor draws the scan as it is: a mirrored machine profile changes nothing here.
TEST_F(GalvoReactionsTest, ScanPatternFollowsAngleDirectionAndCrossHatch)
{
    CapabilityProtocol device;
    device.galvo = true;
    DeviceProfile profile;
    device.profile = &profile;
    auto s = layer(1, 1);
    s->subLayers[0].angle = 30.0f;
    // Sets the mirror flag before opening, since the device only points at profile. The picture is
    // returned as a QImage value, so it outlives the editor state it came from and can be compared
    // after the next call.
    auto pattern = [&](bool mirrorX) {
        profile.MirrorX = mirrorX;
        openGalvo({s.get()}, &device);
        return g<QLabel>("lblScanVecPattern")->pixmap(Qt::ReturnByValue).toImage();
    };
    const QImage plain = pattern(false);
    ASSERT_EQ(plain.size(), QSize(110, 110));
    EXPECT_EQ(pattern(true), plain);
    EXPECT_EQ(plain.pixel(0, 0), galvo->palette().color(QPalette::Button).rgb()) << "the dialog's button colour";

    // Looked up after the last pattern() call, so it belongs to the editor that is open now. From
    // here each control is changed on top of the earlier ones, and a changed picture is the proof
    // of a redraw.
    auto *label = g<QLabel>("lblScanVecPattern");
    g<QSpinBox>("sbAngle")->setValue(60);
    const QImage turned = label->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_NE(turned, plain);
    g<QCheckBox>("cbCrossHatch")->click();
    const QImage hatched = label->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_NE(hatched, turned);
    g<QCheckBox>("cbBiDirectional")->click();
    EXPECT_NE(label->pixmap(Qt::ReturnByValue).toImage(), hatched);
    g<QComboBox>("cbCutMode")->setCurrentIndex(2);
    EXPECT_EQ(galvo->current.subLayers[0].type, 2);
    EXPECT_NE(label->pixmap(Qt::ReturnByValue).toImage(), hatched) << "the offset fill picture";

    // The image page has a pattern label and an angle box of its own, so the redraw is checked
    // there separately.
    auto image = layer(2, 4);
    openGalvo({image.get()}, nullptr);
    const QImage scan = g<QLabel>("lblScanImgPattern")->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(scan.size(), QSize(80, 80));
    g<QSpinBox>("sbImgAngle")->setValue(45);
    EXPECT_NE(g<QLabel>("lblScanImgPattern")->pixmap(Qt::ReturnByValue).toImage(), scan);
}
