/*
 * Holds the text, its font and its layout settings, and answers the geometric calls of Shape
 * through a cached outline path. toPath() is the gate: it rebuilds the outline when outlineStale
 * is set, and bounds, extents and snap points are then read from that path. setText() marks the
 * outline and the squeeze factor stale rather than laying out at once. A link to a path ties the
 * two shapes together through pathLink and usedBy, and while it lasts the path, not the
 * transform's offset, decides where the text lies.
 */
#include "TextShape.h"

#include "PathShape.h"
#include "ShapePropertyInfo.h"
#include "VariableTextFormat.h"

#include <QCoreApplication>
#include <QDateTime>

#include <limits>

namespace {

// Shared by all texts; while it is null, runWeld() leaves outlines as laid out.
TextShape::WeldFunction installedWeld = nullptr;

QString textTr(const char *text)
{
    return QCoreApplication::translate("TextShape", text);
}

} // namespace

void TextShape::setWeldFunction(WeldFunction fn)
{
    installedWeld = fn;
}

TextShape::WeldFunction TextShape::weldFunction()
{
    return installedWeld;
}

TextShape::TextShape() = default;

TextShape::~TextShape()
{
    delete outline;
    delete backupOutline;
}

PathShape *TextShape::toPath()
{
    // The flag drops after the build, so code reached from buildPath() must use outline itself:
    // calling toPath() there would start another build.
    if (stateFlags & outlineStale) {
        buildPath();
        stateFlags &= quint8(~outlineStale);
    }
    return outline;
}

Shape *TextShape::clone() const
{
    auto *copy = new TextShape;
    copy->copyFrom(*this);
    return copy;
}

void TextShape::copyFrom(const TextShape &o)
{
    copyBaseFrom(o);
    text = o.text;
    font = o.font;
    height = o.height;
    letterSpacing = o.letterSpacing;
    lineSpacing = o.lineSpacing;
    lineCount = o.lineCount;
    hAlign = o.hAlign;
    vAlign = o.vAlign;
    evalType = o.evalType;
    bold = o.bold;
    italic = o.italic;
    oldWidth = o.oldWidth;
    weld = o.weld;
    bendDistort = o.bendDistort;
    forceUpperCase = o.forceUpperCase;
    variableOffset = o.variableOffset;
    bendHandleShown = o.bendHandleShown;
    bendEnabled = o.bendEnabled;
    bendHandle = o.bendHandle;
    bendInEffect = o.bendInEffect;
    maxWidth = o.maxWidth;
    squeeze = o.squeeze;
    ignoreEmptyVars = o.ignoreEmptyVars;
    squeezeFactorCache = o.squeezeFactorCache;
    squeezeStale = o.squeezeStale;
    fontMissing = o.fontMissing;
    missingFontName = o.missingFontName;
    missingFontFlags = o.missingFontFlags;
    rightToLeft = o.rightToLeft;
    // Just the outlineStale bit comes from o, so that it matches the outline cloned below; the
    // other bits stay as they were.
    stateFlags = quint8((stateFlags & ~outlineStale) | (o.stateFlags & outlineStale));
    delete outline;
    // Both paths are cloned because each text deletes its own. pathLink is left alone: a path
    // names a single text in usedBy.
    outline = o.outline ? static_cast<PathShape *>(o.outline->clone()) : nullptr;
    delete backupOutline;
    backupOutline = o.backupOutline ? static_cast<PathShape *>(o.backupOutline->clone()) : nullptr;
}

void TextShape::setText(const QString &t)
{
    text = t;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A line feed between two words gives 2, and an empty text still has 1 line.
    lineCount = text.count(QLatin1Char('\n')) + 1;
    stateFlags |= outlineStale;
    // Also marks the squeeze factor stale, which depends on the text.
    notifyOwnerArray();
}

QString TextShape::evaluatedText() const
{
    QString out = text;
    if (ShowEvaluatedVariableText) {
        // Each text adds its own offset to the shared counter: a counter of 5 and an offset of 2
        // give 7.
        const int value = VariableTextCounter + variableOffset;
        switch (evalType) {
        case 1:
            out = formatDateTime(text, QDateTime::currentDateTime());
            break;
        case 2:
            out = expandCsvFields(text, value, ignoreEmptyVars);
            break;
        case 3:
            out = formatSerialNumber(text, value);
            break;
        case 4:
            out = expandCutSettingFields(text, cutSetting);
            break;
        default:
            break;
        }
    }
    // Comes after the expansion, so the format codes are read in their own case and the inserted
    // values are capitalised as well.
    if (forceUpperCase)
        out = out.toUpper();
    return out;
}

void TextShape::setPathLink(PathShape *path)
{
    // The old path is released just if it still names this text; another text may have taken it
    // over since.
    if (pathLink && pathLink->usedBy == this) {
        pathLink->usedBy = nullptr;
        pathLink->setUser(linkedPartner, false);
    }
    pathLink = path;
    setUser(hasPartner, path != nullptr);
    if (path) {
        path->usedBy = this;
        path->setUser(linkedPartner, true);
        transform.dx = 0.0f;
        transform.dy = 0.0f;
    }
    markContentChanged();
}

void TextShape::updateBounds()
{
    PathShape *path = toPath();
    if (!path) {
        const Point2 at = worldTransform().map(Point2());
        bounds = Rect2(at);
        controlBounds = bounds;
        return;
    }
    // finishOutline() leaves the text's own transform in the path, so the world transform has to
    // be set again before measuring.
    path->transform = worldTransform();
    if (path->prims.isEmpty()) {
        const Point2 at = Point2(path->transform.dx, path->transform.dy);
        bounds = Rect2(at);
        controlBounds = bounds;
        return;
    }
    // Assigning transform directly does not mark the path's cached boxes, so they are marked by
    // hand here.
    path->stateFlags |= boundsStale | controlBoundsStale;
    bounds = path->boundingBox();
    controlBounds = path->controlPointBounds();
}

void TextShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                  bool includeNonOutput, bool includeNonFrame)
{
    if (!outputExtentWanted(includeNonOutput, includeNonFrame))
        return;
    PathShape *path = toPath();
    if (!path)
        return;
    path->transform = worldTransform();
    if (path->prims.isEmpty())
        return;
    path->stateFlags |= boundsStale | controlBoundsStale;
    path->unionExtentForSetting(cutSetting, extra, inOut, started, includeNonOutput,
                                includeNonFrame);
}

void TextShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out, int mask)
{
    if (testUser(locked) && (mask & SnapCandidate::SkipLocked))
        return;
    PathShape *path = toPath();
    if (!path)
        return;
    if (pathLink)
        path->transform = worldTransform();
    // Called for its effect on controlBounds, which is handed to the path next.
    boundingBox();
    path->controlBounds = controlBounds;
    path->collectSnapPoints(p, radius, out, mask);
}

void TextShape::setTransform(const Transform2 &t)
{
    transform = t;
    // A linked text keeps the rotation and scale it is given but not the offset, since
    // layoutOnPath() places it in the path's coordinates.
    if (pathLink) {
        transform.dx = 0.0f;
        transform.dy = 0.0f;
    }
    if (backupOutline)
        backupOutline->setTransform(transform);
    invalidate();
}

void TextShape::translate(Point2 offset)
{
    if (pathLink)
        return;
    transform.dx += offset.x;
    transform.dy += offset.y;
    bounds.x += offset.x;
    bounds.y += offset.y;
    if (backupOutline)
        backupOutline->translate(offset);
    invalidate();
}

void TextShape::notifyOwnerArray()
{
    if (outline)
        outline->transform = worldTransform();
    squeezeStale = true;
    Shape::notifyOwnerArray();
}

bool TextShape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    // Indices 0 to 2 belong to Shape and 3 to 5 to this class, which must agree with
    // propertyCount() and the getters and setters below.
    if (index < 3)
        return Shape::propertyInfo(index, out);
    if (index > 5 || !out)
        return false;
    out->index = index;
    if (index == 3) {
        out->name = textTr("Max Width");
        out->kind = ShapePropertyInfo::Kind_Length;
        out->setFloatRange(0.0f, std::numeric_limits<float>::max(), 1.0f);
        out->description = textTr("Text will begin scaling if the length exceeds this, use zero for no limit.");
    } else if (index == 4) {
        out->name = textTr("Squeeze");
        out->kind = ShapePropertyInfo::Kind_Bool;
        out->description = textTr("When scaling, squeeze the text (horizontal only) or scale in both directions.");
    } else {
        out->name = textTr("Ignore Empty Vars");
        out->kind = ShapePropertyInfo::Kind_Bool;
        out->description = textTr("If a variable text field is blank, remove the previous or following newline, if present.");
    }
    return true;
}

bool TextShape::getIntProperty(int index, int *out) const
{
    switch (index) {
    case 0:
        if (out)
            *out = cutOrder;
        return true;
    case 1:
        return true;
    case 2:
        if (out)
            *out = testUser(locked) ? 1 : 0;
        return true;
    case 4:
        if (out)
            *out = squeeze ? 1 : 0;
        return true;
    case 5:
        if (out)
            *out = ignoreEmptyVars ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool TextShape::getFloatProperty(int index, float *out) const
{
    switch (index) {
    case 1:
        // Shown as a percentage: a powerScale of 0.8 reads as 80, and setFloatProperty() divides
        // it back.
        if (out)
            *out = powerScale * 100.0f;
        return true;
    case 0:
    case 2:
        return true;
    case 3:
        if (out)
            *out = maxWidth;
        return true;
    default:
        return false;
    }
}

bool TextShape::setIntProperty(int index, int value)
{
    if (index < 3)
        return Shape::setIntProperty(index, value);
    if (index == 4)
        squeeze = value != 0;
    else if (index == 5)
        ignoreEmptyVars = value != 0;
    else
        return false;
    invalidate();
    markContentChanged();
    return true;
}

bool TextShape::setFloatProperty(int index, float value)
{
    if (index == 1)
        powerScale = value / 100.0f;
    if (index >= 0 && index <= 2) {
        markContentChanged();
        return true;
    }
    if (index != 3)
        return false;
    maxWidth = value;
    invalidate();
    markContentChanged();
    return true;
}
