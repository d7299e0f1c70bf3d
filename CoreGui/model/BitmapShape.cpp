/*
 * Holds a picture as a shape and derives from it what is shown and put out. The source is stored
 * either privately or as a counted user of the document's image cache. From it outputImage makes
 * the adjusted image through a tonal table, sharpens that in place and applies the mask; the
 * previews are scaled from the result. Setters only raise stale flags, and the work is done when
 * an output or a preview is asked for. The cached parameter values and the flags decide which
 * steps run again, so a new parameter has to take part in both.
 */
#include "BitmapShape.h"

#include "CutSetting.h"
#include "EXIFStream.h"
#include "ExifResolution.h"
#include "GroupShape.h"
#include "ImageCache.h"
#include "ImageCropRenderer.h"
#include "LoadBmpImage.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeOutline.h"
#include "ShapePropertyInfo.h"
#include "UndoManager.h"
#include "UndoReplaceBitmap.h"
#include "WorkArea.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int DefaultDotsPerMetre = 2834; // 72 dots per inch
// Serves both as the limit shown for the property and as the cap in applyEnhancement, where it
// keeps the blur kernel at 199 pixels or less.
constexpr int MaxEnhanceRadius = 100;

// Pixmaps need the GUI application and its thread; the planner and the tests work without.
bool pixmapsAvailable()
{
    // Without an application the cast gives null, and the thread is not asked for.
    QCoreApplication *app = QCoreApplication::instance();
    return qobject_cast<QGuiApplication *>(app) && QThread::currentThread() == app->thread();
}

// Only called where pixmapsAvailable() holds.
QPixmap pixmapOf(const QImage &image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QImage mirroredForCanvas(const QImage &image)
{
    // The vertical flag is negated: with no mirroring set, or no preferences, the rows are turned
    // upside down, and mirrorY leaves them as they are. The same picture must therefore pass
    // through here only once.
    const bool mx = GlobalPrefs && GlobalPrefs->mirrorX;
    const bool my = GlobalPrefs && GlobalPrefs->mirrorY;
    return image.mirrored(mx, !my);
}

// The first byte of every pixel as an 8-bit grey image.
QImage greyCopy(const QImage &image)
{
    // Any other format must have four bytes a pixel, because the loop below steps by four;
    // tonalFormat sees to that for the enhancement.
    if (image.format() == QImage::Format_Grayscale8)
        return image.copy();
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *src = image.constScanLine(y);
        uchar *dst = grey.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            dst[x] = src[x * 4];
    }
    return grey;
}

bool isFourBytePixel(const QImage &image)
{
    return image.depth() == 32;
}

// The picture as the tonal table and the enhancement read it: grey, or unpremultiplied ARGB32.
// A soft-masked PDF picture arrives premultiplied, and its first byte is no grey value.
QImage tonalFormat(const QImage &image)
{
    // The image returned here shares its pixels with the argument, so a caller that writes to it
    // relies on QImage detaching first.
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

BitmapShape::BitmapShape()
    : privateImage(!imageSharingOn())
{
}

BitmapShape::~BitmapShape()
{
    releaseSource();
}

bool BitmapShape::imageSharingOn()
{
    // Sharing counts as on when there are no preferences.
    return !GlobalPrefs || GlobalPrefs->shareImages;
}

ImageCache *BitmapShape::documentImageCache()
{
    return CurrentDocument ? &CurrentDocument->imageCache : nullptr;
}

void BitmapShape::fixResolution(QImage &image)
{
    // One bad axis replaces both, so that the pixels come out square instead of mixing a real
    // value with the default.
    if (image.dotsPerMeterX() < 50 || image.dotsPerMeterY() < 50) {
        image.setDotsPerMeterX(DefaultDotsPerMetre);
        image.setDotsPerMeterY(DefaultDotsPerMetre);
    }
}

// Gives the size in millimetres without changing the image, under the same limit of 50 as
// fixResolution. An image 2834 pixels wide at 2834 dots per metre is 1000 mm wide.
Point2 BitmapShape::imageSizeMm(const QImage &image)
{
    int dx = image.dotsPerMeterX();
    int dy = image.dotsPerMeterY();
    if (dx < 50 || dy < 50)
        dx = dy = DefaultDotsPerMetre;
    return Point2(float(image.width()) / float(dx) * 1000.0f,
                  float(image.height()) / float(dy) * 1000.0f);
}

// ---- outline, bounds, hit tests ------------------------------------------------------------

PathShape *BitmapShape::toPath()
{
    return ShapeOutline::current(outline, stateFlags, outlineStale, [this] { rebuildOutline(); });
}

void BitmapShape::rebuildOutline()
{
    PathShape *path = ShapeOutline::begin(outline, *this);
    QVector<PathVertex> &v = path->verts.edit();
    // The corners go round the box in one direction; swapping two of them would make the outline
    // cross itself.
    ShapeOutline::addCorner(v, Point2(halfWidth, -halfHeight));
    ShapeOutline::addCorner(v, Point2(-halfWidth, -halfHeight));
    ShapeOutline::addCorner(v, Point2(-halfWidth, halfHeight));
    ShapeOutline::addCorner(v, Point2(halfWidth, halfHeight));
    ShapeOutline::finish(path, false, false);
}

void BitmapShape::updateBounds()
{
    updateBoxBounds(halfWidth, halfHeight);
}

void BitmapShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                    bool includeNonOutput, bool includeNonFrame)
{
    if (!outputExtentWanted(includeNonOutput, includeNonFrame))
        return;
    // A mask decides what is put out, so its extent stands for the bitmap's. Whether the bitmap is
    // wanted was settled above, hence both flags are passed on as true.
    if (mask) {
        mask->unionOutputExtent(extra, inOut, started, true, true);
        return;
    }
    unionBoxOutputExtent(halfWidth, halfHeight, extra, inOut, started, true, true);
}

bool BitmapShape::hitTestPoint(Point2 p, float distance, Shape **hit, bool includeHidden)
{
    if (isHidden() && !includeHidden)
        return false;
    const Transform2 world = worldTransform();
    const Point2 c[4] = {world.map(Point2(halfWidth, -halfHeight)),
                         world.map(Point2(-halfWidth, -halfHeight)),
                         world.map(Point2(-halfWidth, halfHeight)),
                         world.map(Point2(halfWidth, halfHeight))};
    // The point is inside when it lies on the same side of all four edges. Both signs are accepted
    // because a mirroring transform reverses the direction of the corners, and zero counts for
    // both so that a point on an edge is a hit. For a box from -5 to 5, the point (0, 0) gives
    // four negative products, while (20, 0) gives mixed signs.
    int negative = 0;
    int positive = 0;
    for (int i = 0; i < 4; ++i) {
        const Point2 a = c[i];
        const Point2 b = c[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        negative += cross <= 0.0f;
        positive += cross >= 0.0f;
    }
    if (negative == 4 || positive == 4) {
        if (hit)
            *hit = this;
        return true;
    }
    // Outside the box, a point within the given distance of the outline still hits.
    PathShape *path = placedOutline();
    if (!path || !path->hitTestPoint(p, distance, nullptr, false))
        return false;
    if (hit)
        *hit = this;
    return true;
}

// The parameter named mask holds SnapCandidate flags and hides the member of that name. Centre and
// corners are offered first; the nearest point on an edge follows only when no corner was taken,
// so that an edge does not compete with a corner close by.
void BitmapShape::collectSnapPoints(Point2 p, float radius, QVector<SnapCandidate> *out, int mask)
{
    if (testUser(locked) && (mask & SnapCandidate::SkipLocked))
        return;
    const Transform2 world = worldTransform();
    if (!(mask & SnapCandidate::NoCentre))
        offerSnap(out, p, radius, world.map(Point2()), SnapCandidate::Centre, -1, nullptr);
    bool taken = false;
    if (!(mask & SnapCandidate::NoVertices)) {
        const Point2 corners[4] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight},
                                   {-halfWidth, halfHeight}, {halfWidth, halfHeight}};
        // The |= operator does not short-circuit, so all four corners are offered even after one
        // was taken.
        for (Point2 corner : corners)
            taken |= offerSnap(out, p, radius, world.map(corner), SnapCandidate::Vertex, -1,
                               nullptr);
    }
    if (taken || (mask & SnapCandidate::NoNearest))
        return;
    PathShape *path = toPath();
    if (!path)
        return;
    QVector<SnapCandidate> nearest;
    ShapeOutline::offerNearest(path, this, world, p, radius, true, &nearest);
    for (SnapCandidate c : nearest) {
        // The index refers to the helper outline, so it is reset to -1, as for the centre and the
        // corners.
        c.index = -1;
        out->append(c);
    }
}

void BitmapShape::notifyOwnerArray()
{
    if (outline)
        outline->transform = transform;
    // The mask does not move with the bitmap, so a new transform puts other pixels under it and
    // the masked picture is out of date. Without a mask the picture does not depend on the
    // transform.
    if (mask) {
        maskChanged = true;
        processedStale = true;
    }
    Shape::notifyOwnerArray();
}

// ---- clone ---------------------------------------------------------------------------------

Shape *BitmapShape::clone() const
{
    auto *copy = new BitmapShape();
    copy->copyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->fileName = fileName;
    if (sourceImage) {
        // A shared image stays shared (one more user); otherwise the clone gets its own copy.
        copy->privateImage = sourceHash.isEmpty();
        copy->storeSource(*sourceImage);
        copy->privateImage = privateImage;
    }
    if (previews)
        copy->previews = std::make_unique<Previews>(*previews);
    copy->blurredImage = blurredImage;
    copy->adjustedImage = adjustedImage;
    copy->processedImage = processedImage;
    copy->width = width;
    copy->height = height;
    copy->gamma = gamma;
    copy->contrast = contrast;
    copy->brightness = brightness;
    copy->enhanceAmount = enhanceAmount;
    copy->enhanceRadius = enhanceRadius;
    copy->enhanceDenoise = enhanceDenoise;
    // The cached values go along with the images and flags they describe. Copying the images alone
    // would make the clone compute them again or take them for the result of other settings.
    copy->cachedBrightness = cachedBrightness;
    copy->cachedContrast = cachedContrast;
    copy->cachedGamma = cachedGamma;
    copy->cachedEnhanceAmount = cachedEnhanceAmount;
    copy->cachedEnhanceRadius = cachedEnhanceRadius;
    copy->cachedEnhanceDenoise = cachedEnhanceDenoise;
    copy->mask = mask;
    copy->maskChanged = maskChanged;
    copy->reprocess = reprocess;
    copy->blurStale = blurStale;
    copy->processedStale = processedStale;
    copy->sourceBytes = sourceBytes;
    copy->sourceBytesValid = sourceBytesValid;
    return copy;
}

// ---- properties ----------------------------------------------------------------------------

bool BitmapShape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    // Indexes 0 to 2 belong to the base class and 3 to 8 to the bitmap. The getters and setters
    // use the same numbers, so a new property has to be added in all of them.
    if (index < 3)
        return Shape::propertyInfo(index, out);
    if (index > 8 || !out)
        return false;
    out->index = index;
    const char *ctx = "BitmapShape";
    switch (index) {
    case 3:
        out->name = QCoreApplication::translate(ctx, "Gamma", "Gamma curve control");
        out->description = QCoreApplication::translate(
                ctx,
                "Adjusts the mid-tone curve for images. 1.0 is normal.\nlower values brightnen "
                "the mid tones, and higher values will darken them",
                "Gamma curve control description");
        out->kind = ShapePropertyInfo::Kind_Decimal;
        out->setFloatRange(0.0f, std::numeric_limits<float>::max(), 0.05f);
        break;
    case 4:
        out->name = QCoreApplication::translate(ctx, "Contrast");
        out->description = QCoreApplication::translate(
                ctx, "Increases or decreases image contrast", "Contrast control description");
        out->kind = ShapePropertyInfo::Kind_Decimal;
        out->setFloatRange(-100.0f, 100.0f, 1.0f);
        break;
    case 5:
        out->name = QCoreApplication::translate(ctx, "Brightness");
        out->description = QCoreApplication::translate(
                ctx, "Increases or decreases image brightness", "Brightness control description");
        out->kind = ShapePropertyInfo::Kind_Decimal;
        out->setFloatRange(-100.0f, 100.0f, 1.0f);
        break;
    case 6:
        out->name = QCoreApplication::translate(ctx, "Enhance Radius");
        out->description = QCoreApplication::translate(
                ctx, "Radius of contrast enhancement - 0 is none",
                "Enhancement radius control description");
        out->kind = ShapePropertyInfo::Kind_Int;
        out->setIntRange(0, MaxEnhanceRadius, 1);
        break;
    case 7:
        out->name = QCoreApplication::translate(ctx, "Enhance Amount");
        out->description = QCoreApplication::translate(
                ctx, "Increases or decreases contrast enhancement",
                "Enhancement control description");
        out->kind = ShapePropertyInfo::Kind_Decimal;
        out->setFloatRange(0.0f, 1500.0f, 25.0f);
        break;
    // Only index 8 gets here, as the range was checked above.
    default:
        out->name = QCoreApplication::translate(ctx, "Enhance denoise");
        out->description = QCoreApplication::translate(
                ctx, "Use to reduce noise in smooth areas", "Enhance denoise control description");
        out->kind = ShapePropertyInfo::Kind_Int;
        out->setIntRange(0, 255, 1);
        break;
    }
    return true;
}

bool BitmapShape::getFloatProperty(int index, float *out) const
{
    if (index < 3)
        return Shape::getFloatProperty(index, out);
    // Contrast, brightness and amount are stored as fractions and shown as percentages, so a
    // stored 0.25 reads as 25; gamma is not scaled. The integer properties 6 and 8 return false
    // here.
    float value = 0.0f;
    switch (index) {
    case 3: value = gamma; break;
    case 4: value = contrast * 100.0f; break;
    case 5: value = brightness * 100.0f; break;
    case 7: value = enhanceAmount * 100.0f; break;
    default: return false;
    }
    if (out)
        *out = value;
    return true;
}

bool BitmapShape::getIntProperty(int index, int *out) const
{
    if (index < 3)
        return Shape::getIntProperty(index, out);
    if (index != 6 && index != 8)
        return false;
    // A null out only asks whether the property exists as an integer.
    if (out)
        *out = index == 6 ? enhanceRadius : enhanceDenoise;
    return true;
}

void BitmapShape::markReprocess()
{
    // Each flag serves another step: reprocess makes outputImage run again, blurStale discards the
    // blurred copy, and processedStale makes previewPixmap rebuild the previews.
    reprocess = true;
    blurStale = true;
    processedStale = true;
}

bool BitmapShape::setIntProperty(int index, int value)
{
    if (index < 3)
        return Shape::setIntProperty(index, value);
    if (index != 6 && index != 8)
        return false;
    // The value is stored as given. applyEnhancement caps the radius, and a radius of 0 or less
    // turns the enhancement off.
    if (index == 6)
        enhanceRadius = value;
    else
        enhanceDenoise = value;
    cachedBrightness = -1.0f;
    markReprocess();
    markContentChanged();
    return true;
}

bool BitmapShape::setFloatProperty(int index, float value)
{
    if (index < 3)
        return Shape::setFloatProperty(index, value);
    // Percentages become fractions, so 25 is stored as 0.25. The range is not checked here;
    // applyAdjustments limits its own copies of the values.
    switch (index) {
    case 3: gamma = value; break;
    case 4: contrast = value / 100.0f; break;
    case 5: brightness = value / 100.0f; break;
    case 7: enhanceAmount = value / 100.0f; break;
    default: return false;
    }
    markReprocess();
    markContentChanged();
    return true;
}

// ---- images --------------------------------------------------------------------------------

QImage BitmapShape::convertForStorage(const QImage &image, bool mirror, bool keepColour,
                                      bool keepAlpha)
{
    // The alpha is taken before the conversion to grey, which drops it. It is put back at the end,
    // so the result is either plain 8-bit grey or ARGB32 with three equal colour bytes.
    QImage alpha;
    if (!keepAlpha && image.hasAlphaChannel())
        alpha = image.convertToFormat(QImage::Format_Alpha8);
    if (keepColour || keepAlpha)
        return mirror ? mirroredForCanvas(image) : image;

    QImage grey = image.format() == QImage::Format_Grayscale8
            ? image : image.convertToFormat(QImage::Format_Grayscale8);
    if (mirror) {
        grey = mirroredForCanvas(grey);
        // The alpha must be mirrored exactly like the grey values, or the transparency would lie
        // over the wrong pixels.
        if (!alpha.isNull())
            alpha = mirroredForCanvas(alpha);
    }
    if (alpha.isNull() || grey.isNull())
        return grey;
    QImage out(grey.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return grey;
    // A new QImage has a default resolution; without this copy the picture would change its
    // physical size.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < out.height(); ++y) {
        const uchar *g = grey.constScanLine(y);
        const uchar *a = alpha.constScanLine(y);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            dst[x] = qRgba(g[x], g[x], g[x], a[x]);
    }
    return out;
}

void BitmapShape::releaseSource()
{
    if (!sourceImage)
        return;
    // The cache belongs to a document that may be gone before the bitmap. The expired token shows
    // this, and the raw cache pointer is then left alone.
    if (!sourceHash.isEmpty() && sourceCache && !sourceCacheAlive.expired())
        sourceCache->release(sourceHash);
    delete sourceImage;
    sourceImage = nullptr;
    // The hash, the cache and its token are cleared together: a hash that is not empty means that
    // this bitmap still owes the cache one release.
    sourceHash.clear();
    sourceCache = nullptr;
    sourceCacheAlive.reset();
}

void BitmapShape::storeSource(const QImage &img)
{
    // This deletes the old source, so img must not refer to the bitmap's own sourceImage;
    // shareImage makes a copy first for this reason.
    releaseSource();
    ImageCache *cache = documentImageCache();
    if (privateImage || !imageSharingOn() || !cache) {
        sourceImage = new QImage(img);
        return;
    }
    auto *mine = new QImage(img);
    QString hash;
    QImage *cached = cache->insert(mine, &hash);
    // A different pointer means that the cache already holds this picture. The new object is then
    // deleted here, and the lookup, whose result is not used, counts this bitmap as one more user.
    // Otherwise the cache keeps the new object.
    if (cached != mine) {
        delete mine;
        cache->imageForHash(hash);
    }
    // The bitmap holds its own QImage handle on the cached pixels, which it can delete without
    // touching the cache's object.
    sourceImage = new QImage(*cached);
    sourceHash = hash;
    sourceCache = cache;
    sourceCacheAlive = cache->lifetime();
}

bool BitmapShape::setImage(const QImage &image, bool mirror, bool keepColour, bool keepAlpha)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    // All checks and conversions come before the store, so a refused image leaves the bitmap as it
    // was.
    QImage img = convertForStorage(image, mirror, keepColour, keepAlpha);
    if (img.isNull())
        return false;
    fixResolution(img);
    storeSource(img);
    // A cached image of another resolution keeps the physical size of the one given.
    const float sx = float(sourceImage->dotsPerMeterX()) / float(img.dotsPerMeterX());
    const float sy = float(sourceImage->dotsPerMeterY()) / float(img.dotsPerMeterY());
    // If the given image has 2834 dots per metre and the cached one 5668, the new size in
    // millimetres is half of what it should be, and the scale of 2 makes up for it. The scale
    // stands on the left so that it acts before the existing transform.
    if (sx != 1.0f || sy != 1.0f)
        transform = Transform2(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f) * transform;
    resetImage(keepAlpha);
    return true;
}

void BitmapShape::resetImage(bool quick)
{
    // A width of 0 marks a bitmap without a size. This has to be read before the size is set
    // below, as the placement on the work area depends on it as well.
    const bool isNew = halfWidth == 0.0f;
    if (!isNew) {
        width = halfWidth * 2.0f;
        height = halfHeight * 2.0f;
    } else if (sourceImage) {
        fixResolution(*sourceImage);
        const Point2 size = imageSizeMm(*sourceImage);
        width = size.x;
        height = size.y;
        halfWidth = width * 0.5f;
        halfHeight = height * 0.5f;
    }
    // Only a bitmap that had no size yet starts centred on the work area; one that already
    // stands somewhere keeps its place when its image changes.
    if (isNew) {
        const WorkArea &area = WorkArea::instance();
        translate(Point2(area.width * 0.5f, area.height * 0.5f));
    }
    if (quick) {
        // No real brightness equals this value, so applyAdjustments cannot take its last result
        // for the new picture.
        cachedBrightness = 1e26f;
        markReprocess();
        updateFullPreview();
        if (previews) {
            previews->quarter = previews->full;
            previews->eighth = previews->full;
        }
    } else {
        updatePreview();
    }
    invalidate();
    markContentChanged();
    reprocess = true;
    blurStale = true;
}

bool BitmapShape::replaceImage(const QImage &image, Point2 scale, bool fit, bool mirror,
                               bool applyFit, bool useScale)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    QImage img = convertForStorage(image, mirror, false, false);
    if (img.isNull())
        return false;
    fixResolution(img);
    // The old box is measured before the size and the transform change, since the fit below is
    // made against it.
    const Rect2 old = boundingBox();
    storeSource(img);

    const Point2 size = imageSizeMm(*sourceImage);
    Transform2 t = transform;
    // An explicit scale wins over the fit, and it is also what applies when no fit is asked for.
    if (!fit || useScale) {
        t.m11 = scale.x;
        t.m22 = scale.y;
    } else if (old.width > 0.0f && old.height > 0.0f && size.x > 0.0f && size.y > 0.0f) {
        // The smaller of the two ratios is used, so the new picture stays within the old box. An
        // old box of 100 by 50 and a picture of 200 by 200 give 50 / 200 = 0.25, which makes it 50
        // by 50.
        const float s = old.height / old.width < size.y / size.x ? old.height / size.y
                                                                 : old.width / size.x;
        if (applyFit) {
            t.m11 = s;
            t.m22 = s;
        }
    }
    setTransform(t);
    width = size.x;
    height = size.y;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    updatePreview();
    reprocess = true;
    blurStale = true;
    invalidate();
    markContentChanged();
    // The kept file bytes describe the previous picture and must not be taken for the new one.
    sourceBytes.clear();
    sourceBytesValid = false;
    return true;
}

void BitmapShape::setPrivateImage(bool isPrivate, bool force)
{
    // With sharing turned off, a request for a shared image is honoured only when forced. The flag
    // takes effect at the next store; the present source stays where it is.
    privateImage = isPrivate || (!force && !imageSharingOn());
}

void BitmapShape::detachFromCache()
{
    // Unlike releaseSource, this keeps the picture and does not report to the cache. The handle
    // holds the pixels by itself from here on.
    sourceHash.clear();
    sourceCache = nullptr;
    sourceCacheAlive.reset();
    privateImage = true;
}

void BitmapShape::shareImage()
{
    // A source that has a hash is shared already, and storing it again would gain nothing.
    if (!sourceImage || !sourceHash.isEmpty() || !imageSharingOn())
        return;
    ImageCache *cache = documentImageCache();
    if (!cache)
        return;
    // The copy keeps the pixels alive while storeSource deletes the old handle.
    const QImage img = *sourceImage;
    privateImage = false;
    storeSource(img);
}

bool BitmapShape::shareImageByHash(const QString &hash)
{
    ImageCache *cache = documentImageCache();
    QImage *cached = cache ? cache->imageForHash(hash) : nullptr;
    if (!cached)
        return false;
    // The handle is made before the old source is released, so its pixels stay alive whatever the
    // cache drops then. An unknown hash has returned above with the bitmap unchanged.
    auto *handle = new QImage(*cached);
    releaseSource();
    sourceImage = handle;
    sourceHash = hash;
    sourceCache = cache;
    sourceCacheAlive = cache->lifetime();
    privateImage = false;
    resetImage(false);
    return true;
}

// ---- loading -------------------------------------------------------------------------------

namespace {

// Dots per metre from dots per inch, or 0 when the value cannot be one.
int dotsPerMetre(double perInch)
{
    // The 0.5 rounds to the nearest integer: 300 dots per inch give 11811.52 and so 11811. The
    // range test below keeps the conversion to int defined, and not-a-number fails it too.
    const double dpm = perInch / 25.4 * 1000.0 + 0.5;
    return dpm >= 1.0 && dpm < 1e8 ? int(dpm) : 0;
}

// The last part of a stored path, whichever separator the system that wrote it used.
QString bareFileName(const QString &path)
{
    // Without a separator both searches give -1, and the whole text is returned. "C:\art\logo.png"
    // gives "logo.png" on every system.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')),
                             path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

bool BitmapShape::loadImageData(const QByteArray &bytes, bool mirror)
{
    QImage image;
    // Decoding does not touch the bitmap, so bytes that cannot be read leave the present picture
    // in place.
    return decodeImageData(bytes, &image) && loadDecodedImage(image, bytes, mirror);
}

bool BitmapShape::decodeImageData(const QByteArray &bytes, QImage *image, QString *error)
{
    // The reader, not QImage::loadFromData, so that a failure can say why.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.read(image)) {
        // The second reader gets only data that starts with the BMP signature, and it reports
        // success as 0. If it fails as well, the error text is that of the first reader.
        if (bytes.size() < 3 || !bytes.startsWith("BM") || loadBmpImage(bytes, image) != 0) {
            if (error)
                *error = reader.errorString();
            return false;
        }
    }
    EXIFStream stream(bytes);
    ExifResolution exif;
    if (exif.read(stream)) {
        const int x = dotsPerMetre(exif.xDotsPerInch());
        const int y = dotsPerMetre(exif.yDotsPerInch());
        // A resolution from the EXIF data takes precedence over the one the image reader has set.
        if (x != 0 || y != 0) {
            image->setDotsPerMeterX(x);
            image->setDotsPerMeterY(y);
        }
    }
    return !image->isNull();
}

bool BitmapShape::loadDecodedImage(const QImage &image, const QByteArray &bytes, bool mirror)
{
    if (!setImage(image, mirror, false, false))
        return false;
    // Bytes of a mirrored load no longer describe the stored rows: they are encoded afresh
    // when the project is written.
    sourceBytes = mirror ? QByteArray() : bytes;
    sourceBytesValid = !mirror;
    return true;
}

bool BitmapShape::loadFromFile(const QString &path, ProjectDocument *document)
{
    // The name is kept even when loading fails, so the bitmap still knows which file it refers to.
    fileName = path;
    QString actual = path;
    ProjectDocument *doc = document ? document : CurrentDocument;
    // A project moved together with its pictures still finds them: when the stored path does not
    // exist, a file of the same name in the project's folder is used and its path becomes the new
    // name.
    if (!QFileInfo::exists(path) && doc && !doc->filePath.isEmpty()) {
        const QString beside = QFileInfo(doc->filePath).dir().filePath(bareFileName(path));
        if (QFileInfo::exists(beside)) {
            actual = QFileInfo(beside).absoluteFilePath();
            fileName = actual;
        }
    }
    QFile file(actual);
    // A project names the file: only a regular file is read, never a device or a pipe that
    // would never end.
    if (actual.isEmpty() || !QFileInfo(actual).isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString title = QCoreApplication::translate("BitmapShape", "Image not found");
        const QString text = QCoreApplication::translate("BitmapShape", "The image file '")
                + path + QCoreApplication::translate("BitmapShape", "' could not be found");
        qWarning().noquote() << title << text;
        // A project load lists it among its messages; other callers tell the user themselves.
        if (document)
            document->loadMessages.append(text);
        return false;
    }
    return loadImageData(file.readAll(), true);
}

bool BitmapShape::replaceFromFile(const QString &path, bool fit, bool applyFit)
{
    QFile file(path);
    // As for loading: a pipe or a device would never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QImage image;
    // The picture is decoded before the undo command is made, so an unreadable file leaves no undo
    // step behind.
    if (!image.loadFromData(file.readAll()) || image.isNull())
        return false;
    GlobalUndoManager.addUndo(new UndoReplaceBitmap(this, image, path,
                                                    QStringLiteral("Image"), fit, applyFit));
    sourceBytes.clear();
    sourceBytesValid = false;
    return true;
}

// ---- processing ----------------------------------------------------------------------------

QImage BitmapShape::outputImage()
{
    // Without a stale flag, or without a source, the last result is returned. Each run starts
    // again from the source, because the enhancement is written into adjustedImage.
    if ((reprocess || maskChanged) && sourceImage) {
        if (brightness != 0.0f || contrast != 0.0f || gamma != 1.0f) {
            applyAdjustments();
        } else {
            // With neutral settings the table is skipped and the source's pixels are shared. Only
            // the enhancement needs them in a format it can read.
            adjustedImage = enhanceRadius > 0 ? tonalFormat(*sourceImage) : *sourceImage;
            cachedGamma = gamma;
            cachedBrightness = brightness;
            cachedContrast = contrast;
            // The adjusted image is fresh and holds no enhancement yet. The impossible amount of
            // -1 keeps applyEnhancement from returning early.
            cachedEnhanceAmount = -1.0f;
        }
        applyEnhancement();
        reprocess = false;
        processedImage = mask ? renderMasked(adjustedImage, false) : adjustedImage;
        maskChanged = false;
    }
    return processedImage;
}

void BitmapShape::applyAdjustments()
{
    // The enhancement values are compared too, because adjustedImage already contains their
    // effect: a new radius has to start from the plain table result.
    if (cachedBrightness == brightness && cachedContrast == contrast && cachedGamma == gamma
        && cachedEnhanceAmount == enhanceAmount && cachedEnhanceRadius == enhanceRadius
        && cachedEnhanceDenoise == enhanceDenoise)
        return;
    // Contrast beyond ±1 would divide by zero near C = 259; the panel's range is the limit.
    const float c = std::isfinite(contrast) ? std::clamp(contrast, -1.0f, 1.0f) : 0.0f;
    // The limit of 8 keeps B within 16 bits, as 8 * 4095 is 32760.
    const float b = std::isfinite(brightness) ? std::clamp(brightness, -8.0f, 8.0f) : 0.0f;
    const double g = std::isfinite(gamma) && gamma >= 0.0f ? double(gamma) : 1.0;
    const qint16 C = qint16(c * 255.0f);
    // F is the contrast factor times 256, so contrast 0 gives 256, a factor of one. A contrast of
    // 1 gives C = 255 and a factor of 129.5.
    const int F = int((259.0f * C + 66045.0f) / (66045.0f - 255.0f * C) * 256.0f);
    const qint16 B = qint16(b * 4095.0f);
    uchar table[256];
    // Each grey value is raised to a 12-bit scale with exponent 1 / 2.2, changed there around the
    // middle value 2048, and brought back with exponent 2.2 and the gamma. With brightness 0.1 and
    // the rest neutral, 128 becomes 2993, then 3402 with B = 409, and ends as 169.
    for (int i = 0; i < 256; ++i) {
        const qint16 lin = qint16(std::pow(float(i) * 0.003921569f, 0.45454544f) * 4095.0f);
        int v = B + F * (lin - 2048) / 256 + 2048;
        v = std::clamp(v, 0, 4095);
        double out = std::pow(std::pow(double(v) / 4095.0, 2.2), g) * 255.0;
        // The negated test also catches not-a-number, which every comparison reports as false.
        if (!(out >= 0.0))
            out = 0.0;
        table[i] = uchar(std::min(out, 255.0));
    }
    cachedBrightness = brightness;
    cachedContrast = contrast;
    cachedGamma = gamma;
    cachedEnhanceAmount = -1.0f;

    // The last result is overwritten in place when nothing else holds it: a fresh copy of a
    // large picture on every slider step costs more in page faults than the table does.
    processedImage = QImage();
    const QImage source = tonalFormat(*sourceImage);
    if (source.isNull())
        return;
    // After a run with neutral settings adjustedImage may share the source's pixels. The test for
    // a detached image then makes a new buffer, so the source is never written to.
    if (adjustedImage.size() != source.size() || adjustedImage.format() != source.format()
        || !adjustedImage.isDetached())
        adjustedImage = QImage(source.size(), source.format());
    if (adjustedImage.isNull())
        return;
    adjustedImage.setDotsPerMeterX(source.dotsPerMeterX());
    adjustedImage.setDotsPerMeterY(source.dotsPerMeterY());
    const int w = adjustedImage.width();
    const bool four = isFourBytePixel(adjustedImage);
    for (int y = 0; y < adjustedImage.height(); ++y) {
        const uchar *in = source.constScanLine(y);
        uchar *line = adjustedImage.scanLine(y);
        if (four) {
            for (int x = 0; x < w; ++x) {
                const uchar *src = in + x * 4;
                uchar *px = line + x * 4;
                // Each colour byte through the table: a grey pixel's three are equal, and a
                // colour picture keeps its colours.
                px[0] = table[src[0]];
                px[1] = table[src[1]];
                px[2] = table[src[2]];
                px[3] = src[3];
            }
        } else {
            for (int x = 0; x < w; ++x)
                line[x] = table[in[x]];
        }
    }
}

void BitmapShape::applyEnhancement()
{
    if (enhanceRadius == cachedEnhanceRadius && enhanceAmount == cachedEnhanceAmount
        && enhanceDenoise == cachedEnhanceDenoise)
        return;
    // The blur works on a grey copy, which also keeps the original values readable while
    // adjustedImage is overwritten below.
    const int r = std::min(enhanceRadius, MaxEnhanceRadius);
    const QImage g = r > 0 ? greyCopy(adjustedImage) : QImage();
    if (r > 0 && !g.isNull() && (blurStale || blurredImage.size() != g.size())) {
        // The matrix wraps the pixels of g without copying them, with QImage's row length as its
        // step, so g has to outlive it. The cast is harmless as the matrix is only read.
        const cv::Mat src(g.height(), g.width(), CV_8UC1, const_cast<uchar *>(g.constBits()),
                          size_t(g.bytesPerLine()));
        cv::Mat dst;
        // The kernel size must be odd, which 2r - 1 ensures; a sigma of 0 lets OpenCV derive it
        // from the size. Radius 1 gives a 1 by 1 kernel, so the blur equals the picture and
        // nothing is sharpened.
        cv::GaussianBlur(src, dst, cv::Size(2 * r - 1, 2 * r - 1), 0.0, 0.0,
                         cv::BORDER_REFLECT_101);
        blurredImage = QImage(g.width(), g.height(), QImage::Format_Grayscale8);
        // Copied row by row, since the two images may pad their rows differently.
        for (int y = 0; y < g.height() && !blurredImage.isNull(); ++y)
            std::copy_n(dst.ptr<uchar>(y), g.width(), blurredImage.scanLine(y));
    }
    blurStale = false;
    if (r > 0 && !g.isNull() && blurredImage.size() == g.size()) {
        const float amount = enhanceAmount;
        const bool four = isFourBytePixel(adjustedImage);
        for (int y = 0; y < g.height(); ++y) {
            const uchar *gl = g.constScanLine(y);
            const uchar *bl = blurredImage.constScanLine(y);
            uchar *out = adjustedImage.scanLine(y);
            for (int x = 0; x < g.width(); ++x) {
                const int d = int(gl[x]) - int(bl[x]);
                // Differences up to the denoise limit count as noise and are left alone. In a
                // four-byte picture a pixel equal to its blur is skipped even at limit 0, because
                // writing it would turn its colour to grey.
                const bool apply = four ? std::abs(d) > enhanceDenoise
                                        : (enhanceDenoise <= 0 || std::abs(d) > enhanceDenoise);
                if (!apply)
                    continue;
                // The difference from the blurred picture is amplified and added: grey 120 over a
                // blur of 100 with amount 1.5 gives 20 * 1.5 + 120 = 150. Results outside 0 to 255
                // are cut off.
                const float v = std::round(float(d) * amount + float(gl[x]));
                const uchar value = uchar(std::isfinite(v) ? std::clamp(v, 0.0f, 255.0f) : 0.0f);
                if (four) {
                    uchar *px = out + x * 4;
                    px[0] = px[1] = px[2] = value;
                } else {
                    out[x] = value;
                }
            }
        }
    }
    cachedEnhanceRadius = enhanceRadius;
    cachedEnhanceAmount = enhanceAmount;
    cachedEnhanceDenoise = enhanceDenoise;
}

QImage BitmapShape::renderMasked(const QImage &image, bool crop)
{
    ImageCropRenderer renderer(image, this, mask);
    return renderer.render(crop);
}

// ---- previews ------------------------------------------------------------------------------

void BitmapShape::updateFullPreview()
{
    const QImage out = outputImage();
    // The flag is cleared even where no pixmap can be made, since the processed image itself is
    // now up to date.
    processedStale = false;
    if (!pixmapsAvailable())
        return;
    if (!previews)
        previews = std::make_unique<Previews>();
    previews->full = pixmapOf(out);
}

void BitmapShape::updatePreview()
{
    // Values that no setting can have, together with the flags below, force all steps to run again
    // from the source.
    cachedBrightness = cachedContrast = cachedGamma = 1e26f;
    cachedEnhanceRadius = -1;
    reprocess = true;
    maskChanged = true;
    blurStale = true;
    updateFullPreview();
    if (!previews)
        return;
    previews->quarter = QPixmap();
    previews->eighth = QPixmap();
    if (!processedImage.isNull()) {
        const QSize full = processedImage.size();
        // The quarter size is reached through the half size, which smooths in two steps.
        const QImage half = processedImage.scaled(full / 2, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
        previews->quarter = pixmapOf(half.scaled(full / 4, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation));
        previews->eighth = pixmapOf(processedImage.scaled(full / 8, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
    }
    // A very small picture can shrink to nothing: 3 pixels divided by 8 round to 0 and give a null
    // pixmap. The next larger preview then takes its place.
    if (previews->quarter.isNull())
        previews->quarter = previews->full;
    if (previews->eighth.isNull())
        previews->eighth = previews->quarter;
}

void BitmapShape::updatePreviewIfNeeded()
{
    if (maskChanged)
        updatePreview();
}

QPixmap BitmapShape::previewPixmap(double zoom)
{
    if (processedStale || reprocess || !previews)
        updatePreview();
    // There are still no previews when pixmaps cannot be used, and the caller gets a null pixmap.
    if (!previews)
        return QPixmap();
    // The limits themselves belong to the larger picture: 0.125 takes the quarter and 0.25 the
    // full preview.
    if (zoom < 0.125)
        return previews->eighth;
    if (zoom < 0.25)
        return previews->quarter;
    return previews->full;
}

bool BitmapShape::acceptsMask(const Shape *candidate) const
{
    // Bitmaps and virtual arrays cannot be masks, neither directly nor as a leaf of a group, and a
    // group without leaves has nothing to mask with.
    if (!candidate || candidate == this || candidate->type() == Kind_Bitmap
        || candidate->type() == Kind_VirtualArray)
        return false;
    if (candidate->type() != Kind_Group)
        return true;
    const QVector<Shape *> leaves = static_cast<const GroupShape *>(candidate)->leafShapes();
    if (leaves.isEmpty())
        return false;
    for (const Shape *leaf : leaves) {
        if (leaf->type() == Kind_Bitmap || leaf->type() == Kind_VirtualArray)
            return false;
    }
    return true;
}

void BitmapShape::setMask(Shape *maskShape)
{
    // A shape that is refused leaves the present mask in force.
    if (maskShape && !acceptsMask(maskShape))
        return;
    // The old mask is unlinked only if it names this bitmap as its user, so a link to another
    // bitmap survives. This comes before removeMask, which forgets the pointer.
    if (mask && mask != maskShape && mask->usedBy == this) {
        mask->usedBy = nullptr;
        mask->setUser(linkedPartner, false);
    }
    if (!maskShape) {
        removeMask();
        return;
    }
    mask = maskShape;
    // The link is kept on both sides: the bitmap is flagged as having a partner, and the mask as
    // linked, with usedBy pointing back here.
    setUser(hasPartner, true);
    maskShape->usedBy = this;
    maskShape->setUser(linkedPartner, true);
    reprocess = true;
    maskChanged = true;
    processedStale = true;
}

void BitmapShape::removeMask()
{
    // Only the bitmap's side of the link is cleared here. Calling setMask with null also clears
    // the flag and the back pointer of the mask.
    setUser(hasPartner, false);
    mask = nullptr;
    reprocess = true;
    maskChanged = true;
    processedStale = true;
    blurStale = true;
}

QImage BitmapShape::contentMask(int threshold, bool invert) const
{
    if (!sourceImage || sourceImage->isNull())
        return QImage();
    const QImage &src = *sourceImage;
    const int w = src.width();
    const int h = src.height();
    const int step = isFourBytePixel(src) ? 4 : 1;
    auto dark = [&](int x, int y) {
        // Four-byte pixels are judged by their first byte. With invert set, a value of 200 counts
        // as 55 and so is dark for a threshold of 128.
        const int v = src.constScanLine(y)[x * step];
        return (invert ? 255 - v : v) < threshold;
    };
    QVector<int> rowFirst(h, 0), rowLast(h, 0), colFirst(w, 0), colLast(w, 0);
    QVector<bool> colSeen(w, false);
    for (int y = 0; y < h; ++y) {
        bool seen = false;
        for (int x = 0; x < w; ++x) {
            if (!dark(x, y))
                continue;
            if (!seen)
                rowFirst[y] = x;
            rowLast[y] = x;
            seen = true;
            if (!colSeen[x])
                colFirst[x] = y;
            colLast[x] = y;
            colSeen[x] = true;
        }
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    out.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // A pixel becomes 0 when it lies between the first and the last dark pixel of both its
            // row and its column, and 255 otherwise. Light areas enclosed by dark ones are thus
            // filled: in a 3 by 3 picture with only the centre light, the centre becomes 0 as
            // well.
            if (x < rowFirst[y] || x > rowLast[y] || y < colFirst[x] || y > colLast[x])
                line[x] = 255;
        }
    }
    return out;
}
