#pragma once

#include "Shape.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <memory>

class ImageCache;
class ProjectDocument;

// A raster image placed on the design: a physical size in mm centred on its origin, tonal
// adjustments, an unsharp-mask enhancement and an optional mask shape that crops it. The
// pixels are normally shared with identical images of the project through the image cache.
class BitmapShape : public Shape
{
public:
    BitmapShape();
    ~BitmapShape() override;

    int type() const override { return Kind_Bitmap; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    bool hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden) override;
    void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                           int mask) override;
    bool isVector() const override { return false; }
    bool isFillable() override { return false; }
    void notifyOwnerArray() override;

    int propertyCount() const override { return 9; }
    bool propertyInfo(int index, ShapePropertyInfo *out) const override;
    bool getFloatProperty(int index, float *out) const override;
    bool getIntProperty(int index, int *out) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;

    // Stores a new image, grey unless keepColour or keepAlpha (alpha is kept beside the grey
    // value in an ARGB32 image); false for an empty image.
    bool setImage(const QImage &image, bool mirror, bool keepColour, bool keepAlpha);
    // Sizes from the half sizes, or from the image and its resolution for a new bitmap.
    void resetImage(bool quick);
    // The image swap of the undo steps: fit sizes the new image into the old extent.
    bool replaceImage(const QImage &image, Point2 scale, bool fit, bool mirror, bool applyFit,
                      bool useScale);
    // Reads the file again (or another one) through an undo step named "Image".
    bool replaceFromFile(const QString &path, bool fit, bool applyFit);
    // Decodes encoded image bytes; bytes taken without mirroring are kept for saving.
    bool loadImageData(const QByteArray &bytes, bool mirror);
    // The two halves of loadImageData: decoding touches no shape or document, so it may run on
    // a worker thread; storing puts the image into the document's cache and must not.
    // A failure puts the decoder's reason into error, when one is given.
    static bool decodeImageData(const QByteArray &bytes, QImage *image, QString *error = nullptr);
    bool loadDecodedImage(const QImage &image, const QByteArray &bytes, bool mirror);
    // Loads the file, or the file of that name beside the document's own file (the current
    // document when none is given). A file that cannot be read answers false; with a document
    // given, its load messages also say so.
    bool loadFromFile(const QString &path, ProjectDocument *document = nullptr);

    void setPrivateImage(bool isPrivate, bool force);
    // Keeps the image as a private one and forgets the cache (which is about to forget it).
    void detachFromCache();
    void shareImage();
    bool shareImageByHash(const QString &hash);

    // The processed image: adjusted, enhanced and cropped by the mask.
    QImage outputImage();
    void updatePreview();
    void updatePreviewIfNeeded();
    void updateFullPreview();
    // The display pixmap for the canvas zoom factor; null without a GUI application.
    QPixmap previewPixmap(double zoom);
    // Whether the shape can crop this bitmap: a vector shape, or a group with members, that
    // holds no bitmap (a bitmap in a mask would make the two refer to each other endlessly).
    bool acceptsMask(const Shape *candidate) const;
    // Links the mask both ways (the mask's usedBy points back here); null clears the link.
    void setMask(Shape *maskShape);
    void removeMask();
    // The source image painted through the mask's outline on transparent white; with crop the
    // result is cut to the mask's extent in pixels.
    QImage renderMasked(const QImage &image, bool crop);
    // 255 where a pixel lies outside the dark content of its row or column, else 0.
    QImage contentMask(int threshold, bool invert) const;

    // The physical size in mm of an image after the 72 dpi rule.
    static Point2 imageSizeMm(const QImage &image);
    // Forces 2834 dots per metre (72 dpi) when either resolution is below 50.
    static void fixResolution(QImage &image);
    // The image cache bitmaps share through: the current document's; null without one.
    static ImageCache *documentImageCache();
    static bool imageSharingOn();

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    QString fileName;
    Shape *mask = nullptr;              // not owned; hasPartner while set
    float contrast = 0.0f;              // -1 … 1
    float brightness = 0.0f;            // -1 … 1
    float gamma = 1.0f;
    float enhanceAmount = 0.0f;
    int enhanceRadius = 0;              // pixels; 0 = no enhancement
    int enhanceDenoise = 0;
    bool processedStale = true;
    std::unique_ptr<PathShape> outline;
    // Always owned by this shape; while sourceHash is set it shares its pixels with the
    // cache's image of that hash (implicit sharing, never written to in place).
    QImage *sourceImage = nullptr;
    QString sourceHash;
    // The cache the hash belongs to: releases go there even when another document has become
    // current meanwhile, and nowhere once that cache is gone.
    ImageCache *sourceCache = nullptr;
    std::weak_ptr<int> sourceCacheAlive;
    QImage blurredImage;
    QImage adjustedImage;
    QImage processedImage;
    // The display pixmaps: full, quarter and eighth size. Pixmaps exist only where a GUI
    // application runs, so the planner, the file readers and the tests work without them.
    struct Previews
    {
        QPixmap full;
        QPixmap quarter;
        QPixmap eighth;
    };
    std::unique_ptr<Previews> previews;
    bool reprocess = true;
    bool maskChanged = false;
    bool blurStale = true;
    float cachedBrightness = 0.0f;
    float cachedContrast = 0.0f;
    float cachedGamma = 1.0f;
    float cachedEnhanceAmount = 0.0f;
    int cachedEnhanceRadius = 0;
    int cachedEnhanceDenoise = 0;
    bool privateImage;
    QByteArray sourceBytes;             // the encoded file the image came from
    bool sourceBytesValid = false;

private:
    // Grey (unless colour or alpha is kept), mirrored, alpha carried in ARGB32.
    static QImage convertForStorage(const QImage &image, bool mirror, bool keepColour,
                                    bool keepAlpha);
    // Drops the current source image and its cache reference.
    void releaseSource();
    // Takes img as the source image, through the cache unless private; returns the source's
    // resolution for the caller's compensation.
    void storeSource(const QImage &img);
    void applyAdjustments();
    void applyEnhancement();
    void markReprocess();
    void rebuildOutline();
};
