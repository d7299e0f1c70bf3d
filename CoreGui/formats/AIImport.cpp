// The Illustrator, PDF and EPS import front end: the file's kind from its first line, the PDF
// page choice and page reader, and the scanner of the PostScript body of AI and EPS files.
#include "AITranslator.h"

#include "PDFObject.h"
#include "PdfFilters.h"
#include "PostScriptLine.h"

#include "DebugLog.h"
#include "GlobalTables.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QDebug>

#include <zstd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A page tree node that is a page itself, or has no kids to hold pages.
bool isPageTreeRootPage(const PDFObject_Dictionary *pages)
{
    return pages->hasName("Type", "Page") || !pages->value("Kids");
}

quint32 littleEndian32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
           | quint32(quint8(p[3])) << 24;
}

} // namespace

int AITranslator::lastImportedPage = 0;

bool ZStdDecompress(const QByteArray &input, char **output, size_t *outputSize, qint64 maxBytes)
{
    *output = nullptr;
    *outputSize = 0;
    if (input.isEmpty()) {
        qDebug() << "ZStd input is empty";
        return false;
    }
    const size_t inChunk = ZSTD_DStreamInSize();
    const size_t outChunk = ZSTD_DStreamOutSize();
    std::unique_ptr<char[]> out(new (std::nothrow) char[outChunk]);
    if (!out) {
        qDebug() << "Unable to allocate output memory for ZStd decompress!";
        return false;
    }
    // Two passes: the first only counts, so the buffer is allocated once at its final size and
    // never for a stream beyond the limit.
    char *buffer = nullptr;
    size_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        ZSTD_DCtx *context = ZSTD_createDCtx();
        if (!context) {
            qDebug() << "ZSTD_createDCtx() failed!";
            std::free(buffer);
            return false;
        }
        size_t produced = 0;
        size_t last = 1;
        for (qint64 at = 0; at < input.size();) {
            const size_t length = size_t(qMin<qint64>(qint64(inChunk), input.size() - at));
            ZSTD_inBuffer in = {input.constData() + at, length, 0};
            for (;;) {
                ZSTD_outBuffer o = {out.get(), outChunk, 0};
                const size_t before = in.pos;
                const size_t result = ZSTD_decompressStream(context, &o, &in);
                if (ZSTD_isError(result)) {
                    qDebug().noquote() << "Error decompressing ZStd stream: " << ZSTD_getErrorName(result);
                    ZSTD_freeDCtx(context);
                    std::free(buffer);
                    return false;
                }
                // A call after the frame's last byte only asks for the next frame.
                if (in.pos == before && o.pos == 0)
                    break;
                last = result;
                if (pass == 1) {
                    if (produced + o.pos > total)
                        break;
                    std::memcpy(buffer + produced, out.get(), o.pos);
                }
                produced += o.pos;
                if (pass == 0 && qint64(produced) > maxBytes) {
                    qDebug() << "ZStd data larger than" << maxBytes << "bytes";
                    ZSTD_freeDCtx(context);
                    return false;
                }
                // A full output buffer may hold back more of the input already taken.
                const bool full = o.pos == o.size;
                if (in.pos >= in.size && !full)
                    break;
            }
            at += qint64(length);
        }
        ZSTD_freeDCtx(context);
        if (pass == 0) {
            if (produced < 1)
                return false;
            total = produced;
            buffer = static_cast<char *>(std::malloc(total));
            if (!buffer)
                return false;
        } else if (last != 0 || produced != total) {
            qDebug() << "ZStd EOF before end of stream: " << last;
            std::free(buffer);
            return false;
        }
    }
    *output = buffer;
    *outputSize = total;
    return true;
}

void AITranslator::resetImport(const char *bytes, qint64 length)
{
    setData(bytes, length);
    clearObjects();
    qDeleteAll(openPaths);
    openPaths.clear();
    operandStack.clear();
    aiVersion = 0.0f;
    isEps = isPdf = isPostScript = false;
    inRasterData = skipTextObject = inLayer = inTextBlock = layerImported = stopped = false;
    rasterEndMarker.clear();
    pageBox = Rect2();
    origin = Point2(0, 0);
    scale = 1.0f;
    ctm = pageCtm = Transform2();
    stateStack.clear();
    clip.clear();
    clipPending = false;
    clipped = false;
    clipBox = Rect2();
    textRender = 0;
    textLeftOut.clear();
    type3TextLeftOut.clear();
    operatorsLeftOut.clear();
    resourcesMissing.clear();
    outerResources.clear();
    layersOff.clear();
    markedContent.clear();
    markedContentFloor = hiddenMarks = hiddenForms = hiddenLeftOut = clippedPast = 0;
    type3Font = false;
    strokeColor = fillColor = QColor(0, 0, 0);
    colorSpaceName = "DeviceRGB";
    colorComponents = 3;
    colorSpaceKind = 1;
    rootGroup = currentGroup = nullptr;
    formDepth = 0;
    formBytesRun = 0;
    formRuns = 0;
    formsRunning.clear();
    markerFoundAt.clear();
    endDataAbsentFrom = std::numeric_limits<qint64>::max();
    nullReason = Null_None;
    nullMessage.clear();
    nullTitle.clear();
    importNotes.clear();
    if (budget == &ownBudget)
        ownBudget = DecodeBudget();
}

Shape *AITranslator::importShapes(const char *bytes, qint64 length)
{
    resetImport(bytes, length);
    std::unique_ptr<Shape> result(importByContent());
    // A design with streams or images left out for want of budget is not the file's design.
    if (budget->refused()) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("File_Import", "The file decodes to more than %1 MiB.")
                          .arg(pdfLimits().maxDecodedBytes >> 20);
        return nullptr;
    }
    return result.release();
}

Shape *AITranslator::importByContent()
{
    if (size > 8 && data[0] != '%') {
        if (!(quint8(data[0]) == 0xC5 && quint8(data[1]) == 0xD0 && quint8(data[2]) == 0xD3
              && quint8(data[3]) == 0xC6)) {
            nullReason = Null_Unsupported;
            nullMessage = QStringLiteral("This file does not appear to be an Adobe Illustrator file");
            return nullptr;
        }
        const quint32 offset = littleEndian32(data + 4);
        pos = qint64(offset) <= size ? qint64(offset) : 8;
    }
    QByteArray first;
    readLine(first);
    if (first.startsWith('%')) {
        if (first.startsWith("%PDF-")) {
            isPdf = true;
            if (DebugLogging())
                qDebug() << "File contains PDF content";
        } else if (first.startsWith("%!PS-Adobe-")) {
            isPostScript = true;
            if (DebugLogging())
                qDebug() << "File contains AI content";
        }
        if (first.contains(" EPSF")) {
            isEps = true;
            if (DebugLogging())
                qDebug() << "Candidate EPS file";
        }
    }
    if (isPostScript)
        return importAI();
    if (isPdf)
        return importPdf();
    nullReason = Null_NotAiPdfEps;
    return nullptr;
}

namespace {

// Whether the trailer or a cross-reference stream names an /Encrypt dictionary: the strings
// and streams are then enciphered, which this reader does not undo.
bool pdfNamesEncryption(const char *data, qint64 size)
{
    static const char key[] = "/Encrypt";
    const qint64 n = sizeof key - 1;
    for (const char *at = data, *end = data + size; end - at >= n;) {
        const void *hit = std::memchr(at, '/', size_t(end - at));
        if (!hit)
            return false;
        at = static_cast<const char *>(hit);
        if (end - at >= n && std::memcmp(at, key, size_t(n)) == 0) {
            const char next = at + n < end ? at[n] : ' ';
            // "/EncryptMetadata" and the like are other names.
            if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_' && next != '-')
                return true;
        }
        ++at;
    }
    return false;
}

} // namespace

Shape *AITranslator::importPdf()
{
    if (pdfNamesEncryption(data, size)) {
        nullReason = Null_Encrypted;
        nullMessage = QCoreApplication::translate("File_Import",
                                                  "This PDF file is encrypted and cannot be read. Save an unencrypted "
                                                  "copy of it and import that.");
        return nullptr;
    }
    const bool whole = findObject();
    if (!whole)
        clearObjects();
    auto fail = [&](NullReason reason) -> Shape * {
        nullReason = whole ? reason : Null_Damaged;
        setPdfNullMessage();
        return nullptr;
    };
    if (hasAIPrivateData()) {
        if (Shape *embedded = importPage(0, true))
            return embedded;
    }
    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return fail(Null_NoContent);
    int page = 1;
    PDFObject_Dictionary *pages = pdfDictionary(dictEntry(catalog, "Pages", PDFKind_Dictionary));
    // A page tree that is the page itself holds that one page, without a count.
    if (pages && !isPageTreeRootPage(pages)) {
        const PDFObject_Int *count = pdfInt(pages->value("Count"));
        if (!count || count->value <= 0)
            return fail(Null_NoContent);
        // Unattended, with no one to ask, the first page is read.
        if (count->value > 1 && questions) {
            if (questions->controlHeld()) {
                page = int(qMin<qint64>(count->value, qint64(lastImportedPage) + 1));
            } else {
                const int answer = questions->askPageNumber(count->value);
                if (answer <= 0) {
                    nullReason = Null_Cancelled;
                    return nullptr;
                }
                page = qMin(count->value, answer);
            }
            lastImportedPage = page;
        }
    } else if (!pages && !findDictionary("Type", "Page")) {
        return fail(Null_NoContent);
    }
    Shape *result = importPage(page - 1, false);
    if (!result && nullReason == Null_None) {
        // A page of nothing but pictures that could not be read says which.
        nullMessage = importNotes.join(QLatin1Char('\n'));
        return fail(Null_NoContent);
    }
    if (!result)
        setPdfNullMessage();
    return result;
}

void AITranslator::setPdfNullMessage()
{
    // Every refusal says why; a reason already given by a deeper step is kept.
    if (!nullMessage.isEmpty())
        return;
    if (nullReason == Null_Damaged)
        nullMessage = QCoreApplication::translate("File_Import", "This PDF file is damaged and cannot be read.");
    else if (nullReason == Null_NoContent)
        nullMessage = QCoreApplication::translate("File_Import", "This PDF file holds no vector content that can be "
                                                                 "imported.");
}

PDFObject_Dictionary *AITranslator::firstPageNode()
{
    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return nullptr;
    PDFObject_Dictionary *pages = pdfDictionary(dictEntry(catalog, "Pages", PDFKind_Dictionary));
    if (!pages)
        return findDictionary("Type", "Page");
    if (isPageTreeRootPage(pages))
        return pages;
    PDFObject_Array *kids = pdfArray(dictEntry(pages, "Kids", PDFKind_Array));
    if (!kids || kids->items.isEmpty())
        return nullptr;
    // Kids that refer back end the walk instead of looping.
    QSet<const PDFObject *> visited{pages};
    PDFObject_Reference *ref = pdfReference(kids->items.first());
    for (int depth = 0; ref && depth < MaxPageTreeDepth; ++depth) {
        PDFObject_Dictionary *node = pdfDictionary(object(ref->number));
        if (!node || visited.contains(node))
            return nullptr;
        visited.insert(node);
        if (node->hasName("Type", "Page"))
            return node;
        PDFObject_Array *next = pdfArray(dictEntry(node, "Kids", PDFKind_Array));
        ref = next && !next->items.isEmpty() ? pdfReference(next->items.first()) : nullptr;
    }
    return nullptr;
}

bool AITranslator::hasAIPrivateData()
{
    PDFObject_Dictionary *node = firstPageNode();
    PDFObject_Dictionary *piece = pdfDictionary(dictEntry(node, "PieceInfo", PDFKind_Dictionary));
    PDFObject_Dictionary *illustrator = pdfDictionary(dictEntry(piece, "Illustrator", PDFKind_Dictionary));
    return dictEntry(illustrator, "Private", PDFKind_Dictionary) != nullptr;
}

int AITranslator::findPage(PDFObject_Dictionary *node, int index, PDFObject_Dictionary **out)
{
    QSet<const PDFObject *> visited;
    if (node)
        visited.insert(node);
    return findPageIn(node, index, out, 0, visited);
}

int AITranslator::findPageIn(PDFObject_Dictionary *node, int index, PDFObject_Dictionary **out, int depth,
                             QSet<const PDFObject *> &visited)
{
    PDFObject_Array *kids = pdfArray(dictEntry(node, "Kids", PDFKind_Array));
    if (!kids || depth >= MaxPageTreeDepth)
        return 0;
    int count = 0;
    for (PDFObject *item : kids->items) {
        if (!item)
            continue;
        if (PDFObject_Reference *ref = pdfReference(item)) {
            if (objectTable.contains(ref->number))
                item = object(ref->number);
        }
        PDFObject_Dictionary *d = pdfDictionary(item);
        if (!d || visited.contains(d))
            continue;
        visited.insert(d);
        count += findPageIn(d, index - count, out, depth + 1, visited);
        if (*out)
            return count;
        if (d->hasName("Type", "Page")) {
            if (index == count) {
                *out = d;
                return count;
            }
            ++count;
        }
    }
    return count;
}

bool AITranslator::appendStreamData(PDFObject *obj, QByteArray &buffer)
{
    if (!obj)
        return false;
    if (PDFObject_Reference *ref = pdfReference(obj)) {
        if (!objectTable.contains(ref->number)) {
            if (DebugLogging())
                qDebug() << "Referenced stream object not found:" << ref->number;
            return false;
        }
        obj = object(ref->number);
    }
    PDFObject_Stream *stream = pdfStream(obj);
    if (!stream)
        return false;
    if (stream->data.startsWith("AI12_CompressedData")) {
        if (DebugLogging())
            qDebug() << "AI12_CompressedData found";
        return false;
    }
    // Checked before the copy: a content array may list one large stream over and over.
    if (qint64(buffer.size()) + stream->data.size() > budget->streamLimit() || !budget->take(stream->data.size())) {
        budget->refuse();
        return false;
    }
    buffer.append(stream->data);
    return true;
}

Point2 AITranslator::mirrorSign() const
{
    return Point2(prefs() && prefs()->mirrorX ? -1.0f : 1.0f, prefs() && prefs()->mirrorY ? -1.0f : 1.0f);
}

PDFObject *AITranslator::inheritedAttribute(PDFObject_Dictionary *page, const QByteArray &key, int kind)
{
    QSet<const PDFObject *> visited;
    for (PDFObject_Dictionary *node = page; node && !visited.contains(node) && visited.size() < MaxPageTreeDepth;) {
        if (PDFObject *value = dictEntry(node, key, kind))
            return value;
        visited.insert(node);
        node = pdfDictionary(dictEntry(node, "Parent", PDFKind_Dictionary));
    }
    return nullptr;
}

Transform2 AITranslator::pageRotation(PDFObject_Dictionary *page)
{
    PDFObject *rotate = inheritedAttribute(page, "Rotate", PDFKind_Int);
    if (!rotate)
        rotate = inheritedAttribute(page, "Rotate", PDFKind_Real);
    bool ok = false;
    const float value = pdfNumber(rotate, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e6f)
        return Transform2();
    // Turned clockwise in steps of 90 degrees; other readers show other angles unturned.
    int degrees = int(std::lround(value)) % 360;
    if (degrees < 0)
        degrees += 360;
    if (degrees == 0 || degrees % 90 != 0)
        return Transform2();
    // The shown box: the crop box, else the media box, else the letter page a reader takes.
    float box[4] = {0, 0, 612, 792};
    PDFObject_Array *shown = pdfArray(inheritedAttribute(page, "CropBox", PDFKind_Array));
    if (!shown)
        shown = pdfArray(inheritedAttribute(page, "MediaBox", PDFKind_Array));
    if (shown && shown->items.size() >= 4) {
        float v[4];
        if (pdfNumbers(shown, 4, v)) {
            box[0] = qMin(v[0], v[2]);
            box[1] = qMin(v[1], v[3]);
            box[2] = qMax(v[0], v[2]);
            box[3] = qMax(v[1], v[3]);
        }
    }
    const float x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    // The turned box keeps the lower left corner of the box as it stands.
    if (degrees == 90)
        return Transform2(0, -1, 1, 0, x0 - y0, x1 + y0);
    if (degrees == 180)
        return Transform2(-1, 0, 0, -1, x0 + x1, y0 + y1);
    return Transform2(0, 1, -1, 0, x0 + y1, y0 - x0);
}

GroupShape *AITranslator::importPage(int index, bool aiOnly)
{
    PDFObject_Dictionary *catalog = findCatalog();
    if (!catalog)
        return nullptr;
    PDFObject *pageObject = nullptr;
    PDFObject_Dictionary *pages = pdfDictionary(dictEntry(catalog, "Pages", PDFKind_Dictionary));
    if (pages && isPageTreeRootPage(pages)) {
        if (index != 0)
            return nullptr;
        pageObject = pages;
    } else if (pages) {
        PDFObject_Dictionary *found = nullptr;
        findPage(pages, index, &found);
        pageObject = found;
        if (!pageObject) {
            PDFObject_Array *kids = pdfArray(dictEntry(pages, "Kids", PDFKind_Array));
            PDFObject_Reference *ref = kids && !kids->items.isEmpty() ? pdfReference(kids->items.first()) : nullptr;
            if (!ref || !objectTable.contains(ref->number))
                return nullptr;
            pageObject = object(ref->number);
        }
    } else {
        pageObject = findDictionary("Type", "Page");
    }
    if (PDFObject_Reference *ref = pdfReference(pageObject))
        pageObject = object(ref->number);
    PDFObject_Dictionary *page = pdfDictionary(pageObject);
    if (!page)
        return nullptr;

    const Point2 sign = mirrorSign();
    const Point2 offset(sign.x < 0 ? WorkArea::instance().width : 0.0f, sign.y < 0 ? WorkArea::instance().height : 0.0f);
    const Transform2 rotation = pageRotation(page);
    if (PDFObject_Array *box = pdfArray(dictEntry(page, "ArtBox", PDFKind_Array))) {
        float v[4];
        if (pdfNumbers(box, 4, v)) {
            // The art box turns with the page.
            const Point2 a = rotation.map(Point2(v[0], v[1])), b = rotation.map(Point2(v[2], v[3]));
            v[0] = a.x;
            v[1] = a.y;
            v[2] = b.x;
            v[3] = b.y;
            pageBox = Rect2::fromCorners(v[0] * sign.x * PointMm + offset.x, v[1] * sign.y * PointMm + offset.y,
                                         v[2] * sign.x * PointMm + offset.x, v[3] * sign.y * PointMm + offset.y);
            origin = Point2(sign.x * pageBox.x + offset.x, sign.y * pageBox.y + offset.y);
        }
    }
    PDFObject_Dictionary *piece = pdfDictionary(dictEntry(page, "PieceInfo", PDFKind_Dictionary));
    PDFObject_Dictionary *illustrator = pdfDictionary(dictEntry(piece, "Illustrator", PDFKind_Dictionary));
    if (PDFObject_Dictionary *priv = pdfDictionary(dictEntry(illustrator, "Private", PDFKind_Dictionary))) {
        if (Shape *shape = importEmbeddedAI(priv)) {
            if (DebugLogging())
                qDebug() << "PDF contains embedded AI content";
            if (shape->type() == Shape::Kind_Group)
                return static_cast<GroupShape *>(shape);
            auto *wrap = new GroupShape;
            wrap->addChild(shape, false);
            return wrap;
        }
    }
    if (aiOnly)
        return nullptr;
    ctm = pageCtm = rotation;
    stateStack.clear();
    clip.clear();
    clipPending = false;
    clipped = false;
    clipBox = Rect2();
    textRender = 0;
    type3Font = false;
    readOptionalContent(catalog);
    markedContent.clear();
    markedContentFloor = hiddenMarks = hiddenForms = 0;
    // A page without resources of its own takes those of the nearest node above it.
    outerResources.clear();
    if (!dictEntry(page, "Resources", PDFKind_Dictionary)) {
        const PDFObject_Dictionary *inherited = pdfDictionary(inheritedAttribute(page, "Resources", PDFKind_Dictionary));
        if (!inherited && pages)
            inherited = pdfDictionary(dictEntry(pages, "Resources", PDFKind_Dictionary));
        if (inherited)
            outerResources.append(inherited);
    }

    QByteArray content;
    if (PDFObject_Stream *stream = pdfStream(dictEntry(page, "Contents", PDFKind_Stream))) {
        content = stream->data;
    } else if (PDFObject_Array *parts = pdfArray(dictEntry(page, "Contents", PDFKind_Array))) {
        for (PDFObject *item : parts->items) {
            if (PDFObject_Reference *ref = pdfReference(item))
                item = objectTable.contains(ref->number) ? object(ref->number) : nullptr;
            // Every stream ends a token: "re S" at one's end must not glue to the next's number.
            if (!content.isEmpty())
                content.append('\n');
            if (!pdfStream(item) || !appendStreamData(item, content))
                return nullptr;
        }
    } else {
        return nullptr;
    }
    std::unique_ptr<GroupShape> root(new GroupShape);
    rootGroup = currentGroup = root.get();
    runContentStream(page, content, 0);
    rootGroup = currentGroup = nullptr;
    addOperatorNotes();
    // A page that painted nothing imports nothing, whatever form its content has.
    if (root->childCount() == 0)
        return nullptr;
    colorMap.assignLayers();
    root->markChanged();
    return root.release();
}

Shape *AITranslator::importNested(const char *bytes, qint64 length)
{
    if (importDepth + 1 >= MaxImportDepth) {
        qDebug() << "Illustrator data nested too deeply";
        return nullptr;
    }
    AITranslator inner;
    inner.importDepth = importDepth + 1;
    inner.budget = budget;
    inner.questions = questions;
    inner.setPrefs(prefs());
    Shape *result = inner.importShapes(bytes, length);
    // A refusal inside the file is the file's: its size limit, or a plain EPS packed in it.
    if (!result && (inner.nullReason == Null_Limit || !inner.nullTitle.isEmpty())) {
        nullReason = inner.nullReason;
        nullMessage = inner.nullMessage;
        nullTitle = inner.nullTitle;
    }
    return result;
}

Shape *AITranslator::importEmbeddedAI(const PDFObject_Dictionary *dictionary)
{
    if (!dictionary)
        return nullptr;
    QByteArray buffer;
    if (PDFObject *meta = dictionary->value("AIMetaData")) {
        if (!appendStreamData(meta, buffer))
            return nullptr;
    }
    for (int n = 1;; ++n) {
        if (!appendStreamData(dictionary->value("AIPrivateData" + QByteArray::number(n)), buffer))
            break;
    }
    if (budget->refused())
        return nullptr;
    AITranslator inner;
    inner.importDepth = importDepth + 1;
    inner.budget = budget;
    inner.questions = questions;
    inner.setPrefs(prefs());
    Shape *result = importDepth + 1 < MaxImportDepth ? inner.importShapes(buffer.constData(), buffer.size()) : nullptr;
    if (!result)
        qDebug() << "Embedded AI version:" << inner.aiVersion;
    return result;
}

bool AITranslator::nextBodyLine(QByteArray &line, qint64 &lineStart)
{
    if (pos >= size)
        return false;
    readLineAt(line, lineStart);
    trimLine(line);
    return true;
}

void AITranslator::skipLinesTo(const QByteArray &prefix)
{
    QByteArray line;
    qint64 start = 0;
    while (nextBodyLine(line, start)) {
        if (line.startsWith(prefix))
            return;
    }
}

bool AITranslator::skipProlog()
{
    skipLinesTo("%%EndProlog");
    return true;
}

bool AITranslator::skipSetup()
{
    skipLinesTo("%%EndSetup");
    return true;
}

bool AITranslator::rasterMarkerAhead(const QByteArray &marker)
{
    auto it = markerFoundAt.find(marker);
    if (it != markerFoundAt.end() && (it.value() < 0 || it.value() >= pos))
        return it.value() >= 0;
    // Markers of other text than the usual one are few; a file of endless kinds finds none.
    if (it == markerFoundAt.end() && markerFoundAt.size() >= 64)
        return false;
    const std::string_view view(data, size_t(size));
    const size_t found = view.find(std::string_view(marker.constData(), size_t(marker.size())), size_t(pos));
    const qint64 at = found == std::string_view::npos || qint64(found) + marker.size() > size ? -1 : qint64(found);
    markerFoundAt.insert(marker, at);
    return at >= 0;
}

bool AITranslator::readHeaderComments()
{
    const Point2 sign = mirrorSign();
    const Point2 offset(sign.x < 0 ? WorkArea::instance().width : 0.0f, sign.y < 0 ? WorkArea::instance().height : 0.0f);
    origin = offset;
    QByteArray line;
    qint64 start = 0;
    for (;;) {
        const qint64 before = pos;
        if (!nextBodyLine(line, start))
            break;
        if (!line.startsWith('%')) {
            pos = before;
            break;
        }
        if (line.startsWith("%AI5_FileFormat ")) {
            bool ok = false;
            const float v = line.mid(16).trimmed().toFloat(&ok);
            aiVersion = ok && std::isfinite(v) ? v : 0.0f;
        } else if (line.startsWith("%AI5_ArtSize:")) {
            if (aiVersion == 0.0f)
                aiVersion = 0.01f;
        } else if (line.startsWith("%AI24_LargeCanvasScale:")) {
            bool ok = false;
            const float v = line.mid(23).trimmed().toFloat(&ok);
            if (ok && std::isfinite(v) && v != 0.0f)
                scale = v;
        } else if (line.startsWith("%%BoundingBox:") || line.startsWith("%%HiResBoundingBox:")) {
            const QList<QByteArray> parts = line.mid(line.startsWith("%%B") ? 14 : 19).trimmed().split(' ');
            // Fewer than four numbers leave the bounds as they were.
            float v[4];
            bool ok = parts.size() >= 4;
            for (int i = 0; ok && i < 4; ++i) {
                v[i] = parts.at(i).toFloat(&ok);
                ok = ok && std::isfinite(v[i]);
            }
            if (ok)
                pageBox = Rect2::fromCorners(v[0] * sign.x * PointMm + offset.x, v[1] * sign.y * PointMm + offset.y,
                                             v[2] * sign.x * PointMm + offset.x, v[3] * sign.y * PointMm + offset.y);
        }
        if (line == "%%EndComments")
            break;
    }
    origin = Point2(sign.x * pageBox.x + offset.x, sign.y * pageBox.y + offset.y);
    return true;
}

Shape *AITranslator::importAI()
{
    readHeaderComments();
    if (isEps && aiVersion == 0.0f) {
        nullReason = Null_Unsupported;
        nullTitle = QCoreApplication::translate("File_Import", "Unsupported file type");
        nullMessage = QCoreApplication::translate("File_Import", "This file is an Embedded PostScript file, and is not supported by %1")
                          .arg(ProgramDisplayName.isEmpty() ? QStringLiteral("Zentrel") : ProgramDisplayName);
        return nullptr;
    }
    std::unique_ptr<GroupShape> root(new GroupShape);
    rootGroup = currentGroup = root.get();
    ContentCursor cursor;
    bool prologSeen = false, setupSeen = false;
    QByteArray line;
    qint64 lineStart = 0;
    while (nextBodyLine(line, lineStart)) {
        if (inRasterData && line.startsWith("%_"))
            line.remove(0, 2);
        if (skipTextObject) {
            QByteArray skipped;
            qint64 at = 0;
            while (nextBodyLine(skipped, at) && !skipped.endsWith("TO")) {
            }
            skipTextObject = false;
            continue;
        }
        if (!prologSeen && line == "%%BeginProlog") {
            prologSeen = true;
            skipProlog();
            continue;
        }
        if (!setupSeen && line == "%%BeginSetup") {
            setupSeen = true;
            skipSetup();
            continue;
        }
        if (line.startsWith('%')) {
            if (line == "%%EOF") {
                pos = size;
            } else if (line.startsWith("%_%AI5_BeginRaster") || line.startsWith("%AI5_BeginRaster")) {
                rasterEndMarker = line;
                rasterEndMarker.replace("Begin", "End");
                if (rasterMarkerAhead(rasterEndMarker))
                    inRasterData = true;
            } else if (line.startsWith("%AI5_BeginPlace")) {
                skipLinesTo("%AI5_EndPlace");
            } else if (line.startsWith("%AI12_CompressedData") || line.startsWith("%AI24_ZStandard_Data")) {
                const bool zlib = line.startsWith("%AI12");
                pos = qMin(size, lineStart + 20);
                QByteArray plain;
                bool ok = false;
                if (zlib) {
                    bool tooLarge = false;
                    ok = inflateZlib(data + pos, size - pos, plain, budget->streamLimit(), &tooLarge)
                         && !plain.isEmpty();
                    if (tooLarge)
                        budget->refuse();
                } else {
                    char *buffer = nullptr;
                    size_t length = 0;
                    ok = ZStdDecompress(QByteArray::fromRawData(data + pos, int(qMin<qint64>(size - pos, INT_MAX))),
                                        &buffer, &length, budget->streamLimit());
                    if (ok) {
                        plain = QByteArray(buffer, int(length));
                        std::free(buffer);
                    }
                }
                ok = ok && budget->take(plain.size());
                if (ok) {
                    rootGroup = currentGroup = nullptr;
                    cursor.currentPath = nullptr;
                    return importNested(plain.constData(), plain.size());
                }
            } else if (line.startsWith("%AI14_BeginSymbol")) {
                QByteArray name;
                qint64 at = 0;
                nextBodyLine(name, at);
                skipLinesTo("%AI14_EndSymbol");
            }
            if (line.startsWith("%%EndData"))
                inRasterData = false;
            continue;
        }
        if (!runLine(line, cursor, nullptr)) {
            stopped = true;
            break;
        }
    }
    rootGroup = currentGroup = nullptr;
    if (root->childCount() == 0) {
        nullReason = Null_NoContent;
        return nullptr;
    }
    colorMap.assignLayers();
    root->invalidate();
    return root.release();
}
