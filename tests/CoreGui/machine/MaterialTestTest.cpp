// The material test: the grid the generator builds from plain settings, the dialog's fields and
// output on a recording device, and the presets with their files.
#include "MaterialTest_Galvo.h"

#include "AppFolders.h"
#include "CutLayer.h"
#include "CutSettingEditBase.h"
#include "CutSetting.h"
#include "DialogDriving.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "JsonVariantFile.h"
#include "MaterialTestGenerator.h"
#include "MaterialTestPresets.h"
#include "PatternTestRig.h"
#include "PresetCollection.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RecordingGalvoProtocol.h"
#include "RectShape.h"
#include "TextShape.h"
#include "UndoManager.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using DialogDriving::w;

namespace {

// A device for the dialog: a galvo or not, with the capabilities the test lists depend on.
class TestDevice : public RecordingGalvoProtocol
{
public:
    // The capability answers are plain fields, so a test sets them before open() hands the device
    // to the dialog. Left alone they describe a galvo with frequency and pulse width control.
    // Whether the device is a galvo at all is the base class's own galvo field.
    bool frequency = true;
    bool qPulse = true;
    bool uv = false;
    bool gcode = false;
    QString type = QStringLiteral("Recording galvo");

    bool SupportsFrequency() override { return frequency; }
    bool SupportsPulseWidth() override { return qPulse; }
    bool FinePulseWidth() override { return uv; }
    bool IsGCodeBased() override { return gcode; }
    QString DeviceTypeName() override { return type; }
};

// Walks the sibling chain from the first child, so the list keeps the group's own order. Tests
// index into that order, and the pointers still belong to the group.
QVector<Shape *> children(GroupShape *g)
{
    QVector<Shape *> out;
    for (Shape *s = g->firstChild(); s; s = s->nextShape())
        out.append(s);
    return out;
}

// The border is a RectShape too and the last one in the group, so it is collected with the cells
// and then dropped. The group must hold at least one rectangle, because removeLast() needs a list
// that is not empty. Cells come in generation order, which is also their layer order.
QVector<RectShape *> cellsOf(GroupShape *g)
{
    QVector<RectShape *> cells;
    for (Shape *s : children(g))
        if (auto *r = dynamic_cast<RectShape *>(s))
            cells.append(r);
    cells.removeLast(); // the border
    return cells;
}

// Texts in group order: the title if there is one, the parameter line, the two axis captions, the
// row labels, then the column labels.
QStringList textsOf(GroupShape *g)
{
    QStringList out;
    for (Shape *s : children(g))
        if (auto *t = dynamic_cast<TextShape *>(s))
            out.append(t->text);
    return out;
}

// Owns one generated result: the group with its shapes, and the settings those shapes point to.
// Use a fresh one for each generate() call, since a second result would overwrite the pointers
// without deleting the first, and pass it by reference, since a copy would delete everything
// twice.
struct Generated
{
    MaterialTestResult r;
    ~Generated()
    {
        delete r.group;
        qDeleteAll(r.settings);
    }
};

// The common starting layout, which tests then alter. Rows vary speed from 100 to 1000 with cells
// 5 mm high, columns vary power from 10 to 100 with cells 4 mm wide, and the whole is centred on
// (55, 40).
MaterialTestLayout galvoLayout(int rows, int columns)
{
    MaterialTestLayout l;
    l.galvo = true;
    l.supportsFrequency = true;
    l.supportsQPulse = true;
    // The values are count, parameter number, first value, last value and cell size. The parameter
    // numbers used throughout are 0 speed, 1 power, 2 interval, 3 passes, 4 frequency and 5
    // Q-pulse.
    l.rows = {rows, 0, 100.0f, 1000.0f, 5.0f};
    l.columns = {columns, 1, 10.0f, 100.0f, 4.0f};
    l.centreX = 55.0f;
    l.centreY = 40.0f;
    return l;
}

// Runs the generator without a dialog. The three settings keep their defaults, so printed values
// such as 20.0 KHz and 200.00 ns come from a freshly constructed CutSetting.
class MaterialTestGrid : public PatternDialogTest
{
protected:
    void generate(const MaterialTestLayout &l, Generated &g) { g.r = MaterialTestGenerator::generate(l, material, text, border); }
    CutSetting material;
    CutSetting text;
    CutSetting border;
};

} // namespace

TEST_F(MaterialTestGrid, CellsTakeTheirValuesByPositionAndLayersInBurnOrder)
{
    // Speed burns high end first: the last row gets layers 0.., values stay where they lie.
    Generated g;
    generate(galvoLayout(2, 3), g);
    const QVector<RectShape *> cells = cellsOf(g.r.group);
    ASSERT_EQ(cells.size(), 6);
    // Six cell settings come first, then one for the texts and one for the border: 6 + 2 = 8. The
    // border's is last, which other tests rely on through settings.last().
    ASSERT_EQ(g.r.settings.size(), 8);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CutSetting *s = cells[i]->cutSetting;
        EXPECT_EQ(s->layer->index, i);
        EXPECT_EQ(s->layer->kind, 1);
        EXPECT_EQ(s->priority, i);
        EXPECT_TRUE(s->doOutput);
        // Generation order: row 1 (1000 mm/s) first, columns 10, 55, 100 %.
        const int row = i < 3 ? 1 : 0;
        const int column = i % 3;
        EXPECT_FLOAT_EQ(s->subLayers[0].speed, row ? 1000.0f : 100.0f);
        // Three columns from 10 to 100 give a step of (100 - 10) / 2 = 45, hence 10, 55 and 100.
        EXPECT_FLOAT_EQ(s->subLayers[0].maxPower, 10.0f + 45.0f * float(column));
        EXPECT_FLOAT_EQ(s->subLayers[0].minPower2, 10.0f + 45.0f * float(column));
        // Cells 4 x 5 mm, 0.3 mm apart on a galvo, before the group moves onto the centre.
        EXPECT_FLOAT_EQ(cells[i]->transform.dx, 4.3f * float(column));
        // Row 1 takes layers 0 to 2 yet still lies at 5.3, while row 0 takes layers 3 to 5 and
        // lies at 0. Burn order changes the layer numbers, not the place of a value on the
        // material.
        EXPECT_FLOAT_EQ(cells[i]->transform.dy, 5.3f * float(row));
    }
    EXPECT_EQ(g.r.settings[6]->layer->index, 6) << "texts";
    EXPECT_EQ(g.r.settings[7]->layer->index, 7) << "border";
}

TEST_F(MaterialTestGrid, ChildrenComeTitleFirstAndBorderLast)
{
    MaterialTestLayout l = galvoLayout(2, 3);
    l.title = QStringLiteral("  Birch 3 mm ");
    Generated g;
    generate(l, g);
    const QStringList texts = textsOf(g.r.group);
    // One title, one parameter line, two axis captions, two row labels and three column labels
    // make 9. The indices used below follow from this order, and without a title they all move
    // down by one.
    ASSERT_EQ(texts.size(), 1 + 1 + 2 + 2 + 3);
    EXPECT_EQ(texts[0], QStringLiteral("Birch 3 mm"));
    // Speed and power are missing from this line because the axes vary them, and the interval
    // because the default setting has no fill pass. What remains is what stays the same for the
    // whole grid.
    EXPECT_EQ(texts[1], QStringLiteral("Passes:  1  Frequency:  20.0 KHz\nQ-Pulse:  200.00 ns"));
    EXPECT_EQ(texts[2], QStringLiteral("Speed (mm/s)"));
    EXPECT_EQ(texts[3], QStringLiteral("Power (%)"));
    EXPECT_EQ(texts.mid(4, 2), (QStringList{"1000", "100"})) << "row labels, last row first";
    EXPECT_EQ(texts.mid(6), (QStringList{"100.0", "55.0", "10.0"})) << "column labels, last first";
    const QVector<Shape *> all = children(g.r.group);
    EXPECT_NE(dynamic_cast<RectShape *>(all.last()), nullptr);
    // The border rectangle uses the last setting in the result, so the user can switch it off or
    // edit it apart from the cells and texts.
    EXPECT_EQ(all.last()->cutSetting, g.r.settings.last());

    Generated blank;
    // The title is trimmed before it is tested for being empty, so three blanks count as no title
    // and the list is one text shorter.
    l.title = QStringLiteral("   ");
    generate(l, blank);
    EXPECT_EQ(textsOf(blank.r.group).size(), texts.size() - 1) << "a title of blanks adds nothing";
}

// With a single row and column there are no steps between first and last, so a division by count -
// 1 would be a division by zero. The one cell must take the first value of each axis, 100 mm/s at
// 10 %, and the labels must say the same.
TEST_F(MaterialTestGrid, OneByOneIsOneCellAtBothMinimums)
{
    Generated g;
    generate(galvoLayout(1, 1), g);
    const QVector<RectShape *> cells = cellsOf(g.r.group);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_FLOAT_EQ(cells[0]->cutSetting->subLayers[0].speed, 100.0f);
    EXPECT_FLOAT_EQ(cells[0]->cutSetting->subLayers[0].maxPower, 10.0f);
    const QStringList texts = textsOf(g.r.group);
    // With one label on each axis, the last two texts are the row label and then the column label.
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{"100", "10.0"}));
}

// Checked for both kinds of laser, because the gap between cells differs and so does the size of
// the content that the border has to enclose.
TEST_F(MaterialTestGrid, BorderLiesThreeMillimetresOutsideAndOnTheCentre)
{
    for (bool galvo : {true, false}) {
        SCOPED_TRACE(galvo);
        MaterialTestLayout l = galvoLayout(3, 4);
        l.galvo = galvo;
        l.title = QStringLiteral("Title");
        Generated g;
        generate(l, g);
        const QVector<Shape *> all = children(g.r.group);
        Rect2 inner = all.first()->boundingBox();
        // Joins the boxes of everything but the border, starting from the first child. The border
        // adds 3 mm on each side of that, so its corner moves by 3 and its width and height grow
        // by 6.
        for (int i = 1; i < all.size() - 1; ++i)
            inner.include(all[i]->boundingBox());
        const Rect2 frame = all.last()->boundingBox();
        EXPECT_NEAR(frame.x, inner.x - 3.0f, 1e-3);
        EXPECT_NEAR(frame.y, inner.y - 3.0f, 1e-3);
        EXPECT_NEAR(frame.width, inner.width + 6.0f, 1e-3);
        EXPECT_NEAR(frame.height, inner.height + 6.0f, 1e-3);
        // The border is what lies on the layout's centre, not the cell grid. Titles and labels
        // take up room on some sides only, so the grid itself can sit off centre.
        EXPECT_NEAR(frame.center().x, 55.0f, 1e-3);
        EXPECT_NEAR(frame.center().y, 40.0f, 1e-3);
        // The gap between cells: 0.3 mm on a galvo, 1.5 mm on other lasers.
        const QVector<RectShape *> cells = cellsOf(g.r.group);
        // Cells 0 and 1 are neighbours in the same row, so their distance is width plus gap: 4 +
        // 0.3 = 4.3 or 4 + 1.5 = 5.5.
        EXPECT_NEAR(std::fabs(cells[1]->transform.dx - cells[0]->transform.dx), galvo ? 4.3f : 5.5f, 1e-4);
    }
}

// A range of 900 needs no decimals for speed, while a range of 5 gets one, or neighbouring labels
// could read alike. The interval gains two more when shown in inches on a galvo, from 4 to 6, as
// the numbers get 25.4 times smaller. Q-pulse shows two even over a span of 350.
TEST_F(MaterialTestGrid, LabelDecimalsFollowTheTableTheRangeAndTheUnits)
{
    struct Case
    {
        const char *what;
        int units;
        bool galvo;
        int param;
        float first, last;
        int decimals;
    };
    const Case cases[] = {
        {"speed 100-1000", 0, true, 0, 100, 1000, 0},
        {"speed 100-105 spans under 10", 0, true, 0, 100, 105, 1},
        {"passes 1-5", 0, false, 3, 1, 5, 1},
        {"galvo interval in mm", 0, true, 2, 0.001f, 0.01f, 4},
        {"galvo interval in inches", 2, true, 2, 0.001f, 0.01f, 6},
        {"plain interval in inches", 3, false, 2, 0.05f, 0.15f, 5},
        {"q-pulse", 0, true, 5, 50, 400, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplayUnits(c.units);
        EXPECT_EQ(MaterialTestGenerator::labelDecimals(c.galvo, c.param, c.first, c.last), c.decimals);
    }
    // The display units are global and the last case may have left them elsewhere, so they are put
    // back before labels in mm/s are generated.
    SetDisplayUnits(0);
    MaterialTestLayout l = galvoLayout(4, 2);
    l.rows.last = 105.0f;
    Generated g;
    generate(l, g);
    // Without a title the row labels start at index 3. Four rows over 100 to 105 step by 5 / 3,
    // giving 100, 101.67, 103.33 and 105, listed last row first and rounded to one decimal.
    EXPECT_EQ(textsOf(g.r.group).mid(3, 4), (QStringList{"105.0", "103.3", "101.7", "100.0"}));
}

// The border in the result stays in millimetres whatever the display units are, and only the text
// is converted. That is why the inch case divides by 25.4 before formatting.
TEST_F(MaterialTestGrid, OutputSizeShowsOneDecimalInMillimetresThreeInInches)
{
    Generated mm;
    generate(galvoLayout(2, 2), mm);
    const Rect2 b = mm.r.border;
    EXPECT_EQ(mm.r.outputSize, QStringLiteral("Output Size: %1 x %2 mm")
                                   .arg(double(b.width), 0, 'f', 1)
                                   .arg(double(b.height), 0, 'f', 1));
    // The units are global state read while generating, so this must come after the first result
    // and before the second.
    SetDisplayUnits(2);
    Generated in;
    generate(galvoLayout(2, 2), in);
    EXPECT_EQ(in.r.outputSize, QStringLiteral("Output Size: %1 x %2 in")
                                   .arg(double(in.r.border.width / 25.4f), 0, 'f', 3)
                                   .arg(double(in.r.border.height / 25.4f), 0, 'f', 3));
}

TEST_F(MaterialTestGrid, MirroredAxesTurnTheColumnLabels)
{
    struct Case
    {
        float mx, my;
        float m12; // of the turned label: -sin(a) times the 0.75 y scale
    };
    // One mirrored axis turns +90 degrees (sin 1), none or both -90 degrees.
    for (const Case c : {Case{1, 1, 0.75f}, Case{-1, 1, -0.75f}, Case{1, -1, -0.75f}, Case{-1, -1, 0.75f}}) {
        SCOPED_TRACE(testing::Message() << c.mx << " " << c.my);
        MaterialTestLayout l = galvoLayout(1, 2);
        l.mirrorX = c.mx;
        l.mirrorY = c.my;
        Generated g;
        generate(l, g);
        // There is no title and only one row, so the children are the parameter line, two
        // captions, one row label and then the first column label at index 4.
        Shape *firstColumnLabel = children(g.r.group)[4];
        EXPECT_NEAR(firstColumnLabel->transform.m12, c.m12, 1e-5);
        // The second cell lies on the mirrored side.
        EXPECT_GT(cellsOf(g.r.group)[1]->transform.dx * c.mx, 0.0f);
    }
}

// applyParamValue takes a value in display units and the decimals of its label, rounds it as the
// label does, then converts it to what the layer stores. What is burned therefore matches what is
// printed next to the cell: 22.857 with one decimal reads 22.9 and becomes 22900 Hz.
TEST_F(MaterialTestGrid, EveryVariedValueReachesPassZeroAsTheLabelReadsIt)
{
    struct Case
    {
        const char *what;
        int units;
        int param;
        float value;
        int decimals;
        std::function<bool(const SubLayer &)> check;
    };
    // The unit conversions are 600 mm/min / 60 = 10 mm/s and 0.01 in x 25.4 = 0.254 mm. The 17.5
    // passes come from 1 + 99 / 6, the second of seven rows.
    const Case cases[] = {
        {"mm/min speed", 1, 0, 600.0f, 0, [](const SubLayer &s) { return std::fabs(s.speed - 10.0f) < 1e-4f; }},
        {"power sets all four", 0, 1, 55.0f, 1,
         [](const SubLayer &s) { return s.minPower == 55 && s.maxPower == 55 && s.minPower2 == 55 && s.maxPower2 == 55; }},
        {"interval in inches", 2, 2, 0.01f, 6, [](const SubLayer &s) { return std::fabs(s.interval - 0.254f) < 1e-5f; }},
        // 1-100 over 7 rows: the second reads "18", so it burns 18 passes, not 17.
        {"passes round", 0, 3, 17.5f, 0, [](const SubLayer &s) { return s.numPasses == 18; }},
        // 2.3 kHz is 2299.9998 Hz in floats; the label says 2.3.
        {"frequency rounds", 0, 4, 2.3f, 1, [](const SubLayer &s) { return s.frequency == 2300; }},
        {"frequency as labelled", 0, 4, 22.857f, 1, [](const SubLayer &s) { return s.frequency == 22900; }},
        {"fine q-pulse kept", 0, 5, 0.05f, 2, [](const SubLayer &s) { return std::fabs(s.QPulseWidth - 0.05f) < 1e-6f; }},
        {"q-pulse as labelled", 0, 5, 88.8889f, 2, [](const SubLayer &s) { return std::fabs(s.QPulseWidth - 88.89f) < 1e-4f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplayUnits(c.units);
        CutSetting s;
        MaterialTestGenerator::applyParamValue(s, c.param, c.value, c.decimals);
        EXPECT_TRUE(c.check(s.subLayers[0]));
    }
    CutSetting untouched;
    const CutSetting before(untouched);
    // No parameter has the number 9. The copy taken beforehand lets diff() compare the whole
    // setting, so a stray write to a field not named here would show up too.
    MaterialTestGenerator::applyParamValue(untouched, 9, 1.0f, 0);
    EXPECT_TRUE(untouched.diff(before).isEmpty()) << "an unknown number changes nothing";
}

// A parameter is listed if the device can set it and neither axis varies it. In the last case the
// axes take power and passes, so speed appears with frequency. A UV galvo lists no power even
// where power is not varied. The strings are compared exactly, with their double blanks and line
// breaks.
TEST_F(MaterialTestGrid, ParameterLineListsWhatTheDeviceCanVary)
{
    struct Case
    {
        const char *what;
        bool galvo, uv, frequency, qPulse, fill;
        int rows, columns;
        const char *line;
    };
    const Case cases[] = {
        {"galvo", true, false, true, true, false, 0, 1, "Passes:  1  Frequency:  20.0 KHz\nQ-Pulse:  100.00 ns"},
        {"galvo with fill", true, false, true, true, true, 0, 1,
         "Interval:  0.1000 mm  Passes:  1\nFrequency:  20.0 KHz  Q-Pulse:  100.00 ns"},
        {"uv galvo", true, true, false, false, false, 0, 3, ""},
        {"uv galvo varying speed and passes", true, true, false, true, false, 0, 3, "Q-Pulse:  100.00 ns"},
        {"plain laser", false, false, false, false, false, 0, 1, "Passes:  1\n"},
        {"plain laser with frequency", false, false, true, false, false, 1, 3, "Speed:  100 mm/s\n  Frequency:  20.0 KHz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CutSetting m;
        m.subLayers[0].QPulseWidth = 100.0f;
        m.subLayers[0].frequency = 20000;
        m.subLayers[0].interval = 0.1f;
        // The first pass stays a line and the fill is appended as a second one. The interval
        // appears only in this case, so one fill among the passes is enough to bring it in.
        if (c.fill) {
            SubLayer fill;
            fill.type = 1;
            m.subLayers.append(fill);
        }
        MaterialTestLayout l;
        l.galvo = c.galvo;
        l.uv = c.uv;
        l.supportsFrequency = c.frequency;
        l.supportsQPulse = c.qPulse;
        l.rows.param = c.rows;
        l.columns.param = c.columns;
        EXPECT_EQ(MaterialTestGenerator::parameterLine(l, m), QString::fromUtf8(c.line));
    }
}

// --- the dialog --------------------------------------------------------------------------

namespace {

// Opens the real dialog on a recording host and device, with its own document, undo history and
// temporary preset folder. The dialog gets pointers to the members below, so tests look at those
// directly to see what it changed. A dialog held in a test body is destroyed before these members
// are.
class MaterialTestDialog : public PatternDialogTest
{
protected:
    void SetUp() override
    {
        PatternDialogTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The current document is a global pointer that other tests also see. It is remembered
        // here and put back in TearDown, or it would point to a destroyed member after this test.
        previousDocument = CurrentDocument;
        CurrentDocument = &document;
        // Known output flags to start from: the border begins switched off, so a test can see an
        // edit or a preset change it.
        text.doOutput = true;
        border.doOutput = false;
    }
    void TearDown() override
    {
        CurrentDocument = previousDocument;
        PatternDialogTest::TearDown();
    }
    // Builds the dialog in the order it needs. The preset path is set before the list is filled,
    // so the temporary file is read and not the user's own, and everything else is in place before
    // show(), after which tests expect a generated result. A test that needs a preset file, a
    // device capability or a start mode must therefore set it up before calling this.
    std::unique_ptr<MaterialTest_Galvo> open(Protocol *p)
    {
        auto d = std::make_unique<MaterialTest_Galvo>();
        d->userPresetPath = home.filePath(QStringLiteral("material_test_presets.ztmt"));
        d->fillPresetList();
        d->setProtocol(p);
        d->setHost(&host);
        d->setPrefs(&prefs);
        d->setUndoManager(&undo);
        d->setBaseSettings(&material, &text, &border);
        d->show();
        return d;
    }
    // Returns the parameter numbers stored with the rows, not their texts, so the tests do not
    // depend on the wording.
    QList<int> listed(MaterialTest_Galvo &d, const char *name)
    {
        QList<int> out;
        auto *box = w<QComboBox>(d, name);
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemData(i).toInt());
        return out;
    }
    // With no current row Qt returns an invalid value, which converts to 0. An empty choice
    // therefore reads as speed here, and tests that care about the difference check currentIndex()
    // as well.
    int chosen(MaterialTest_Galvo &d, const char *name) { return w<QComboBox>(d, name)->currentData().toInt(); }

    QTemporaryDir home;
    ProjectDocument document;
    ProjectDocument *previousDocument = nullptr;
    UndoManager undo;
    TestDevice galvo;
    CutSetting material;
    CutSetting text;
    CutSetting border;
};

} // namespace

TEST_F(MaterialTestDialog, FirstShowVariesSpeedByRowsAndPowerByColumns)
{
    auto d = open(&galvo);
    EXPECT_EQ(chosen(*d, "cbYParam"), 0);
    EXPECT_EQ(chosen(*d, "cbXParam"), 1);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYMin")->value(), 100.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYMax")->value(), 1000.0);
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbYMin")->suffix(), QStringLiteral("mm/s"));
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbXMax")->suffix(), QStringLiteral("%"));
    ASSERT_NE(d->result(), nullptr);
    // Both axes start with ten steps, so the grid has 10 x 10 cells. The ASSERT before it keeps a
    // missing result from being dereferenced.
    EXPECT_EQ(cellsOf(d->result()).size(), 100);
    EXPECT_TRUE(w<QLabel>(*d, "lblOutputSize")->text().startsWith(QStringLiteral("Output Size: ")));
    EXPECT_EQ(w<QPushButton>(*d, "pbSave")->text(), QStringLiteral("Save Galvo job"));
}

// Choosing on one axis what the other already varies moves the other one on to its next entry and
// loads that parameter's default range. Here the columns take speed from the rows, which go to
// power and start at 10.
TEST_F(MaterialTestDialog, TheTwoAxesNeverVaryTheSameParameter)
{
    auto d = open(&galvo);
    auto *columns = w<QComboBox>(*d, "cbXParam");
    auto *rows = w<QComboBox>(*d, "cbYParam");
    columns->setCurrentIndex(0);
    EXPECT_EQ(chosen(*d, "cbXParam"), 0);
    EXPECT_EQ(chosen(*d, "cbYParam"), 1) << "the rows move on";
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYMin")->value(), 10.0) << "with the power defaults";
    // The rows go to the last entry first, without a clash as the columns still vary speed. When
    // the columns then choose the same entry there is no next one, so the rows step back by one.
    rows->setCurrentIndex(rows->count() - 1);
    columns->setCurrentIndex(columns->count() - 1);
    EXPECT_EQ(rows->currentIndex(), rows->count() - 2) << "back from the last";
}

// Frequency is listed when the device supports it, Q-pulse only if the device is a galvo as well,
// and power is left out for a UV galvo. The step count goes up to 40 on galvos and G-code devices
// and to 11 on the other lasers.
TEST_F(MaterialTestDialog, ListsFollowWhatTheDeviceSupports)
{
    struct Case
    {
        const char *what;
        bool galvoDevice, frequency, qPulse, uv, gcode;
        QList<int> params;
        int maxCount;
    };
    const Case cases[] = {
        {"galvo", true, true, true, false, false, {0, 1, 2, 3, 4, 5}, 40},
        {"galvo without q-pulse", true, true, false, false, false, {0, 1, 2, 3, 4}, 40},
        {"uv galvo", true, true, true, true, false, {0, 2, 3, 4, 5}, 40},
        {"dsp with frequency", false, true, true, false, false, {0, 1, 2, 3, 4}, 11},
        {"dsp", false, false, true, false, false, {0, 1, 2, 3}, 11},
        {"g-code", false, false, false, false, true, {0, 1, 2, 3}, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case, declared before its dialog, so the dialog is gone before the
        // device it points to.
        TestDevice device;
        device.galvo = c.galvoDevice;
        device.frequency = c.frequency;
        device.qPulse = c.qPulse;
        device.uv = c.uv;
        device.gcode = c.gcode;
        auto d = open(&device);
        EXPECT_EQ(listed(*d, "cbYParam"), c.params);
        EXPECT_EQ(listed(*d, "cbXParam"), c.params);
        EXPECT_EQ(w<QSpinBox>(*d, "sbXCount")->maximum(), c.maxCount);
        EXPECT_EQ(w<QSpinBox>(*d, "sbYCount")->maximum(), c.maxCount);
    }
}

// A null device is a valid state: the lists hold just the four parameters common to lasers without
// frequency or Q-pulse control, and a grid is still generated. Pause and Stop must cope with
// having nothing to talk to, and the button must not change to Resume.
TEST_F(MaterialTestDialog, WithoutADeviceItIsLaidOutForAPlainLaserAndPauseDoesNothing)
{
    auto d = open(nullptr);
    EXPECT_EQ(listed(*d, "cbYParam"), (QList<int>{0, 1, 2, 3}));
    ASSERT_NE(d->result(), nullptr);
    QTest::mouseClick(w<QPushButton>(*d, "pbPause"), Qt::LeftButton);
    QTest::mouseClick(w<QPushButton>(*d, "pbStop"), Qt::LeftButton);
    EXPECT_EQ(w<QPushButton>(*d, "pbPause")->text(), QStringLiteral("Pause"));
}

TEST_F(MaterialTestDialog, CentreNeedsAbsoluteCoordinatesOnPlainLasers)
{
    TestDevice dsp;
    dsp.galvo = false;
    // Any mode but absolute coordinates would do. It is set before the dialog opens because the
    // fields are enabled or disabled by then.
    host.startMode = 0;
    auto d = open(&dsp);
    EXPECT_FALSE(w<QDoubleSpinBox>(*d, "sbXCenter")->isEnabled());
    EXPECT_EQ(w<QDoubleSpinBox>(*d, "sbYCenter")->toolTip(),
              QStringLiteral("Origin mode must be 'Absolute Coords' to enable this setting."));
    auto g = open(&galvo);
    EXPECT_TRUE(w<QDoubleSpinBox>(*g, "sbXCenter")->isEnabled()) << "a galvo's centre is always free";
}

TEST_F(MaterialTestDialog, GalvoCentreStartsInTheMiddleOfASquareField)
{
    // The profile is wider than it is high on purpose. Both centres must be 110 / 2 = 55, since
    // the field is taken as a square of the width; using the height would give 35.
    DeviceProfile profile;
    profile.Width = 110.0f;
    profile.Height = 70.0f;
    galvo.profile = &profile;
    auto d = open(&galvo);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbXCenter")->value(), 55.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYCenter")->value(), 55.0);
    // The profile is local to this test but the device belongs to the fixture and lives longer, so
    // the pointer is cleared before it can dangle.
    galvo.profile = nullptr;
}

TEST_F(MaterialTestDialog, SaveButtonAndHeightsDependOnTheDeviceType)
{
    // A device that cannot save files gets no save button at all, rather than a disabled one.
    galvo.savesFiles = false;
    auto d = open(&galvo);
    EXPECT_FALSE(w<QPushButton>(*d, "pbSave")->isVisible());
    EXPECT_FALSE(w<QDoubleSpinBox>(*d, "sbMaterialHeight")->isVisible());

    TestDevice kivlaser;
    kivlaser.galvo = false;
    kivlaser.type = QStringLiteral("Kivlaser Pro");
    // Set before opening, since the field takes its first value from the document. From then on an
    // edit goes the other way, into the document and through the undo history.
    document.materialHeight = 3.0f;
    auto k = open(&kivlaser);
    auto *thickness = w<QDoubleSpinBox>(*k, "sbMaterialHeight");
    ASSERT_TRUE(thickness->isVisible());
    EXPECT_DOUBLE_EQ(thickness->value(), 3.0);
    thickness->setValue(4.5);
    EXPECT_FLOAT_EQ(document.materialHeight, 4.5f);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_FLOAT_EQ(document.materialHeight, 3.0f) << "one undo step";
    EXPECT_FALSE(undo.canUndo());
}

// The grid relies on its layer order, so options that reorder or filter cuts are off while it is
// sent. The host notes the options as they are at each output, which lets the test see them off
// during the call and on again afterwards. Preview, start and save arrive as modes 4, 1 and 3.
TEST_F(MaterialTestDialog, OutputTurnsTheReorderingOptionsOffAndBackOn)
{
    auto d = open(&galvo);
    for (const char *button : {"pbPreview", "pbStart", "pbSave"})
        QTest::mouseClick(w<QPushButton>(*d, button), Qt::LeftButton);
    ASSERT_EQ(host.outputs.size(), 3);
    EXPECT_EQ(host.outputs[0].mode, 4);
    EXPECT_EQ(host.outputs[1].mode, 1);
    EXPECT_EQ(host.outputs[2].mode, 3);
    for (const RecordingOutputHost::Output &o : host.outputs) {
        EXPECT_EQ(o.shapeCount, 1) << "the one group";
        EXPECT_FALSE(o.optimize || o.showPosition || o.simple || o.cutSelected || o.optimizeChecked);
        EXPECT_EQ(o.previewParent, d.get()) << "a preview opens over the dialog";
    }
    // These belong to the main window as well, so a missed restore would silently change later
    // jobs that have nothing to do with the material test.
    EXPECT_TRUE(prefs.optimizeOptimizeCuts && prefs.showLaserPosition);
    EXPECT_TRUE(host.cutSelected && host.optimizeChecked);
}

TEST_F(MaterialTestDialog, FramingAGalvoMovesTheCentreAndMayStart)
{
    // The recording host plays the user here: it reports that the frame was dragged by (5, -3) and
    // that a start was asked for when framing ended.
    host.advancedOffset = Point2(5.0f, -3.0f);
    host.advancedStart = true;
    auto d = open(&galvo);
    // Read before framing, so that the test checks the movement and not a particular starting
    // centre.
    const double x = w<QDoubleSpinBox>(*d, "sbXCenter")->value();
    const double y = w<QDoubleSpinBox>(*d, "sbYCenter")->value();
    QTest::mouseClick(w<QPushButton>(*d, "pbFrame"), Qt::LeftButton);
    EXPECT_EQ(host.advancedFrames, QVector<int>{1});
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbXCenter")->value(), x + 5.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYCenter")->value(), y - 3.0);
    ASSERT_EQ(host.outputs.size(), 1);
    EXPECT_EQ(host.outputs[0].mode, 1);
    EXPECT_NEAR(d->result()->boundingBox().center().x, x + 5.0, 1e-3) << "regenerated on the new centre";

    TestDevice dsp;
    dsp.galvo = false;
    auto plain = open(&dsp);
    QTest::mouseClick(w<QPushButton>(*plain, "pbFrame"), Qt::LeftButton);
    // The host is shared by both dialogs, so a single entry proves that the galvo's framing went
    // through the advanced path alone. The plain laser frames with no speed or power of its own
    // and without firing.
    ASSERT_EQ(host.frames.size(), 1);
    EXPECT_EQ(host.frames[0].speed, 0.0f);
    EXPECT_EQ(host.frames[0].power, 0.0f);
    EXPECT_FALSE(host.frames[0].fire);
}

// Each click on Pause switches between the two states and the label names the next action. Stop
// must reach the device exactly once.
TEST_F(MaterialTestDialog, PauseButtonFollowsTheMachineState)
{
    auto d = open(&galvo);
    auto *pause = w<QPushButton>(*d, "pbPause");
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    QTest::mouseClick(w<QPushButton>(*d, "pbStop"), Qt::LeftButton);
    EXPECT_EQ(galvo.count(QStringLiteral("Stop")), 1);
}

TEST_F(MaterialTestDialog, EditingTheBorderKeepsItALineAndIsOneUndoStep)
{
    auto d = open(&galvo);
    // Stands in for the editor window, which would otherwise wait for a user. It changes the
    // editor's current setting and returns the dialog code, just as closing the window would.
    d->runEditor = [](CutSettingEditBase &editor) {
        editor.current.subLayers[0].type = 1;
        editor.current.subLayers[0].speed = 77.0f;
        editor.current.doOutput = true;
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(w<QPushButton>(*d, "pbEditBorderMat"), Qt::LeftButton);
    // The border has to stay a line, so the type chosen in the editor is set back to 0 while the
    // other edits are kept. The enabled flag from the editor also shows in the dialog's check box.
    EXPECT_EQ(border.subLayers[0].type, 0);
    EXPECT_FLOAT_EQ(border.subLayers[0].speed, 77.0f);
    EXPECT_TRUE(w<QCheckBox>(*d, "cbEnableBorder")->isChecked());
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_FLOAT_EQ(border.subLayers[0].speed, CutSetting().subLayers[0].speed);

    d->runEditor = [](CutSettingEditBase &) { return int(QDialog::Rejected); };
    QTest::mouseClick(w<QPushButton>(*d, "pbEditMat"), Qt::LeftButton);
    // The one earlier step has already been undone, so a step left here could only come from the
    // cancelled edit.
    EXPECT_FALSE(undo.canUndo()) << "Cancel changes nothing";
}

// --- presets -----------------------------------------------------------------------------

TEST_F(MaterialTestDialog, PresetListHoldsBuiltInsThenUserPresets)
{
    // Written before open(), which reads the file while filling the list. The names are out of
    // order in the file, and the list must still show Alder before Zebra.
    QFile f(home.filePath(QStringLiteral("material_test_presets.ztmt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"Zebra": {"XCount": 2}, "Alder": {"YCount": 3}})");
    f.close();
    auto d = open(&galvo);
    auto *list = w<QComboBox>(*d, "cmbPreset");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "-----Built-In Presets-----", "CO2 - Cut test", "CO2 - Engrave test",
                                  "Diode - Cut test", "Diode - Engrave test", "-------User Presets-------",
                                  "Alder", "Zebra"}));
}

TEST_F(MaterialTestDialog, BuiltInPresetSetsTheAxesInDisplayUnitsAndTheBaseSettings)
{
    // Units 1 show speed in mm/min. The preset's 20 to 200 mm/s must arrive in the fields as 20 x
    // 60 = 1200 and 200 x 60 = 12000, while the layer speed of 30 checked below stays in mm/s.
    SetDisplayUnits(1);
    auto d = open(&galvo);
    auto *list = w<QComboBox>(*d, "cmbPreset");
    const int engrave = list->findText(QStringLiteral("Diode - Engrave test"));
    list->setCurrentIndex(engrave);
    // Changing the index in code does not emit activated(), which Qt sends only for a choice by
    // the user. The slot is therefore called by name.
    QMetaObject::invokeMethod(d.get(), "on_cmbPreset_activated", Q_ARG(int, engrave));
    EXPECT_EQ(chosen(*d, "cbYParam"), 0);
    EXPECT_EQ(chosen(*d, "cbXParam"), 1);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYMin")->value(), 1200.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbYMax")->value(), 12000.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(*d, "sbXMin")->value(), 10.0);
    EXPECT_EQ(w<QSpinBox>(*d, "sbXCount")->value(), 10);
    EXPECT_EQ(material.typeKeyword(), QStringLiteral("Scan"));
    EXPECT_FLOAT_EQ(text.subLayers[0].speed, 30.0f);
    EXPECT_FALSE(w<QCheckBox>(*d, "cbEnableBorder")->isChecked());
    // Three settings changed: three steps, each undone in the window's history.
    int steps = 0;
    while (undo.canUndo()) {
        undo.undo();
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(text.subLayers[0].speed, CutSetting().subLayers[0].speed);
}

// The axis parameters come first, rows before columns, because choosing a parameter loads its
// default range and would overwrite limits applied earlier. The rest follow in key order. Unknown
// keys are dropped, as are a text where a number belongs and a number where a layer belongs.
TEST(MaterialTestPresetReader, KeysApplyParamsFirstAndSkipWhatIsNotAField)
{
    const QVariantMap preset{{"XMin", 1.0},     {"XParam", 2.0},  {"YParam", 3.0}, {"AAA", 1.0},
                             {"YCount", 1e300}, {"XSize", "big"}, {"TextCut", 5.0}, {"BorderCut", QVariantMap{}},
                             {"Y", 1.0},        {"XNope", 1.0}};
    QStringList keys;
    for (const MaterialTestPresets::Entry &e : MaterialTestPresets::readPreset(preset))
        keys << e.key;
    EXPECT_EQ(keys, (QStringList{"YParam", "XParam", "BorderCut", "XMin", "YCount"}));
    const QVector<MaterialTestPresets::Entry> entries = MaterialTestPresets::readPreset(preset);
    // YCount sorts last among the keys kept, so this is the 1e300 entry. Converting a number of
    // that size to an int would be undefined.
    EXPECT_LE(entries.last().value, 1.0e6) << "huge numbers are bounded before they become counts";
    // True asks for the rows' parameter and false for the columns'. A preset without the key gives
    // 0, which is speed.
    EXPECT_EQ(MaterialTestPresets::storedParam(preset, true), 3);
    EXPECT_EQ(MaterialTestPresets::storedParam(QVariantMap{}, false), 0);
}

TEST_F(MaterialTestDialog, APositionPastTheListReadsAsSpeed)
{
    QFile f(home.filePath(QStringLiteral("material_test_presets.ztmt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"Odd": {"YParam": 9, "XParam": 1}})");
    f.close();
    auto d = open(&galvo);
    auto *list = w<QComboBox>(*d, "cmbPreset");
    const int odd = list->findText(QStringLiteral("Odd"));
    QMetaObject::invokeMethod(d.get(), "on_cmbPreset_activated", Q_ARG(int, odd));
    // Position 9 is past the six entries a galvo offers, so the box is left without a choice. The
    // layout must still name a valid parameter, and it falls back to 0.
    EXPECT_EQ(w<QComboBox>(*d, "cbYParam")->currentIndex(), -1);
    EXPECT_EQ(d->layout().rows.param, 0);
}

// A preset whose layer values had to be held says so once, naming the layer and the fields;
// a preset within every range says nothing.
TEST_F(MaterialTestDialog, APresetWithHeldValuesSaysWhichOnce)
{
    QFile f(home.filePath(QStringLiteral("material_test_presets.ztmt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"Hot": {"MaterialCut": {"type": "Cut", "index": 0, "maxPower": 150, "speed": -5}},
                "Mild": {"MaterialCut": {"type": "Cut", "index": 0, "maxPower": 40}}})");
    f.close();
    auto d = open(&galvo);
    auto *list = w<QComboBox>(*d, "cmbPreset");
    // Queued before the preset is applied, because the message is answered while the slot is still
    // running.
    script.answerMessage(true);
    QMetaObject::invokeMethod(d.get(), "on_cmbPreset_activated", Q_ARG(int, list->findText(QStringLiteral("Hot"))));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Preset values held"));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("Values outside the range of their fields were held (check these layers):\n"
                             "MaterialCut: Max Power 150 read as 100; Speed -5 read as 100"));
    EXPECT_FLOAT_EQ(material.subLayers[0].maxPower, 100.0f);
    EXPECT_FLOAT_EQ(material.subLayers[0].speed, 100.0f);
    QMetaObject::invokeMethod(d.get(), "on_cmbPreset_activated", Q_ARG(int, list->findText(QStringLiteral("Mild"))));
    // The count still stands at 1 from the first preset, so the second one, with a power of 40,
    // raised no message.
    EXPECT_EQ(script.questions().size(), 1);
}

TEST_F(MaterialTestDialog, SavingWritesTheUserFileIndentedAndSelectsThePreset)
{
    auto d = open(&galvo);
    auto *list = w<QComboBox>(*d, "cmbPreset");
    w<QSpinBox>(*d, "sbYCount")->setValue(7);
    // The name prompt opens during the click, so its answer must be waiting beforehand.
    script.answerText(QStringLiteral("Mine"));
    QTest::mouseClick(w<QToolButton>(*d, "pbSavePreset"), Qt::LeftButton);
    EXPECT_EQ(list->currentText(), QStringLiteral("Mine"));
    QFile f(d->userPresetPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Checks the layout of the file as text: four blanks for each level, and keys in sorted order
    // with BorderCut first. That keeps the file readable and its changes small.
    EXPECT_TRUE(bytes.contains("\n    \"Mine\": {\n        \"BorderCut\"")) << bytes.left(200).toStdString();
    const QVariantMap mine = d->userPresets().value(QStringLiteral("Mine")).toMap();
    EXPECT_DOUBLE_EQ(mine.value(QStringLiteral("YCount")).toDouble(), 7.0);
    // The axis parameter is stored as a position in the list. On this galvo position 1 is power,
    // the same as its parameter number.
    EXPECT_DOUBLE_EQ(mine.value(QStringLiteral("XParam")).toDouble(), 1.0);
}

TEST_F(MaterialTestDialog, AFailedSaveSaysSoAndTheListShowsTheFile)
{
    auto d = open(&galvo);
    // Changed only after opening, so the list was filled normally and just the save fails. Opening
    // a file for writing does not create missing folders.
    d->userPresetPath = home.filePath(QStringLiteral("missing/folder/presets.ztmt"));
    script.answerText(QStringLiteral("Lost"));
    script.answerMessage(true);
    QTest::mouseClick(w<QToolButton>(*d, "pbSavePreset"), Qt::LeftButton);
    EXPECT_TRUE(titles().contains(QStringLiteral("Error saving presets")));
    // The list must reflect what is on disk. A name that was never written would otherwise look
    // saved and be gone the next time the dialog opens.
    EXPECT_EQ(w<QComboBox>(*d, "cmbPreset")->findText(QStringLiteral("Lost")), -1);
}

// A clash with a time-stamped name already there is numbered: reusing it would overwrite an
// earlier import made in the same second (a preset lost).
TEST(MaterialTestPresetNames, ImportClashesGetTheTimeThenANumber)
{
    // The time is passed in, so the test can know the exact stamp. The stamp is built through the
    // system locale as well, because month names differ between languages.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString stamp = QLocale::system().toString(now, QStringLiteral("MMM d, hh:mm:ss"));
    const QVariantMap existing{{"A", 1}, {QStringLiteral("B (%1)").arg(stamp), 1}, {"B", 1},
                               {QStringLiteral("C (%1)").arg(stamp), 1}, {"C", 1},
                               {QStringLiteral("C (%1) 2").arg(stamp), 1}};
    EXPECT_EQ(PresetCollection::importName("New", existing, now), QStringLiteral("New"));
    EXPECT_EQ(PresetCollection::importName("A", existing, now), QStringLiteral("A (%1)").arg(stamp));
    // B and its stamped name are both taken, so numbering begins at 2. For C that one is taken
    // too, so the result is 3.
    EXPECT_EQ(PresetCollection::importName("B", existing, now), QStringLiteral("B (%1) 2").arg(stamp));
    EXPECT_EQ(PresetCollection::importName("C", existing, now), QStringLiteral("C (%1) 3").arg(stamp));
}

TEST(MaterialTestPresetFiles, ImportFilesAreBoundedOutsideInput)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool ok;
    };
    QByteArray many = "{";
    // Running up to and including the limit gives one preset more than allowed, which is the
    // smallest file that must be refused. The comma is left out before the first entry to keep the
    // JSON valid, so the count is the only reason to reject it.
    for (int i = 0; i <= PresetCollection::MaxImportPresets; ++i)
        many += QStringLiteral("%1\"p%2\": {}").arg(i ? "," : "").arg(i).toUtf8();
    many += "}";
    const Case cases[] = {
        {"empty object", "{}", true},
        {"array", "[1, 2]", false},
        {"not json", "{\"a\": ", false},
        {"too many presets", many, false},
        {"too large", QByteArray(PresetCollection::MaxImportBytes + 1, ' '), false},
        {"with a byte order mark", "\xEF\xBB\xBF{\"a\": {}}", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("p.ztmt"));
        QFile f(path);
        // Every case reuses the same path, so the file is truncated, or a short case would keep
        // the tail of a longer one. It is closed before the import so that all bytes are on disk.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QVariantMap presets;
        QString error;
        EXPECT_EQ(PresetCollection::readImportFile(path, presets, error), c.ok) << error.toStdString();
    }
}

TEST_F(MaterialTestDialog, UserPresetsLiveInThePresetsFolderAndSavesOfferACopyName)
{
    EXPECT_EQ(MaterialTestPresets::userFilePath(), PresetsDir() + QStringLiteral("material_test_presets.ztmt"));
    QComboBox list;
    PresetCollection presets(PresetCollection::Texts{}, &list, nullptr);
    presets.builtInPresets = {{"Built", QVariantMap{}}};
    // The data stored with a row tells the kinds apart: nothing for the empty row, true for a
    // built-in preset and the name itself for a user's own. The first row added to an empty combo
    // box becomes current, so the empty one is tested first.
    list.addItem(QString());
    list.addItem(QStringLiteral("Built"), true);
    list.addItem(QStringLiteral("Mine"), QStringLiteral("Mine"));
    const char *suffix = " (copy)";
    const QString none = presets.suggestedName(QLatin1String(suffix));
    EXPECT_TRUE(none.isEmpty()) << "the empty row offers nothing";
    list.setCurrentIndex(1);
    // A built-in preset is offered under a new name, so the save makes a user preset beside it. A
    // user's own preset keeps its name, so saving again updates it.
    EXPECT_EQ(presets.suggestedName(QLatin1String(suffix)), QStringLiteral("Built (copy)"));
    list.setCurrentIndex(2);
    EXPECT_EQ(presets.suggestedName(QLatin1String(suffix)), QStringLiteral("Mine"));
}
