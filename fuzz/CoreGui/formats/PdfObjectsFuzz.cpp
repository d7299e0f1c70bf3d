// Bytes as a PDF file: the whole-file object scan with object streams and stream filters, then
// every image dictionary described and decoded, and every stream read for inline images, under
// lowered size limits so a bomb only measures the limits.
#include "AITranslator.h"
#include "ImageInfo.h"
#include "PDFObject.h"
#include "PdfFilters.h"

#include "GroupShape.h"

#include <QByteArray>
#include <QImage>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PdfLimits &limits = pdfLimits();
    limits.maxInflatedBytes = 1 << 20;
    limits.maxDecodedBytes = 4 << 20;
    limits.maxImagePixels = 1 << 16;

    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    AITranslator t;
    t.setData(bytes.constData(), bytes.size());
    t.findObject();
    GroupShape group;
    t.currentGroup = &group;
    for (PDFObject *o : t.objects()) {
        PDFObject_Stream *s = pdfStream(o);
        if (!s)
            continue;
        if (s->dictionary && s->dictionary->hasName("Subtype", "Image")) {
            ImageInfo info;
            if (t.readImageInfo(s->dictionary, s->data, info)) {
                const QImage img = t.decodeImage(info, s->data);
                if (!img.isNull() && qint64(img.width()) * img.height() > limits.maxImagePixels)
                    std::abort();
            }
            delete t.importImageXObject(s->dictionary, s->data);
        }
        qint64 offset = 0;
        for (int i = 0; i < 64 && offset < s->data.size(); ++i) {
            const qint64 before = offset;
            t.readInlineImage(nullptr, s->data, offset);
            if (offset < 0 || offset > s->data.size() + 1)
                std::abort();
            if (offset <= before)
                break;
        }
    }
    t.findCatalog();
    return 0;
}
