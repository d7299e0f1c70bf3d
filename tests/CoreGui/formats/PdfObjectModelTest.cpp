// The object table: look-ups, ownership and compressed object streams.
#include "AITranslator.h"
#include "PDFObject.h"
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

namespace {


// Wraps two packed objects in object stream 7. The header holds pairs of object number and offset,
// and offsets count from first, so callers pass the header's length there. /N is fixed at 2
// whatever the header holds, which lets a test hand in a header that does not fit.
QByteArray objStm(const QByteArray &header, const QByteArray &body, int first)
{
    const QByteArray content = header + body;
    return "7 0 obj\n<< /Type /ObjStm /N 2 /First " + QByteArray::number(first) + " /Length "
         + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream\nendobj\n";
}

} // namespace

// A string with the same letters is not a name, and names are compared with regard to case.
TEST(PdfObjectModel, HasNameWantsANameNotAString)
{
    PdfDoc d("1 0 obj\n<< /Type (Page) >>\nendobj\n2 0 obj\n<< /Type /Page >>\nendobj\n");
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(pdfDictionary(d.t.object(1))->hasName("Type", "Page"));
    EXPECT_TRUE(pdfDictionary(d.t.object(2))->hasName("Type", "Page"));
    EXPECT_FALSE(pdfDictionary(d.t.object(2))->hasName("Type", "page"));
}

// An expected 0 stands for "no catalog". The fallback takes object 1 only if it is a plain
// dictionary; a stream does not count, although it carries a dictionary.
TEST(PdfObjectModel, FindCatalogFallsBackToObjectOne)
{
    struct Row { const char *name; QByteArray file; int expected; };
    const Row rows[] = {
        {"a catalog", "1 0 obj\n<< /A 1 >>\nendobj\n3 0 obj\n<< /Type /Catalog >>\nendobj\n", 3},
        {"object 1 a dictionary", "1 0 obj\n<< /A 1 >>\nendobj\n", 1},
        {"object 1 missing", "2 0 obj\n<< /A 1 >>\nendobj\n", 0},
        {"object 1 a stream", "1 0 obj\n<< /Length 2 >>\nstream\nab\nendstream\nendobj\n", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PdfDoc d(row.file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.t.findCatalog(), row.expected ? pdfDictionary(d.t.object(row.expected)) : nullptr);
    }
}

// Object 9 comes first in the file, yet 4 is found: the number decides, not the position. No match
// gives null.
TEST(PdfObjectModel, FindDictionaryTakesTheLowestNumber)
{
    PdfDoc d("9 0 obj\n<< /Type /Page >>\nendobj\n4 0 obj\n<< /Type /Page >>\nendobj\n");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.t.findDictionary("Type", "Page"), pdfDictionary(d.t.object(4)));
    EXPECT_EQ(d.t.findDictionary("Type", "Font"), nullptr);
}

TEST(PdfObjectModel, DictEntryOfAStreamWantedAsDictionaryIsNull)
{
    PdfDoc d("1 0 obj\n<< /Res 2 0 R >>\nendobj\n2 0 obj\n<< /Length 1 >>\nstream\nx\nendstream\nendobj\n");
    ASSERT_TRUE(d.ok);
    // The reference leads to a stream, and the kind asked for must match exactly. The stream's own
    // dictionary is not handed out in its place.
    EXPECT_EQ(d.t.dictEntry(pdfDictionary(d.t.object(1)), "Res", PDFKind_Dictionary), nullptr);
    EXPECT_TRUE(d.t.dictEntry(pdfDictionary(d.t.object(1)), "Res", PDFKind_Stream));
}

TEST(PdfObjectModel, ObjectStreams)
{
    // Header "5 0 6 10": object 5 at First + 0, object 6 at First + 10.
    const QByteArray header = "5 0 6 10  ";
    // The first dictionary is exactly ten characters long, so the second starts at offset 10, as
    // the header says. Changing either text means changing the offset.
    const QByteArray body = "<< /A 1 >><< /B 2 >>";
    {
        SCOPED_TRACE("two packed objects, the second replacing an earlier object 6");
        // The plain object 6 comes earlier in the file, so the packed one read later must take its
        // place. The container, object 7, stays in the table as well.
        PdfDoc d("6 0 obj\n<< /Old 1 >>\nendobj\n" + objStm(header, body, header.size()));
        ASSERT_TRUE(d.ok);
        ASSERT_TRUE(pdfDictionary(d.t.object(5)));
        EXPECT_TRUE(pdfDictionary(d.t.object(5))->entries.contains("A"));
        ASSERT_TRUE(pdfDictionary(d.t.object(6)));
        EXPECT_TRUE(pdfDictionary(d.t.object(6))->entries.contains("B"));
        EXPECT_TRUE(pdfStream(d.t.object(7)));
    }
    {
        SCOPED_TRACE("five header tokens store nothing");
        // The last number has no offset. The whole header is then refused, including its two
        // complete pairs.
        const QByteArray odd = "5 0 6 10 8 ";
        PdfDoc d(objStm(odd, body, odd.size()));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.t.object(5), nullptr);
        EXPECT_EQ(d.t.object(6), nullptr);
    }
    {
        SCOPED_TRACE("an offset outside the stream stops the reading");
        // Offset 4000 lies far beyond the content. Object 5 was read before it and is kept; only
        // the object with the bad offset is missing.
        const QByteArray far = "5 0 6 4000";
        PdfDoc d(objStm(far, body, far.size()));
        ASSERT_TRUE(d.ok);
        EXPECT_TRUE(pdfDictionary(d.t.object(5)));
        EXPECT_EQ(d.t.object(6), nullptr);
    }
}

TEST(PdfObjectModel, ReplacedObjectsAreFreed)
{
    // Run under LeakSanitizer: every replaced entry and the table itself must be deleted.
    AITranslator t;
    // The table owns what it is given, and storing under a used number deletes the earlier object.
    // The same holds for a dictionary and its keys below.
    t.storeObject(1, new PDFObject_Int(1));
    t.storeObject(1, new PDFObject_Int(2));
    auto *d = new PDFObject_Dictionary;
    d->insert("K", new PDFObject_Int(3));
    d->insert("K", new PDFObject_Int(4));
    t.storeObject(2, d);
    EXPECT_EQ(pdfInt(t.object(1))->value, 2);
    // The dictionary now belongs to the table, but the pointer stays good because object 2 is not
    // replaced.
    EXPECT_EQ(pdfInt(d->value("K"))->value, 4);
}
