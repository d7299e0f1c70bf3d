/*
 * Decodes a PDF stream's bytes in place by running its filters in the order the dictionary gives
 * them, each one's output being the next one's input. decode() takes the names from filterNames(),
 * holds the inflating, run-length and LZW filters to a size limit, and charges what each decoding
 * filter put out to the import's budget when one was passed. Success is remembered in decoded, so
 * a finished stream is not run through its filters again.
 */
#include "PDFObject.h"

#include "DebugLog.h"
#include "DecodeBudget.h"
#include "LzwDecoder.h"
#include "PdfFilters.h"

#include <QDebug>

QList<QByteArray> PDFObject_Stream::filterNames() const
{
    QList<QByteArray> filters;
    // The entry may be a single name or an array; a missing dictionary or an entry of another kind
    // gives an empty list.
    PDFObject *filter = dictionary ? dictionary->value("Filter") : nullptr;
    if (const PDFObject_Name *n = pdfName(filter)) {
        filters.append(n->bytes);
    } else if (const PDFObject_Array *a = pdfArray(filter)) {
        // The order of the array is kept, because decode() applies the filters in it. Strings are
        // taken as names too, and other items are skipped.
        for (PDFObject *item : a->items) {
            if (const PDFObject_Name *n = pdfName(item))
                filters.append(n->bytes);
            else if (item && item->kind == PDFKind_String)
                filters.append(static_cast<PDFObject_String *>(item)->bytes);
        }
    }
    return filters;
}

bool PDFObject_Stream::decode(DecodeBudget *budget)
{
    if (decoded)
        return true;
    if (!dictionary || !dictionary->value("Filter")) {
        decoded = true;
        return true;
    }
    const QList<QByteArray> filters = filterNames();
    bool ok = true;
    // Asked anew before each filter, so that what earlier filters spent can count against the next
    // one.
    auto limit = [budget]() { return budget ? budget->streamLimit() : pdfLimits().maxInflatedBytes; };
    // A filter whose output the budget cannot take spends it, so the import can say why it
    // stopped.
    auto charge = [&](qint64 bytes) {
        if (budget && !budget->take(bytes)) {
            ok = false;
            data.clear();
        }
    };
    for (const QByteArray &name : filters) {
        if (name == "FlateDecode") {
            if (!ok)
                continue;
            QByteArray out;
            bool tooLarge = false;
            if (!inflateZlib(data.constData(), data.size(), out, limit(), &tooLarge)) {
                if (DebugLogging())
                    qDebug() << "Error: Failed to inflate stream";
                ok = false;
                // Only output over the limit marks the budget as refused; damaged data fail
                // without touching it.
                if (tooLarge && budget)
                    budget->refuse();
            }
            data = out;
            charge(data.size());
        } else if (name == "ASCIIHexDecode") {
            data = asciiHexDecode(data);
            charge(data.size());
        } else if (name == "ASCII85Decode") {
            data = ascii85Decode(data);
            charge(data.size());
        } else if (name == "RunLengthDecode") {
            QByteArray out;
            bool tooLarge = false;
            if (!runLengthDecode(data, out, limit(), &tooLarge)) {
                ok = false;
                if (tooLarge && budget)
                    budget->refuse();
            }
            data = out;
            charge(data.size());
        } else if (name == "DCTDecode" || name == "CCITTFaxDecode") {
            // Image data: decoded when the image is built.
        } else if (name == "LZWDecode") {
            QByteArray out;
            bool tooLarge = false;
            if (!lzwDecode(data, out, limit(), &tooLarge)) {
                ok = false;
                if (tooLarge && budget)
                    budget->refuse();
            }
            data = out;
            charge(data.size());
        } else {
            if (DebugLogging())
                qDebug().noquote() << "Unknown stream filter: " + QString::fromLatin1(name);
            ok = false;
        }
    }
    decoded = ok;
    return ok;
}
