#include "CutSettingEditFixture.h"

#include "CutSettingHelp.h"
#include "DeviceProfile.h"

#include <QTest>
#include <QUrl>

// Outside any namespace, as the resource macros need.
static void dropEditorPictures()
{
    Q_CLEANUP_RESOURCE(cutsettingsedit);
}

static void restoreEditorPictures()
{
    Q_INIT_RESOURCE(cutsettingsedit);
}

namespace {

using ReactionsTest = CutSettingEditTest;

QStringList openedUrls;
bool recordUrl(const QUrl &url)
{
    openedUrls << url.toString();
    return true;
}

} // namespace

TEST_F(ReactionsTest, ResolutionAndIntervalFollowEachOther)
{
    checkLinkedIntervals([this](CutSetting *s) -> CutSettingEditBase & { return open({s}, 0, nullptr); });
}

TEST_F(ReactionsTest, PowerPairsStayInOrderAndAreWrittenAtOnce)
{
    CapabilityProtocol two;
    two.lasers = 2;
    two.mask = 3;
    two.minPower = true;
    auto s = layer(1);
    s->subLayers[0].minPower = 10.0f;
    s->subLayers[0].maxPower = 40.0f;
    s->subLayers[0].minPower2 = 10.0f;
    s->subLayers[0].maxPower2 = 40.0f;
    open({s.get()}, 0, &two);
    typeAndFinish(dbox("sbMinPower"), 55.0);
    EXPECT_DOUBLE_EQ(dbox("sbMaxPower")->value(), 55.0);
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].minPower, 55.0f) << "written before OK";
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].maxPower, 55.0f);
    typeAndFinish(dbox("sbMaxPower"), 20.0);
    EXPECT_DOUBLE_EQ(dbox("sbMinPower")->value(), 20.0);
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].minPower, 20.0f);
    typeAndFinish(dbox("sbMinPower_L2"), 70.0);
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].maxPower2, 70.0f);
    typeAndFinish(dbox("sbMaxPower"), 30.0);
    EXPECT_DOUBLE_EQ(dbox("sbMinPower")->value(), 20.0) << "in order: nothing moves";
}

TEST_F(ReactionsTest, DirectionWords)
{
    auto s = layer(1);
    open({s.get()}, 0, nullptr);
    const struct { double kerf; const char *text; } kerfs[] = {{0.0, "(off)"}, {-0.1, "Inward"}, {0.2, "Outward"}};
    for (const auto &k : kerfs) {
        dbox("sbKerf")->setValue(k.kerf);
        EXPECT_EQ(w<QLabel>("lblKerfDir")->text(), QLatin1String(k.text)) << k.kerf;
    }
    const struct { const char *box, *label; } pairs[] = {{"sbZOffset", "lblZOffsetDir"},
                                                         {"sbZOffset_Scan", "lblScanZOffsetDir"},
                                                         {"sbZOffset_Img", "lblImgZOffsetDir"},
                                                         {"sbZPassStep", "lblZStepDir"},
                                                         {"sbZPassStep_Scan", "lblScanZStepDir"}};
    for (const auto &p : pairs) {
        dbox(p.box)->setValue(-1.0);
        EXPECT_EQ(w<QLabel>(p.label)->text(), QStringLiteral("Out")) << p.box;
        dbox(p.box)->setValue(1.0);
        EXPECT_EQ(w<QLabel>(p.label)->text(), QStringLiteral("In")) << p.box;
        dbox(p.box)->setValue(0.0);
        EXPECT_EQ(w<QLabel>(p.label)->text(), QStringLiteral("(none)")) << p.box;
    }
}

TEST_F(ReactionsTest, PassThroughSnapsTheAngleAndLocksTheMode)
{
    const struct { int angle, snapped; } rows[] = {{30, 0}, {50, 90}, {135, 180}, {90, 90}, {-30, 0}, {-50, -90}, {-100, -90}};
    for (const auto &r : rows) {
        auto s = layer(1, 4);
        s->ditherMode = 5;
        s->subLayers[0].angle = float(r.angle);
        open({s.get()}, 0, nullptr);
        w<QCheckBox>("cbPassThrough")->click();
        EXPECT_EQ(ibox("sbImgAngle")->value(), r.snapped) << r.angle;
        EXPECT_EQ(w<QComboBox>("cbImgMode")->currentIndex(), 0);
        EXPECT_FALSE(w<QWidget>("cbImgMode")->isEnabled());
        EXPECT_FALSE(w<QWidget>("sbImgDPI")->isEnabled());
        w<QCheckBox>("cbPassThrough")->click();
        EXPECT_TRUE(w<QWidget>("cbImgMode")->isEnabled());
        EXPECT_TRUE(w<QWidget>("sbImgDPI")->isEnabled());
    }
}

TEST_F(ReactionsTest, GrayscaleEnablesMinimumPowerOnDevicesWithoutIt)
{
    CapabilityProtocol gcode;
    gcode.minPower = false;
    CapabilityProtocol dsp;
    dsp.minPower = true;
    auto s = layer(1, 4);
    open({s.get()}, 0, &gcode);
    auto *mode = w<QComboBox>("cbImgMode");
    mode->setCurrentIndex(9);
    EXPECT_TRUE(w<QWidget>("sbMinPower")->isEnabled());
    EXPECT_FALSE(w<QWidget>("rbMergeAll_Image")->isEnabled());
    mode->setCurrentIndex(0);
    EXPECT_FALSE(w<QWidget>("sbMinPower")->isEnabled());
    EXPECT_TRUE(w<QWidget>("sbRampLength_Image")->isEnabled());
    mode->setCurrentIndex(7);
    EXPECT_TRUE(w<QWidget>("sbHalftoneCells")->isEnabled());
    EXPECT_FALSE(w<QWidget>("sbRampLength_Image")->isEnabled());
    open({s.get()}, 0, &dsp);
    w<QComboBox>("cbImgMode")->setCurrentIndex(0);
    EXPECT_TRUE(w<QWidget>("sbMinPower")->isEnabled()) << "left alone where every cut has a minimum";
}

TEST_F(ReactionsTest, OverscanDistance)
{
    CapabilityProtocol gcode;
    gcode.overscan = true;
    CapabilityProtocol dsp;
    auto s = layer(1, 1);
    s->subLayers[0].speed = 100.0f;
    s->subLayers[0].overscan = false;
    open({s.get()}, 0, &gcode);
    w<QCheckBox>("cbOverscan")->click();
    EXPECT_TRUE(w<QWidget>("sbOverscan")->isEnabled());
    EXPECT_EQ(w<QLabel>("lblOverscanSuffix")->text(), QStringLiteral("2.50mm"));
    dbox("sbSpeed")->setValue(200.0);
    EXPECT_EQ(w<QLabel>("lblOverscanSuffix")->text(), QStringLiteral("5.00mm"));
    w<QCheckBox>("cbOverscan")->click();
    EXPECT_EQ(w<QLabel>("lblOverscanSuffix")->text(), QString());

    open({s.get()}, 0, &dsp);
    w<QLabel>("lblOverscanSuffix")->setText(QStringLiteral("as it was"));
    w<QCheckBox>("cbOverscan")->click();
    EXPECT_EQ(w<QLabel>("lblOverscanSuffix")->text(), QStringLiteral("as it was")) << "not updated on a DSP";
}

TEST_F(ReactionsTest, ScanPatternIsMirroredOnAMachineMirroredOnOneAxis)
{
    CapabilityProtocol device;
    DeviceProfile profile;
    device.profile = &profile;
    auto s = layer(1, 1);
    s->subLayers[0].angle = 30.0f;
    auto pattern = [&](bool mirrorX, bool mirrorY) {
        profile.MirrorX = mirrorX;
        profile.MirrorY = mirrorY;
        open({s.get()}, 0, &device);
        return w<QLabel>("lblScanVecPattern")->pixmap(Qt::ReturnByValue).toImage();
    };
    const QImage plain = pattern(false, false);
    ASSERT_EQ(plain.size(), QSize(110, 110));
    const QImage mirrored = pattern(true, false);
    const QImage both = pattern(true, true);
    EXPECT_NE(mirrored, plain);
    // Mirrored means drawn as the plain picture seen in a vertical mirror.
    int differing = 0;
    const QImage flipped = plain.mirrored(true, false);
    for (int y = 0; y < 110; y += 5)
        for (int x = 0; x < 110; x += 5)
            differing += qAbs(qGray(flipped.pixel(x, y)) - qGray(mirrored.pixel(x, y))) > 60 ? 1 : 0;
    EXPECT_LT(differing, 10);
    EXPECT_EQ(both, plain) << "mirrored on both axes the pattern reads as it is";

    open({s.get()}, 0, nullptr);
    const QImage image = [&] {
        auto img = layer(2, 4);
        open({img.get()}, 0, nullptr);
        return w<QLabel>("lblScanImgPattern")->pixmap(Qt::ReturnByValue).toImage();
    }();
    EXPECT_EQ(image.size(), QSize(80, 80));
}

TEST_F(ReactionsTest, DitherPreviewShowsTheModeAndItsText)
{
    auto s = layer(1, 4);
    s->ditherMode = 3;
    open({s.get()}, 0, nullptr);
    EXPECT_EQ(dialog->ditherPreviewImage.size(), QSize(384, 138));
    EXPECT_EQ(dialog->ditherPreviewImage.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(w<QLabel>("lblDitherDesc")->text().startsWith(QStringLiteral("Dithered: Floyd-Steinberg")));
    const QImage dithered = w<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(dithered.size(), QSize(384, 138));
    w<QComboBox>("cbImgMode")->setCurrentIndex(0);
    EXPECT_TRUE(w<QLabel>("lblDitherDesc")->text().contains(QStringLiteral("outside of Zentrel")));
    const QImage threshold = w<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_NE(threshold, dithered);
    // Thresholding at 128 turns the dark left end black and the bright right end white.
    EXPECT_EQ(qGray(threshold.pixel(5, 5)), 0);
    EXPECT_EQ(qGray(threshold.pixel(378, 5)), 255);

    dropEditorPictures();
    dialog = std::make_unique<CutSettingEdit>(&prefs);
    QPixmap before(10, 10);
    before.fill(Qt::green);
    w<QLabel>("lblDitherPreview")->setPixmap(before);
    dialog->setLayers({s.get()}, 0, nullptr);
    EXPECT_TRUE(dialog->ditherPreviewImage.isNull());
    EXPECT_EQ(w<QLabel>("lblDitherPreview")->pixmap(Qt::ReturnByValue).toImage(), before.toImage())
        << "a missing sample leaves the preview as it was";
    restoreEditorPictures();
}

TEST_F(ReactionsTest, F1OpensTheCutSettingsHelpPage)
{
    openedUrls.clear();
    const auto previousOpener = CutSettingHelp::openUrl;
    const QString previousSite = CutSettingHelp::siteAddress;
    CutSettingHelp::openUrl = &recordUrl;
    auto s = layer(1);
    open({s.get()}, 0, nullptr);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_TRUE(openedUrls.isEmpty()) << "no site set, nothing opened";
    CutSettingHelp::siteAddress = QStringLiteral("https://help.invalid");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_EQ(openedUrls, QStringList{QStringLiteral("https://help.invalid/UI/CutSettings/index.html")});
    CutSettingHelp::openUrl = previousOpener;
    CutSettingHelp::siteAddress = previousSite;
}
