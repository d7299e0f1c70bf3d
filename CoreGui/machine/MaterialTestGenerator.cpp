/*
 * Builds a grid of rectangles in which one cut parameter varies by row and another by column, with
 * labels, titles and a frame around it. generate drives the work: axisValue supplies each step's
 * value, applyParamValue puts it into that cell's own layer, and the labels print the same steps.
 * Positions depend on bounding boxes measured between stages, so the order of the stages matters.
 * Parameter descriptions and display units come from global tables, and param also writes to those
 * tables. The shapes and layers are allocated here and handed over through the result; nothing
 * here deletes them.
 */
#include "MaterialTestGenerator.h"

#include "CutSetting.h"
#include "DisplayUnits.h"
#include "FontRegistry.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "RectShape.h"
#include "TextShape.h"
#include "Transform2.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Works in double and rounds halves away from zero; 20.04 with one decimal gives 20.0.
float roundToDecimals(float value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return float(std::round(double(value) * scale) / scale);
}

// A layer of the result: all values of the source, its own record at slot n.
CutSetting *newTestLayer(const CutSetting &source, int n)
{
    auto *setting = new CutSetting();
    setting->copy(source, -1);
    setting->name = source.name;
    // The slot also serves as the priority, so the order in which generate numbers the layers is
    // the order in which they burn.
    setting->setOwnLayer(n);
    setting->priority = n;
    return setting;
}

// Where and how one text is drawn. The position is in the group's own coordinates, before generate
// moves the finished group to its centre.
struct TestTextPlacement
{
    float height = 1.0f;
    int hAlign = 0;
    int vAlign = 0;
    float rotation = 0.0f;
    Point2 scale{1.0f, 1.0f};
    Point2 at;
};

// The layer is stored by pointer and shared by all texts of a test, so a change to it affects
// every label and title.
TextShape *newTestText(const QString &text, const TestTextPlacement &p, const ZTFont &font, CutSetting *setting)
{
    auto *shape = new TextShape();
    shape->font = font;
    shape->cutSetting = setting;
    shape->weld = false;
    shape->height = p.height;
    shape->hAlign = p.hAlign;
    shape->vAlign = p.vAlign;
    shape->setText(text);
    Transform2 t;
    t.setRotation(p.rotation);
    t.scale(p.scale);
    t.translate(p.at);
    shape->setTransform(t);
    return shape;
}

QString testAxisTitle(const MaterialTestParam &param)
{
    const QString unit = MaterialTestGenerator::unitLabel(param.unitKind);
    // The two-argument form of arg fills both places in one pass, so a percent sign in the name or
    // the unit is not taken for a place marker.
    return unit.isEmpty() ? param.name : QStringLiteral("%1 (%2)").arg(param.name, unit);
}

} // namespace

// Returns a reference into the global table, not a copy, and refreshes the entry's name on each
// call. Numbers outside the table are clamped to its first or last entry, so the table must not be
// empty.
const MaterialTestParam &MaterialTestGenerator::param(bool galvo, int number)
{
    const int last = paramCount(galvo) - 1;
    const int i = number < 0 ? 0 : (number > last ? last : number);
    MaterialTestParam &entry = galvo ? MaterialTestParamsPulse[size_t(i)] : MaterialTestParams[size_t(i)];
    entry.name = MaterialTestParamNames.value(i);
    return entry;
}

int MaterialTestGenerator::paramCount(bool galvo)
{
    return galvo ? int(MaterialTestParamsPulse.size()) : int(MaterialTestParams.size());
}

// The slot is a parameter's unitKind. Speed and distance labels follow the units currently
// selected for display. An unknown slot gives an empty string, which callers take to mean that no
// unit is printed.
QString MaterialTestGenerator::unitLabel(int slot)
{
    switch (slot) {
    case 0:
        return SpeedUnitShortLabel;
    case 1:
        return DistanceUnitLabel;
    case 2:
        return QCoreApplication::translate("MaterialTest_Galvo", "KHz", "kilohertz, abbreviation");
    case 3:
        return QStringLiteral("%");
    case 4:
        return QCoreApplication::translate("MaterialTest_Galvo", "ns", "Nanosecond, abbreviation");
    default:
        return QString();
    }
}

// Takes the value in display units, as on the axis, and converts it to what the layer stores. Only
// the first sublayer changes, so the setting must have at least one; further sublayers keep the
// material's values. An unknown number changes nothing.
void MaterialTestGenerator::applyParamValue(CutSetting &setting, int number, float value, int labelDecimals)
{
    SubLayer &pass = setting.subLayers[0];
    switch (number) {
    case 0:
        pass.speed = FromDisplaySpeed(value);
        break;
    case 1:
        // Minimum and maximum get the same value, so the cell has one power throughout.
        pass.minPower = pass.maxPower = pass.minPower2 = pass.maxPower2 = value;
        break;
    case 2:
        pass.interval = FromDisplayDistance(value);
        break;
    case 3:
        // Clamping comes before rounding and keeps at least one pass: 0 gives 1, and 2.6 gives 3.
        pass.numPasses = int(std::lround(std::fmax(1.0f, std::fmin(value, 100000.0f))));
        break;
    case 4: {
        // The value is in kilohertz and is rounded as on the label before conversion, so the cell
        // uses the number printed beside it: 20.04 with one decimal is stored as 20000. The clamp
        // below keeps the result within int.
        const double hz = double(roundToDecimals(value, labelDecimals)) * 1000.0;
        pass.frequency = int(std::lround(std::fmax(0.0, std::fmin(hz, 1.0e9))));
        break;
    }
    case 5:
        pass.QPulseWidth = roundToDecimals(value, labelDecimals);
        break;
    default:
        break;
    }
}

// generate uses this result both for the printed labels and for the rounding in applyParamValue,
// which keeps the two in step.
int MaterialTestGenerator::labelDecimals(bool galvo, int number, float first, float last)
{
    const MaterialTestParam &p = param(galvo, number);
    int decimals = p.decimals;
    if (p.unitKind == 1 && DisplayUnitsIndex > 1)
        decimals += 2;
    // A narrow range needs a decimal to tell its steps apart: 20 to 25 in three steps is 20, 22.5
    // and 25, and the middle one would otherwise lose its half.
    if (decimals == 0 && std::fabs(first - last) < 10.0f)
        decimals = 1;
    return decimals;
}

float MaterialTestGenerator::axisValue(const MaterialTestAxis &axis, int index)
{
    // A single step has no spacing, and the division below would be by zero.
    if (axis.count < 2)
        return axis.first;
    // Both ends are included: from 10 to 50 with a count of 5, index 3 gives 10 + 40 / 4 * 3 = 40.
    // last may be below first; the steps then go down.
    return axis.first + (axis.last - axis.first) / float(axis.count - 1) * float(index);
}

// Lists the parameters that stay fixed across the grid, taken from the material's first sublayer.
// Parameters on either axis are left out, as are those the layout does not support.
QString MaterialTestGenerator::parameterLine(const MaterialTestLayout &layout, const CutSetting &material)
{
    const SubLayer &pass = material.subLayers.first();
    // The interval is listed if any sublayer has one of these types, although the printed value is
    // the first sublayer's.
    bool hasInterval = false;
    for (const SubLayer &s : material.subLayers)
        hasInterval = hasInterval || s.type == 1 || s.type == 2;
    const int breakAfter = layout.galvo ? 2 : 1;
    QString line;
    int shown = 0;
    for (int number = 0; number < paramCount(layout.galvo); ++number) {
        if (number == layout.rows.param || number == layout.columns.param)
            continue;
        float value = 0.0f;
        switch (number) {
        case 0:
            value = ToDisplaySpeed(pass.speed);
            break;
        case 1:
            if (layout.uv)
                continue;
            value = pass.maxPower;
            break;
        case 2:
            if (!hasInterval)
                continue;
            value = ToDisplayDistance(pass.interval);
            break;
        case 3:
            value = float(pass.numPasses);
            break;
        case 4:
            if (!layout.supportsFrequency)
                continue;
            value = float(pass.frequency) / 1000.0f;
            break;
        case 5:
            if (!layout.supportsQPulse)
                continue;
            value = pass.QPulseWidth;
            break;
        }
        const MaterialTestParam &p = param(layout.galvo, number);
        // shown counts printed entries, not parameter numbers, so skipped parameters do not
        // disturb the spacing.
        if (shown % 2 == 1)
            line += QStringLiteral("  ");
        line += p.name + QStringLiteral(":  ") + QString::number(double(value), 'f', p.decimals);
        const QString unit = unitLabel(p.unitKind);
        if (!unit.isEmpty())
            line += QLatin1Char(' ') + unit;
        ++shown;
        // This is true once at most, so the text has no more than two lines.
        if (shown == breakAfter)
            line += QLatin1Char('\n');
    }
    return line;
}

MaterialTestResult MaterialTestGenerator::generate(const MaterialTestLayout &layout, const CutSetting &material,
                                                   const CutSetting &text, const CutSetting &border)
{
    MaterialTestResult result;
    auto *group = new GroupShape();
    result.group = group;

    const bool galvo = layout.galvo;
    // g is the gap between cells and t the upper limit used for the title height, both smaller on
    // galvo machines.
    const float g = galvo ? 0.3f : 1.5f;
    const float t = galvo ? 3.0f : 10.0f;
    const float w = layout.columns.sizeMm;
    const float h = layout.rows.sizeMm;
    // The mirror factors multiply every position and their sign picks the side for titles, so they
    // are expected to be 1 or -1. At -1 the grid grows toward negative coordinates.
    const float mx = layout.mirrorX;
    const float my = layout.mirrorY;
    const int rows = layout.rows.count;
    const int columns = layout.columns.count;
    const MaterialTestParam &rowParam = param(galvo, layout.rows.param);
    const MaterialTestParam &columnParam = param(galvo, layout.columns.param);
    const int rowDecimals = labelDecimals(galvo, layout.rows.param, layout.rows.first, layout.rows.last);
    const int columnDecimals =
        labelDecimals(galvo, layout.columns.param, layout.columns.first, layout.columns.last);

    // Cells: high-end-first parameters take their layers from the far end, so those burn first.
    int n = 0;
    for (int ri = 0; ri < rows; ++ri) {
        // ri counts in layer order while r is the place in the grid. With three descending rows,
        // ri 0 gives r 2, so the far row gets the lowest slots. Position and value both use r, so
        // the picture is the same either way.
        const int r = rowParam.descending ? rows - 1 - ri : ri;
        for (int ci = 0; ci < columns; ++ci) {
            const int c = columnParam.descending ? columns - 1 - ci : ci;
            auto *cell = new RectShape();
            cell->halfWidth = w * 0.5f;
            cell->halfHeight = h * 0.5f;
            Transform2 place;
            // This is the cell's centre. With 5 mm cells and a 1.5 mm gap the centres are 6.5 mm
            // apart, starting at 0.
            place.setTranslation(Point2((g + w) * float(c) * mx, (g + h) * float(r) * my));
            cell->setTransform(place);
            CutSetting *setting = newTestLayer(material, n);
            // Cells are output even if the source material is switched off, whereas the text and
            // border layers keep their source's flag.
            setting->doOutput = true;
            applyParamValue(*setting, layout.rows.param, axisValue(layout.rows, r), rowDecimals);
            // Applied after the row value, so the column's value wins if both axes name the same
            // parameter.
            applyParamValue(*setting, layout.columns.param, axisValue(layout.columns, c), columnDecimals);
            cell->cutSetting = setting;
            result.settings.append(setting);
            group->addChild(cell, true);
            ++n;
        }
    }

    // Layers follow the cells without a gap: a grid of 3 by 4 uses slots 0 to 11 for cells, 12 for
    // text and 13 for the border. The order of result.settings matches these slots.
    CutSetting *textSetting = newTestLayer(text, n);
    textSetting->doOutput = text.doOutput;
    if (galvo) {
        bool hasFill = false;
        for (const SubLayer &s : textSetting->subLayers)
            hasFill = hasFill || s.type == 1;
        if (hasFill)
            textSetting->subLayers[0].floodFill = true;
    }
    result.settings.append(textSetting);
    ++n;
    const ZTFont font = FontRegistry::instance().findFont(QStringLiteral("Arial"));
    auto addText = [&](const QString &s, const TestTextPlacement &p) {
        group->insertChild(newTestText(s, p, font, textSetting), nullptr, true);
    };

    // A quarter turn whose direction flips when exactly one axis is mirrored; with both mirrored
    // it is the same as with none.
    const float angle = mx * my * float(-Pi / 2);
    for (int c = 0; c < columns; ++c) {
        TestTextPlacement p;
        // The text is turned by a quarter, so its height runs across the column and is taken from
        // the cell width.
        p.height = 0.75f * w;
        p.hAlign = 2;
        p.vAlign = 1;
        p.rotation = angle;
        p.scale = Point2(1.0f, 0.75f);
        // The first cell's edge is half a cell from its centre, so the label starts a quarter of a
        // cell beyond it.
        p.at = Point2((g + w) * float(c) * mx, -0.75f * h * my);
        addText(QString::number(double(axisValue(layout.columns, c)), 'f', columnDecimals), p);
    }
    for (int r = 0; r < rows; ++r) {
        TestTextPlacement p;
        p.height = 0.75f * h;
        p.hAlign = 2;
        p.vAlign = 1;
        p.scale = Point2(0.75f, 1.0f);
        p.at = Point2(-0.75f * w * mx, (g + h) * float(r) * my);
        addText(QString::number(double(axisValue(layout.rows, r)), 'f', rowDecimals), p);
    }

    // Measured once the step labels are in place, so that the axis titles are set outside them.
    Rect2 b = group->boundingBox();
    // The smallest of the three limits the titles: cells of 20 by 15 mm with t at 10 give 7.5 mm,
    // not 15.
    const float th = 0.75f * std::fmin(w, std::fmin(h, t));
    const float middleX = (g + w) * float(columns - 1) * 0.5f * mx;
    {
        TestTextPlacement p;
        p.height = th;
        p.hAlign = 1;
        p.vAlign = 0;
        p.at = Point2(middleX, my < 0 ? b.y + b.height + g : b.y - g);
        addText(testAxisTitle(columnParam), p);
    }
    {
        TestTextPlacement p;
        p.height = th;
        p.hAlign = 1;
        p.vAlign = 2;
        p.rotation = angle;
        p.at = Point2(mx < 0 ? b.x + b.width + g : b.x - g, (g + h) * float(rows - 1) * 0.5f * my);
        addText(testAxisTitle(rowParam), p);
    }
    {
        TestTextPlacement p;
        p.height = th;
        p.hAlign = 1;
        p.vAlign = 2;
        p.scale = Point2(0.8f, 1.0f);
        // The parameter lines go on the side opposite the column title, so the box measured before
        // both titles still serves here.
        p.at = Point2(middleX, my < 0 ? b.y - 1.5f * g : b.y + b.height + 1.5f * g);
        addText(parameterLine(layout, material), p);
    }
    // Measured again so that the user's title clears the parameter lines. A title of spaces only
    // is dropped, and b is then already up to date for the frame.
    b = group->boundingBox();
    const QString title = layout.title.trimmed();
    if (!title.isEmpty()) {
        TestTextPlacement p;
        p.height = th;
        p.hAlign = 1;
        p.vAlign = 2;
        p.scale = Point2(0.8f, 1.0f);
        p.at = Point2(middleX, my < 0 ? b.y - 2.5f * g : b.y + b.height + 2.5f * g);
        addText(title, p);
        b = group->boundingBox();
    }

    CutSetting *borderSetting = newTestLayer(border, n);
    borderSetting->doOutput = border.doOutput;
    result.settings.append(borderSetting);
    // Growing the box before the frame takes its size leaves a margin around the contents.
    b.grow(3.0f);
    auto *frame = new RectShape();
    frame->halfWidth = b.width * 0.5f;
    frame->halfHeight = b.height * 0.5f;
    Transform2 framePlace;
    framePlace.setTranslation(b.center());
    frame->setTransform(framePlace);
    frame->cutSetting = borderSetting;
    group->addChild(frame, true);

    Transform2 move;
    // Moves the whole group so that the frame's centre lands on the requested point; the children
    // keep their coordinates. result.border is the box before this move.
    move.setTranslation(Point2(layout.centreX - b.center().x, layout.centreY - b.center().y));
    group->setTransform(move);
    result.border = b;

    // The printed size is that of the frame, margin included, converted to display units.
    const int decimals = DisplayUnitsIndex > 1 ? 3 : 1;
    result.outputSize = QCoreApplication::translate("MaterialTest_Galvo", "Output Size:") + QLatin1Char(' ')
        + QString::number(double(ToDisplayDistance(b.width)), 'f', decimals) + QStringLiteral(" x ")
        + QString::number(double(ToDisplayDistance(b.height)), 'f', decimals) + QLatin1Char(' ')
        + DistanceUnitLabel;
    return result;
}
