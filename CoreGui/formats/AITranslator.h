#pragma once

#include "Translator.h"

#include "DecodeBudget.h"

#include "Point2.h"
#include "Rect2.h"
#include "Transform2.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVector>

#include <cstddef>
#include <limits>
#include <memory>

class BitmapShape;
class GroupShape;
class PathShape;
class PDFObject;
class PDFObject_Dictionary;
class PDFObject_Stream;
class QTextStream;
struct ImageInfo;

// The path that the content operators extend, carried from line to line.
struct ContentCursor
{
    PathShape *currentPath = nullptr;
    Point2 currentPoint;
    int currentVertex = -1;
};

// The outlines of a clipping path in millimetres, closed; shared, as every "q" copies them.
using ClipOutlines = QVector<std::shared_ptr<const PathShape>>;

// What "q" saves of the graphics state and "Q" restores.
struct ContentState
{
    Transform2 ctm;
    ClipOutlines clip;
    int textRender = 0;
    bool type3Font = false;
    // The box of what every clip in force leaves visible, in millimetres; none without a clip.
    bool clipped = false;
    Rect2 clipBox;
};

// A whole Zstandard stream into a new buffer of *outputSize bytes, released with free() by the
// caller; false, and nothing to release, when the data is no complete stream or would be larger
// than maxBytes.
bool ZStdDecompress(const QByteArray &input, char **output, size_t *outputSize, qint64 maxBytes);

// Reads Illustrator, PDF and EPS files and writes Illustrator 5 files. The reader holds the PDF
// object reader: a walk over the whole file for "N G obj" lines (no cross-reference table), the
// object table it fills, the stream filters and the image decoders.
class AITranslator : public Translator
{
public:
    // Millimetres in a PostScript point.
    static constexpr float PointMm = 0.35277778f;

    AITranslator();
    ~AITranslator() override;

    enum NullReason {
        Null_None,
        Null_NotAiPdfEps,
        Null_Unsupported,
        Null_Damaged,
        Null_Cancelled,
        Null_NoContent,
        Null_Limit,
        Null_Encrypted
    };

    QString formatName() const override { return QStringLiteral("Illustrator"); }
    // Resets the reader over the bytes and reads them by their content: PDF, PostScript AI or
    // EPS; null, with nullReason, when nothing was imported.
    Shape *importShapes(const char *data, qint64 length) override;
    // An Illustrator 5 document of stroked outlines in points; false for no shapes or when the
    // device failed to take the whole document.
    bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device) override;

    // The PDF front end: pages by 0-based index in depth-first order of the page tree.
    GroupShape *importPage(int index, bool aiOnly);
    bool hasAIPrivateData();
    int findPage(PDFObject_Dictionary *node, int index, PDFObject_Dictionary **out);
    bool appendStreamData(PDFObject *object, QByteArray &buffer);

    // The PostScript body of AI and EPS files.
    bool readHeaderComments();
    Shape *importAI();
    bool skipProlog();
    bool skipSetup();
    Shape *importEmbeddedAI(const PDFObject_Dictionary *dictionary);

    // The content interpreter of PDF pages and AI drawing lines.
    void runContentStream(const PDFObject_Dictionary *resources, const QByteArray &content, qint64 offset);
    bool runLine(const QByteArray &line, ContentCursor &cursor, const PDFObject_Dictionary *resources);

    // Reader over bytes that the caller keeps alive; the position starts at 0.
    void setData(const char *bytes, qint64 length);

    // Line and token readers of the object scan.
    bool readLine(QByteArray &text);
    bool readHeaderToken(QByteArray &text);
    bool readName(QByteArray &text);
    PDFObject *parseToken();
    PDFObject *parseInt();
    PDFObject *parseReal();
    PDFObject *parseString();
    PDFObject *parseHexString();
    PDFObject *parseArray();
    PDFObject *parseDictionary();
    PDFObject *parseStream(PDFObject_Dictionary *dictionary);
    PDFObject *parseReference();
    bool parseIndirectObject(int number, int generation);
    // Every indirect object of the data into the table; false when one could not be read.
    bool findObject();
    bool readObjectStream(PDFObject_Stream *stream);

    // Stores under a number, deleting an object stored there before.
    void storeObject(int number, PDFObject *object);
    void clearObjects();
    PDFObject *object(int number) const { return objectTable.value(number, nullptr); }
    const QMap<qint32, PDFObject *> &objects() const { return objectTable; }

    // The object a reference names (null when the table lacks it), or the object itself.
    PDFObject *resolved(PDFObject *o) const;
    // The key's value with one reference followed, when of the wanted kind.
    PDFObject *dictEntry(const PDFObject_Dictionary *dictionary, const QByteArray &key, int kind) const;
    PDFObject_Dictionary *findDictionary(const QByteArray &key, const QByteArray &name) const;
    PDFObject_Dictionary *findCatalog() const;

    bool readImageInfo(const PDFObject_Dictionary *dictionary, const QByteArray &data, ImageInfo &info) const;
    QImage decodeImage(const ImageInfo &info, const QByteArray &data) const;
    Shape *importImageXObject(const PDFObject_Dictionary *dictionary, const QByteArray &data);
    // Reads the inline image whose "BI" line ends before offset, adds its bitmap to the
    // current group and moves offset past "EI".
    void readInlineImage(const PDFObject_Dictionary *page, const QByteArray &content, qint64 &offset);
    // The image as a bitmap shape through the current transformation, or null.
    BitmapShape *placeImage(const QImage &image, Point2 offset);
    // Says that a picture under these filters was left out, once for each set of filters.
    void notePictureLeftOut(const QList<QByteArray> &filters);
    // Says that a picture whose samples are of a kind not read (colour space, depth) was left out.
    void noteRawPictureLeftOut(const PDFObject_Dictionary *dictionary);
    // Remembers a PDF content operator whose drawing is left out (text shown while visible, a
    // shading with no clip to fill); the import's notes name them at the end of the page.
    void noteOperatorLeftOut(const QByteArray &op);
    void addOperatorNotes();
    // Reads which layers (optional content groups) the file's default view switches off.
    void readOptionalContent(const PDFObject_Dictionary *catalog);
    // Whether content tagged with this group or membership dictionary shows in the default view.
    bool optionalContentShows(PDFObject *oc) const;
    // Whether what is painted now lies on a layer that is switched off.
    bool contentHidden() const { return hiddenMarks > 0 || hiddenForms > 0; }

    qint64 position() const { return pos; }
    void setPosition(qint64 p) { pos = p; }

    Transform2 ctm;
    // The page's own matrix (its rotation), which an unbalanced "Q" falls back to.
    Transform2 pageCtm;
    Point2 origin;
    GroupShape *rootGroup = nullptr;
    GroupShape *currentGroup = nullptr;
    QList<QByteArray> operandStack;
    float aiVersion = 0.0f;
    bool isEps = false;
    bool isPdf = false;
    bool isPostScript = false;
    QColor strokeColor;
    QColor fillColor;
    bool stopped = false;
    bool inRasterData = false;
    bool skipTextObject = false;
    QByteArray rasterEndMarker;
    Rect2 pageBox;
    float scale = 1.0f;
    bool inLayer = false;
    bool inTextBlock = false;
    bool layerImported = false;
    QByteArray colorSpaceName;
    int colorComponents = 3;
    int colorSpaceKind = 1;
    QVector<ContentState> stateStack;
    QList<PathShape *> openPaths;
    // The current clip (the last clipping path set, not intersected with earlier ones), whether
    // "W" awaits the path's painting operator to set it, and the text rendering mode.
    ClipOutlines clip;
    bool clipPending = false;
    // The clips in force leave no more than this box visible (clips are not applied: the box only
    // tells which shapes reach past them).
    bool clipped = false;
    Rect2 clipBox;
    // Shapes imported whole that a clip would cut.
    int clippedPast = 0;
    int textRender = 0;
    // The current font is a Type 3 font, whose glyphs are drawn as paths.
    bool type3Font = false;

    // The page last chosen from a PDF of several pages, 1-based, for the whole program run.
    static int lastImportedPage;

    // Nested imports (compressed or embedded Illustrator data) of this one; the outermost is 0.
    int importDepth = 0;
    static constexpr int MaxImportDepth = 8;
    static constexpr int MaxFormDepth = 32;
    static constexpr int MaxFormRuns = 10000;
    static constexpr int MaxPageTreeDepth = 64;

    NullReason nullReason = Null_None;

    // What this import may still decode; nested imports share the outer one's, so that the
    // limit holds for the whole file.
    DecodeBudget *budget = &ownBudget;

private:
    // The content operators' handlers reach the interpreter's state.
    friend struct AIContentOperators;

    DecodeBudget ownBudget;
    void writeShape(QTextStream &out, Shape *shape);
    void resetImport(const char *bytes, qint64 length);
    Shape *importByContent();
    // The user's words for a PDF refusal whose step gave none.
    void setPdfNullMessage();
    Shape *importPdf();
    Shape *importNested(const char *bytes, qint64 length);
    PDFObject_Dictionary *firstPageNode();
    // A page attribute found on the page or, inherited, on the nearest node above it.
    PDFObject *inheritedAttribute(PDFObject_Dictionary *page, const QByteArray &key, int kind);
    // The matrix that turns the page as its /Rotate shows it, in points.
    Transform2 pageRotation(PDFObject_Dictionary *page);
    int findPageIn(PDFObject_Dictionary *node, int index, PDFObject_Dictionary **out, int depth,
                   QSet<const PDFObject *> &visited);
    bool nextBodyLine(QByteArray &line, qint64 &lineStart);
    void skipLinesTo(const QByteArray &prefix);
    Point2 mapPoint(float x, float y) const;
    Point2 mirrorSign() const;
    void paint(const QByteArray &op, ContentCursor &cursor);
    // Makes the open paths the clip when "W" asked for it.
    void takeClip();
    // Intersects the box that the clips in force leave visible with another clip's box.
    void narrowClip(const Rect2 &box);
    // Counts a shape that reaches past the box the clips in force leave visible.
    void noteClipped(Shape *shape);
    void setColorSpace(const QByteArray &name, const PDFObject_Dictionary *resources);
    void paintXObject(const QByteArray &name, const PDFObject_Dictionary *resources);
    void runForm(PDFObject_Stream *form, const PDFObject_Dictionary *painter);
    // The named resource of a category ("XObject", "Font", ...): in the resources of the page or
    // form being run, else in those of the forms and the page that paint it, innermost first.
    PDFObject *resourceEntry(const PDFObject_Dictionary *resources, const QByteArray &category,
                             const QByteArray &name);
    // Remembers a resource that the content names and no resources hold.
    void noteResourceMissing(const QByteArray &name);
    // Makes the font of that name the current one.
    void selectFont(const QByteArray &name, const PDFObject_Dictionary *resources);
    // Marked content: "BDC" with the tag OC and a layer's name hides what it holds when that
    // layer is off; "BMC", and "BDC" of other tags, hide nothing; "EMC" ends the innermost.
    void beginMarkedContent(const QList<QByteArray> &ops, const PDFObject_Dictionary *resources);
    void endMarkedContent();
    // Fills the clip with the shading's colour; false when there is no clip to fill.
    bool paintShading(const QByteArray &name, const PDFObject_Dictionary *resources);
    QColor shadingColor(const PDFObject_Dictionary *shading);
    // Whether text drawn in the current rendering mode shows (modes 3 and 7 draw nothing).
    bool textShows() const { return textRender != 3 && textRender != 7; }
    // Notes the text operators of tokens that a text block skips, and follows "Tr" and "Tf"
    // among them.
    void scanSkippedText(const QList<QByteArray> &tokens, int from, int to, const PDFObject_Dictionary *resources);
    void readRasterImage();
    void setColor(bool fill, const QColor &colour);
    // Whether the raster end marker lies ahead of the position; searches are remembered so
    // that many raster blocks never search the rest of the file again and again.
    bool rasterMarkerAhead(const QByteArray &marker);
    int formDepth = 0;
    qint64 formBytesRun = 0;
    int formRuns = 0;
    QSet<const PDFObject_Stream *> formsRunning;
    QHash<QByteArray, qint64> markerFoundAt;
    QList<QByteArray> textLeftOut;
    QList<QByteArray> type3TextLeftOut;
    QList<QByteArray> operatorsLeftOut;
    QList<QByteArray> resourcesMissing;
    // The resources of the page and of the forms that paint the one being run, outermost first.
    QVector<const PDFObject_Dictionary *> outerResources;
    // The layers that the default view switches off.
    QSet<const PDFObject *> layersOff;
    // Open marked content, innermost last: true where it hides what it holds; a form's content
    // ends no marked content opened before it.
    QVector<bool> markedContent;
    int markedContentFloor = 0;
    int hiddenMarks = 0;
    int hiddenForms = 0;
    // Shapes left out because their layer is off.
    int hiddenLeftOut = 0;
    qint64 endDataAbsentFrom = std::numeric_limits<qint64>::max();
    bool atEnd() const { return pos >= size; }
    void skipPdfSpaces();
    void skipWhite();
    // A line as readLine reads it, with where its trimmed text starts.
    bool readLineAt(QByteArray &text, qint64 &textStart);
    PDFObject *numberLookahead();
    QImage decodeRawImage(const ImageInfo &info, const QByteArray &data) const;
    // An inline picture's dictionary with its abbreviations written out, or null.
    PDFObject_Dictionary *inlineImageDictionary(const QByteArray &text) const;

    const char *data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
    int nesting = 0;
    // Set when the last token read was the keyword "null", which gives no object.
    bool readNull = false;
    // The number lookahead's last scan: every byte of [lookStart, lookEnd) continued the scan
    // and lookEnd holds the byte that ended it, so a later number inside reuses the end.
    qint64 lookStart = -1;
    qint64 lookEnd = -1;
    QMap<qint32, PDFObject *> objectTable;
};
