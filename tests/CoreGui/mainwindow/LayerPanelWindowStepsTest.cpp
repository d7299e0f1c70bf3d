// The layer panel in the real window: the palette's slot labels, drawn on the palette buttons and
// on the layer list's icons in a colour that reads on the slot's colour and gone once the Settings
// dialog switches them off (the program never writes a palette file of its own); the scan
// interval and support height in each display unit.
#include "LayerWindowFixture.h"

#include "CutLayer.h"
#include "LaserEvent.h"
#include "Palette.h"
#include "PaletteIcons.h"
#include "QNumEntry.h"
#include "SettingsCommandRun.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

struct Inks
{
    int black = 0;
    int white = 0;
    int other = 0; // neither the slot's colour nor black or white: the label's smoothed edge
};

Inks inksOn(const QImage &image, QRgb background)
{
    Inks inks;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            if (p == background)
                continue;
            if (p == 0xff000000u)
                ++inks.black;
            else if (p == 0xffffffffu)
                ++inks.white;
            else
                ++inks.other;
        }
    return inks;
}

class LayerPanelWindowSteps : public LayerWindowTest
{
protected:
    void TearDown() override
    {
        // The display units are the program's: mm again for the cases after these.
        if (GlobalPrefs)
            GlobalPrefs->setUnits(0);
        SetDisplayUnits(0);
        LayerWindowTest::TearDown();
    }
    QImage buttonIcon(int slot) { return paletteAction(slot)->icon().pixmap(128, 128).toImage(); }
    void runSettings(const std::function<void(Ui_SettingsDialog *)> &drive)
    {
        EXPECT_TRUE(runSettingsCommand(*window, [&](SettingsDialog *d) { drive(d->form()); }));
    }
};

} // namespace

TEST_F(LayerPanelWindowSteps, LabelsReadOnTheirSlotColourUntilSwitchedOff)
{
    QFile::remove(CachedPrefsDir() + QStringLiteral("/palette.json"));
    ASSERT_TRUE(GlobalPrefs->showPaletteLabels) << "labels are on by default";
    // 0.3 r + 0.6 g + 0.1 b: ffdb66 0.84 and f36926 0.55 take black; 0000a0 0.06 and 0c96d9 0.45 white.
    const struct
    {
        int slot;
        QRgb colour;
        bool blackInk;
    } rows[] = {
        {29, 0xffffdb66u, true},
        {9, 0xff0000a0u, false},
        {30, 0xfff36926u, true},
        {31, 0xff0c96d9u, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        const QImage big = buttonIcon(row.slot);
        EXPECT_EQ(big.pixel(2, 2) | 0xff000000u, row.colour);
        const Inks inks = inksOn(big, row.colour);
        EXPECT_GT(row.blackInk ? inks.black : inks.white, 30) << "the label is drawn";
        EXPECT_EQ(row.blackInk ? inks.white : inks.black, 0) << "in one ink only";
        // The list's small icon carries the same label, scaled down.
        const QImage small = paletteIcons[row.slot].pixmap(60, 40).toImage();
        const Inks smallInks = inksOn(small, row.colour);
        EXPECT_GT(row.blackInk ? smallInks.black : smallInks.white, 0);
    }

    // A row of the layer list shows its slot's icon in the colour column.
    addRect(9);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C09"});
    const QImage rowIcon = tree()->topLevelItem(0)->icon(1).pixmap(60, 40).toImage();
    ASSERT_FALSE(rowIcon.isNull());
    EXPECT_EQ(rowIcon.pixel(0, 0) | 0xff000000u, 0xff0000a0u);
    EXPECT_GT(inksOn(rowIcon, 0xff0000a0u).white, 0);

    runSettings([](Ui_SettingsDialog *ui) { ui->cbShowPaletteLabels->setChecked(false); });
    EXPECT_FALSE(GlobalPrefs->showPaletteLabels);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        const Inks inks = inksOn(buttonIcon(row.slot), row.colour);
        EXPECT_EQ(inks.black + inks.white + inks.other, 0) << "the button is the bare colour";
    }
    // The palette file is read, never written.
    window.reset();
    EXPECT_FALSE(QFile::exists(CachedPrefsDir() + QStringLiteral("/palette.json")));
}

// A fill layer's interval of 0.254 mm shows as 0.254 mm, as 0.01 in with inch units, and in
// millimetres again when lengths are inches but speeds millimetres; what is typed there is
// millimetres. The support height typed in inches is kept in millimetres, as no undo step.
TEST_F(LayerPanelWindowSteps, IntervalAndSupportHeightInEachDisplayUnit)
{
    CutSetting *s = vectorLayers[2];
    s->subLayers.first().type = 1;
    s->subLayers.first().interval = 0.254f;
    addRect(2);
    SendLaserEvent(LE_LayersChanged);
    auto *interval = child<QNumEntry>("sbInterval");
    auto reselect = [&] {
        tree()->clearSelection();
        selectRow(s);
        ASSERT_EQ(window->selectedCutSetting(), s);
    };
    reselect();
    EXPECT_TRUE(interval->isEnabled());
    EXPECT_EQ(interval->units(), int(QNumEntry::Units_Millimetres));
    EXPECT_NEAR(interval->value(), 0.254, 1e-6);

    runSettings([](Ui_SettingsDialog *ui) { ui->rbInSec->click(); });
    ASSERT_EQ(DisplayUnitsIndex, 2);
    reselect();
    EXPECT_EQ(interval->units(), int(QNumEntry::Units_Inches));
    EXPECT_NEAR(interval->value(), 0.01, 1e-6);

    runSettings([](Ui_SettingsDialog *ui) { ui->rbMmSec->click(); });
    ASSERT_EQ(DisplayUnitsIndex, 0);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("unitsButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return DisplayUnitsIndex == 4; }, 30000));
    reselect();
    EXPECT_EQ(child<QLabel>("lblInterval")->text(), QStringLiteral("Interval (mm)"));
    EXPECT_NEAR(interval->value(), 0.254, 1e-6);
    const int before = undoCount();
    type(interval, QStringLiteral("0.1"));
    EXPECT_FLOAT_EQ(s->subLayers.first().interval, 0.1f);
    EXPECT_EQ(undoCount(), before + 1);

    type(child<QDoubleSpinBox>("sbSupportHeight"), QStringLiteral("0.5"));
    EXPECT_NEAR(GlobalPrefs->supportHeight, 12.7f, 1e-3f);
    EXPECT_EQ(undoCount(), before + 1) << "the support height is a preference, not an edit";

    // A line layer has no interval to edit.
    s->subLayers.first().type = 0;
    SendLaserEvent(LE_LayersChanged);
    reselect();
    EXPECT_FALSE(interval->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblInterval")->isEnabled());
}

// Before anything was copied, Paste on an image layer gives it the image paste buffer's start
// values: 20 % power, Stucki dithering (mode 4) at 254 dpi; the layer keeps its name.
TEST_F(LayerPanelWindowSteps, PasteBeforeAnyCopyGivesAnImageLayerTheStartValues)
{
    CutSetting *s = imageLayers[5];
    s->subLayers.first().minPower = 5.0f;
    s->subLayers.first().maxPower = 60.0f;
    s->ditherMode = 9;
    s->dpi = 100.0f;
    addBitmap(5);
    SendLaserEvent(LE_LayersChanged);
    selectRow(s);
    ASSERT_EQ(window->selectedCutSetting(), s);
    child<QPushButton>("pbPasteCut")->click();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(s->subLayers.first().type, 4);
    EXPECT_FLOAT_EQ(s->subLayers.first().minPower, 20.0f);
    EXPECT_FLOAT_EQ(s->subLayers.first().maxPower, 20.0f);
    EXPECT_EQ(s->ditherMode, 4);
    EXPECT_FLOAT_EQ(s->dpi, 254.0f);
    EXPECT_EQ(s->name, QStringLiteral("C05"));
}

// File > New: the closed project's layers leave the list and no layer counts as used.
TEST_F(LayerPanelWindowSteps, NewProjectEmptiesTheLayerList)
{
    addRect(3);
    addRect(4);
    addBitmap(6);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames().size(), 3);
    CurrentDocument->modified = false; // nothing to save: no question before the new project
    child<QAction>("action_New")->trigger();
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    for (CutSetting *s : vectorLayers + imageLayers)
        EXPECT_EQ(s->refCount, 0) << s->name.toStdString();
}

// File > Import of an SVG whose outlines are drawn in two colours: near-red (250, 5, 5) lies 75
// from slot 2's red and lands there; (128, 64, 200) is 5275 from its nearest slot, 17, which only
// the loose match accepts; without it the colour takes the first free slot, 0.
TEST_F(LayerPanelWindowSteps, ImportedColoursLandOnTheirNearestSlot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.svg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">)"
                R"(<rect x="10" y="10" width="20" height="20" fill="none" stroke="#fa0505"/>)"
                R"(<rect x="50" y="10" width="20" height="20" fill="none" stroke="#8040c8"/></svg>)");
    }
    const struct
    {
        bool loose;
        QSet<int> landed;
    } rows[] = {{true, {2, 17}}, {false, {2, 0}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.loose);
        child<QAction>("action_New")->trigger(); // each import into an empty project
        GlobalPrefs->looseColorMatch = row.loose;
        script.answerFiles({path});
        child<QAction>("actionImport")->trigger();
        QSet<int> landed;
        for (Shape *s : CurrentDocument->allShapes(false))
            landed << paletteIndexOf(s->cutSetting);
        EXPECT_EQ(landed, row.landed);
        CurrentDocument->modified = false; // nothing to save before the next project
    }
    GlobalPrefs->looseColorMatch = Prefs().looseColorMatch;
}

// A palette file the window starts with: an empty array, one of 33 strings and an object change
// no colour; a colour with an alpha part comes in fully opaque.
TEST_F(LayerPanelWindowSteps, PaletteFileOnlyAnArrayOfOneToThirtyTwoColoursCounts)
{
    const QVector<QColor> compiled = paletteColours;
    const QString path = CachedPrefsDir() + QStringLiteral("/palette.json");
    QByteArray thirtyThree = "[";
    for (int i = 0; i < 33; ++i)
        thirtyThree += QByteArray(i ? "," : "") + "\"ff0000\"";
    thirtyThree += "]";
    const struct
    {
        const char *what;
        QByteArray file;
        QRgb slot0;
    } rows[] = {
        {"empty array", "[]", compiled[0].rgb()},
        {"33 colours", thirtyThree, compiled[0].rgb()},
        {"an object", R"({"0": "ff0000"})", compiled[0].rgb()},
        {"alpha part", R"(["80ff0000"])", 0xffff0000u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.file);
        }
        paletteColours = compiled;
        LayerWindowTest::TearDown();
        LayerWindowTest::SetUp(); // the window reads the file as it starts
        EXPECT_EQ(paletteLayers[0]->colour.rgba(), row.slot0);
        EXPECT_EQ(paletteLayers[1]->colour.rgb(), compiled[1].rgb()) << "slots beyond the file keep theirs";
        EXPECT_EQ(paletteAction(0)->icon().pixmap(128, 128).toImage().pixel(2, 2) | 0xff000000u, row.slot0 | 0xff000000u);
    }
    QFile::remove(path);
    paletteColours = compiled;
}
