// Operations on the design as a whole: axis directions, the thumbnail and variable content.
#include "ProjectDocument.h"

#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "CutSetting.h"
#include "Prefs.h"
#include "TextShape.h"

#include <QBuffer>
#include <QImage>

namespace {

// Null until setThumbnailFunction() is called; renderThumbnail() then falls back to a blank
// picture.
ProjectDocument::ThumbnailFunction thumbnailFunction = nullptr;

constexpr int ThumbnailSize = 256;

// Texts with variable text and bar codes with variable content.
bool hasVariableKind(const Shape *s)
{
    if (s->type() == Shape::Kind_Text)
        return static_cast<const TextShape *>(s)->evalType != 0;
    if (s->type() == Shape::Kind_BarCode)
        return static_cast<const BarCodeShape *>(s)->contentMode != 0;
    return false;
}

} // namespace

void ProjectDocument::setThumbnailFunction(ThumbnailFunction fn)
{
    thumbnailFunction = fn;
}

void ProjectDocument::adaptAxisDirections()
{
    if (!axisDirectionsKnown)
        return;
    // True only when the design and the device differ; absent preferences count as not mirrored. A
    // design with mirrorX set on a device without it gives dx = true.
    const bool dx = mirrorX != (GlobalPrefs && GlobalPrefs->mirrorX);
    const bool dy = mirrorY != (GlobalPrefs && GlobalPrefs->mirrorY);
    if (!dx && !dy)
        return;
    QVector<Shape *> top;
    for (Shape *s = firstShape(); s; s = s->nextShape())
        top.append(s);
    const Rect2 box = Shape::unionOfBounds(top);
    const Point2 c(box.x + box.width / 2, box.y + box.height / 2);
    // Applied from left to right: move the centre to the origin, flip, move back. The design thus
    // stays within its own box. With dx and c.x = 50, a point at x = 20 goes to -30, then 30, then
    // 80.
    const Transform2 mirror = Transform2::fromTranslation(Point2(-c.x, -c.y))
                              * Transform2(dx ? -1.0f : 1.0f, 0, 0, dy ? -1.0f : 1.0f, 0, 0)
                              * Transform2::fromTranslation(c);
    QVector<ArrayShape *> arrays;
    for (Shape *s : qAsConst(top)) {
        // A text on a path follows its path, which is mirrored as a shape of its own.
        if (s->type() == Shape::Kind_Text && s->testUser(Shape::hasPartner))
            continue;
        if (s->ownerArray && s->ownerArray->type() == Shape::Kind_VirtualArray) {
            auto *array = static_cast<ArrayShape *>(s->ownerArray);
            // Several shapes can share one array, and it must be listed once: toggling its
            // directions a second time would undo the first.
            if (!arrays.contains(array))
                arrays.append(array);
        }
        s->setTransform(s->transform * mirror);
    }
    for (ArrayShape *array : qAsConst(arrays)) {
        // Mirroring the shapes alone would leave the copies laid out the old way. A flip in x
        // reverses the column direction and the sign of the sideways row shift, so 5 becomes -5; a
        // flip in y does the same for rows and the column shift.
        if (dx) {
            array->params.colReverseDir = !array->params.colReverseDir;
            array->params.rowShift = -array->params.rowShift;
        }
        if (dy) {
            array->params.rowReverseDir = !array->params.rowReverseDir;
            array->params.colShift = -array->params.colShift;
        }
        array->invalidate();
    }
    // The flag differed from the device's, so toggling makes them equal, and a second call finds
    // nothing to mirror.
    if (dx)
        mirrorX = !mirrorX;
    if (dy)
        mirrorY = !mirrorY;
    modified = true;
}

void ProjectDocument::renderThumbnail()
{
    thumbnail.clear();
    QVector<Shape *> top;
    for (Shape *s = firstShape(); s; s = s->nextShape())
        top.append(s);
    QImage image;
    if (thumbnailFunction && !top.isEmpty())
        image = thumbnailFunction(top, ThumbnailSize, ThumbnailSize);
    // Reached with no renderer set, no shapes, or a renderer that returned a null image; the
    // thumbnail is then plain white.
    if (image.isNull()) {
        image = QImage(ThumbnailSize, ThumbnailSize, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // The buffer writes straight into thumbnail, which is why that was emptied first and nothing
    // is copied back afterwards.
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
}

bool ProjectDocument::hasVariableContent() const
{
    for (Shape *s : allShapes(false)) {
        if (hasVariableKind(s) && s->cutSetting && s->cutSetting->doOutput)
            return true;
    }
    return false;
}

void ProjectDocument::updateVariableContent()
{
    for (Shape *s : allShapes(false)) {
        if (!hasVariableKind(s))
            continue;
        if (s->type() == Shape::Kind_Text)
            static_cast<TextShape *>(s)->squeezeStale = true;
        // Everything cached from the old content is marked stale before toPath() is called at the
        // end of the loop, so that call doesn't meet flags that still vouch for the old outline.
        s->stateFlags |= Shape::closedStale | Shape::closedLoopStale | Shape::outlineStale | Shape::boundsStale
                         | Shape::controlBoundsStale | Shape::inverseStale;
        s->invalidate();
        s->markChanged();
        s->notifyOwnerArray();
        s->toPath();
    }
}
