#include "PDFObject.h"

#include "DebugLog.h"
#include "LzwDecoder.h"
#include "PdfFilters.h"

#include <QDebug>

bool PDFObject_Stream::decode()
{
    if (decoded)
        return true;
    PDFObject *filter = dictionary ? dictionary->value("Filter") : nullptr;
    if (!filter) {
        decoded = true;
        return true;
    }
    QList<QByteArray> filters;
    if (const PDFObject_Name *n = pdfName(filter)) {
        filters.append(n->bytes);
    } else if (const PDFObject_Array *a = pdfArray(filter)) {
        for (PDFObject *item : a->items) {
            if (const PDFObject_Name *n = pdfName(item))
                filters.append(n->bytes);
            else if (item && item->kind == PDFKind_String)
                filters.append(static_cast<PDFObject_String *>(item)->bytes);
        }
    }
    bool ok = true;
    for (const QByteArray &name : filters) {
        if (name == "FlateDecode") {
            if (!ok)
                continue;
            QByteArray out;
            if (!inflateZlib(data.constData(), data.size(), out)) {
                if (DebugLogging())
                    qDebug() << "Error: Failed to inflate stream";
                ok = false;
            }
            data = out;
        } else if (name == "ASCIIHexDecode") {
            data = asciiHexDecode(data);
        } else if (name == "ASCII85Decode") {
            data = ascii85Decode(data);
        } else if (name == "DCTDecode" || name == "CCITTFaxDecode") {
            // Image data: decoded when the image is built.
        } else if (name == "LZWDecode") {
            QByteArray out;
            ok = lzwDecode(data, out);
            data = out;
        } else {
            if (DebugLogging())
                qDebug().noquote() << "Unknown stream filter: " + QString::fromLatin1(name);
            ok = false;
        }
    }
    decoded = ok;
    return ok;
}
