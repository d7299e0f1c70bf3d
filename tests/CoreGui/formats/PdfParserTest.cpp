// The PDF object reader: tokens, objects, streams, the whole-file scan and its limits.
#include "AITranslator.h"
#include "PDFObject.h"
#include "PdfFilters.h"

#include "DebugLog.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// The caller may pass a temporary and setData gets a bare pointer, so the reader holds its own
// copy and points at that, hence this->bytes where the parameter has the same name. The order of
// the members matters: bytes is built before t and destroyed after it.
struct Reader
{
    explicit Reader(const QByteArray &bytes) : bytes(bytes) { t.setData(this->bytes.constData(), this->bytes.size()); }
    QByteArray bytes;
    AITranslator t;
};

// The kind is tested before the cast, since a static_cast checks nothing. Null and an object of
// another kind both give nullptr, so one ASSERT_TRUE on the result covers a missing entry and a
// wrong kind.
const PDFObject_String *asString(PDFObject *o)
{
    return o && o->kind == PDFKind_String ? static_cast<PDFObject_String *>(o) : nullptr;
}

} // namespace

TEST(PdfParser, DictionaryOfEveryValueKind)
{
    // In the PDF text the value of /C reads (x\)y): the escaped bracket is a byte of the string
    // and does not end it. The hexadecimal digits of /D pair up as 41 and 42, the letters A and B.
    Reader r("<< /A 1 /B [1 2 3] /C (x\\)y) /D <4142> /E true /F null >>");
    std::unique_ptr<PDFObject> o(r.t.parseToken());
    PDFObject_Dictionary *d = pdfDictionary(o.get());
    ASSERT_TRUE(d);
    ASSERT_TRUE(pdfInt(d->value("A")));
    EXPECT_EQ(pdfInt(d->value("A"))->value, 1);
    PDFObject_Array *b = pdfArray(d->value("B"));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pdfInt(b->items.at(i)));
        EXPECT_EQ(pdfInt(b->items.at(i))->value, i + 1);
    }
    ASSERT_TRUE(asString(d->value("C")));
    EXPECT_EQ(asString(d->value("C"))->bytes, QByteArray("x)y"));
    ASSERT_TRUE(asString(d->value("D")));
    EXPECT_EQ(asString(d->value("D"))->bytes, QByteArray("AB"));
    ASSERT_TRUE(d->value("E") && d->value("E")->kind == PDFKind_Bool);
    EXPECT_TRUE(static_cast<PDFObject_Bool *>(d->value("E"))->value);
    // A null value keeps its key with a null pointer behind it. The value() check alone could not
    // tell this from a key that was never read, so contains() is asked as well.
    EXPECT_TRUE(d->entries.contains("F"));
    EXPECT_EQ(d->value("F"), nullptr);
}

TEST(PdfParser, Strings)
{
    struct Row { const char *name; QByteArray input; QByteArray bytes; bool ok; };
    // The octal digits 101 are 64 + 1 = 65, the letter A. In the row with line ends the digits 4 1
    // 4 2 4 pair across the white space to 41, 42 and 40, giving "AB@". A hexadecimal string ends
    // at its first '>', so a second one right after it, which could belong to a dictionary, is not
    // part of the string.
    const Row rows[] = {
        {"nested brackets", "(a(b)c)", "a(b)c", true},
        {"octal escape", "(\\101)", "A", true},
        {"escaped backslash", "(\\\\)", "\\", true},
        {"backslash before a line end", "(a\\\nb)", "ab", true},
        {"named escapes", "(\\n\\t)", "\n\t", true},
        {"unterminated", "(abc", "", false},
        {"hex pairs", "<41 42>", "AB", true},
        // White space may split the two digits of a byte; an odd last digit is followed by 0.
        {"hex digits split by a blank", "<4 1>>", "A", true},
        {"hex digits split by line ends", "<4\n14\r\n2\t4>", "AB@", true},
        {"hex odd last digit ends at its own >", "<414> (x)", "A@", true},
        {"hex empty", "<>", "", true},
        {"hex unterminated", "<4142", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Reader r(row.input);
        std::unique_ptr<PDFObject> o(r.t.parseToken());
        // A string that runs into the end of the data gives no object at all, not the part read so
        // far. These rows have to leave here, since the assertion below needs an object.
        if (!row.ok) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_TRUE(asString(o.get()));
        EXPECT_EQ(asString(o.get())->bytes, row.bytes);
    }
}

TEST(PdfParser, NumbersAndReferences)
{
    // A number can be told from the start of a reference only by looking two tokens ahead. 1 is
    // followed by 2 and 3, and 2 by 3 and 0, so both stay integers; 3 is followed by 0 and R, and
    // the three tokens become one item. Five tokens therefore give three items.
    Reader r("[1 2 3 0 R]");
    std::unique_ptr<PDFObject> o(r.t.parseToken());
    PDFObject_Array *a = pdfArray(o.get());
    ASSERT_TRUE(a);
    ASSERT_EQ(a->items.size(), 3);
    ASSERT_TRUE(pdfInt(a->items.at(0)));
    ASSERT_TRUE(pdfInt(a->items.at(1)));
    ASSERT_TRUE(pdfReference(a->items.at(2)));
    EXPECT_EQ(pdfReference(a->items.at(2))->number, 3);
    EXPECT_EQ(pdfReference(a->items.at(2))->generation, 0);

    // A sign belongs to the number, a leading plus is accepted, and a number may begin with its
    // decimal point, which makes it a real.
    Reader neg("[-12 +7 .5]");
    std::unique_ptr<PDFObject> n(neg.t.parseToken());
    PDFObject_Array *na = pdfArray(n.get());
    ASSERT_TRUE(na);
    ASSERT_EQ(na->items.size(), 3);
    EXPECT_EQ(pdfInt(na->items.at(0))->value, -12);
    EXPECT_EQ(pdfInt(na->items.at(1))->value, 7);
    ASSERT_TRUE(na->items.at(2) && na->items.at(2)->kind == PDFKind_Real);
    EXPECT_FLOAT_EQ(static_cast<PDFObject_Real *>(na->items.at(2))->value, 0.5f);
}

// Signed overflow is undefined in C++, so a digit run too long for an int needs a defined outcome.
// The test pins it to the low 32 bits, not to a failed token or a clamped value.
TEST(PdfParser, LongDigitRunsWrapInsteadOfOverflowing)
{
    // 4294967297 wraps to 1 in 32 bits.
    Reader r("[4294967297 ]");
    std::unique_ptr<PDFObject> o(r.t.parseToken());
    PDFObject_Array *a = pdfArray(o.get());
    ASSERT_TRUE(a);
    ASSERT_TRUE(pdfInt(a->items.at(0)));
    EXPECT_EQ(pdfInt(a->items.at(0))->value, 1);
}

TEST(PdfParser, StreamsWithKnownAndUnknownLength)
{
    // Only this length can be used as it stands. The others refer to an object the file does not
    // have, are negative, or reach beyond the end of the data. All four must give the same five
    // bytes, so an unusable length has to fall back to looking for "endstream", and the line end
    // before that word is not part of the data.
    const QByteArray known = "1 0 obj\n<< /Length 5 >>\nstream\nhello\nendstream\nendobj\n";
    const QByteArray unresolved = "1 0 obj\n<< /Length 9 0 R >>\nstream\nhello\nendstream\nendobj\n";
    const QByteArray negative = "1 0 obj\n<< /Length -40 >>\nstream\nhello\nendstream\nendobj\n";
    const QByteArray pastEnd = "1 0 obj\n<< /Length 99999 >>\nstream\nhello\nendstream\nendobj\n";
    for (const QByteArray &file : {known, unresolved, negative, pastEnd}) {
        SCOPED_TRACE(file.constData());
        Reader r(file);
        ASSERT_TRUE(r.t.findObject());
        PDFObject_Stream *s = pdfStream(r.t.object(1));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->data, QByteArray("hello"));
        // None of the dictionaries names a /Filter, so the raw bytes already count as decoded.
        EXPECT_TRUE(s->decoded);
    }
}

TEST(PdfParser, StreamLengthResolvedThroughAnEarlierObject)
{
    Reader r("2 0 obj\n5\nendobj\n1 0 obj\n<< /Length 2 0 R >>\nstream\nhelloXendstream\nendobj\n");
    ASSERT_TRUE(r.t.findObject());
    PDFObject_Stream *s = pdfStream(r.t.object(1));
    ASSERT_TRUE(s);
    // The length is used: "endstream" does not follow a line end, so the search would have
    // kept the X.
    EXPECT_EQ(s->data, QByteArray("helloX"));
}

TEST(PdfParser, ObjectScan)
{
    struct Row { const char *name; QByteArray file; bool ok; QList<int> numbers; };
    // The two failing rows differ in what follows the object: in one a new header arrives before
    // any endobj, in the other endobj is the very last word with no line end behind it. A '%' may
    // touch the keyword before it, as in "obj%glued", and still ends that word.
    const Row rows[] = {
        {"empty object gets a placeholder", "3 0 obj\nendobj\n", true, {3}},
        {"endobj and the next header on one line",
         "1 0 obj\n<< /A 1 >>\nendobj 4 0 obj\n<< /B 2 >>\nendobj\n", true, {1, 4}},
        {"the same with CR LF line ends",
         "1 0 obj\r\n<< /A 1 >>\r\nendobj 4 0 obj\r\n<< /B 2 >>\r\nendobj\r\n", true, {1, 4}},
        {"missing endobj", "1 0 obj\n<< /A 1 >>\n2 0 obj\n<< >>\n", false, {}},
        {"last endobj without a line end", "1 0 obj\n<< /A 1 >>\nendobj", false, {}},
        {"comments after obj and endobj",
         "1 0 obj % note\n<< /A 1 >>\nendobj\n2 0 obj%glued\n<< >>\nendobj%c\n3 0 obj\n[5]\nendobj % end\n", true,
         {1, 2, 3}},
        {"comments and xref are passed over",
         "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 2\n0000000000 65535 f \n"
         "trailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF\n", true, {1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Reader r(row.file);
        EXPECT_EQ(r.t.findObject(), row.ok);
        // A scan that fails promises nothing about the objects it had already stored, so numbers
        // is compared for the successful rows only.
        if (row.ok)
            EXPECT_EQ(r.t.objects().keys(), row.numbers);
    }
}

// A comment stands for white space wherever it starts and ends at its line's end; what it holds
// (an R, a '.', a '>>') means nothing.
TEST(PdfParser, CommentsInsideValues)
{
    // Several comments hold text that would change the result if it were read: "3 0 R" in the
    // array would add an item, and the '.' after 1.5 would touch the number. In <41%> the '>'
    // still closes the string; were the '%' to open a comment there, the rest of the line would be
    // lost.
    Reader r("<< % open\n/A 1 % Refers to one\n/B [1 % 3 0 R\n2] /C 5%c\n/D 1.5% x.\n/E /Name%c\n"
             "/F (a%b) /G <41%>\n>> % close\n");
    std::unique_ptr<PDFObject> o(r.t.parseToken());
    PDFObject_Dictionary *d = pdfDictionary(o.get());
    ASSERT_TRUE(d);
    // Comparing the whole key list also catches a word from a comment that was taken for an entry,
    // which the single look-ups below would miss.
    EXPECT_EQ(d->entries.keys(), (QList<QByteArray>{"A", "B", "C", "D", "E", "F", "G"}));
    ASSERT_TRUE(pdfInt(d->value("A")));
    EXPECT_EQ(pdfInt(d->value("A"))->value, 1);
    PDFObject_Array *b = pdfArray(d->value("B"));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->items.size(), 2);
    EXPECT_TRUE(pdfInt(b->items.at(0)) && pdfInt(b->items.at(1)));
    ASSERT_TRUE(pdfInt(d->value("C")));
    EXPECT_EQ(pdfInt(d->value("C"))->value, 5);
    ASSERT_TRUE(d->value("D") && d->value("D")->kind == PDFKind_Real);
    EXPECT_FLOAT_EQ(static_cast<PDFObject_Real *>(d->value("D"))->value, 1.5f);
    ASSERT_TRUE(pdfName(d->value("E")));
    EXPECT_EQ(pdfName(d->value("E"))->bytes, QByteArray("Name"));
    // Inside a string a '%' is a byte; a hexadecimal string skips it like any other non-digit.
    ASSERT_TRUE(asString(d->value("F")));
    EXPECT_EQ(asString(d->value("F"))->bytes, QByteArray("a%b"));
    ASSERT_TRUE(asString(d->value("G")));
    EXPECT_EQ(asString(d->value("G"))->bytes, QByteArray("A"));

    // Between a stream's dictionary and its keyword, and after "endstream".
    Reader s("1 0 obj\n<< /Length 3 >> % c\nstream\nabc\nendstream%c\nendobj\n");
    ASSERT_TRUE(s.t.findObject());
    PDFObject_Stream *st = pdfStream(s.t.object(1));
    ASSERT_TRUE(st);
    EXPECT_EQ(st->data, QByteArray("abc"));
}

// An incremental update of a PDF appends a new version of an object under its old number, so the
// definition further down the file has to replace the earlier one.
TEST(PdfParser, RepeatedNumberKeepsTheLaterObject)
{
    Reader r("5 0 obj\n<< /V 1 >>\nendobj\n5 0 obj\n<< /V 2 >>\nendobj\n");
    ASSERT_TRUE(r.t.findObject());
    PDFObject_Dictionary *d = pdfDictionary(r.t.object(5));
    ASSERT_TRUE(d);
    EXPECT_EQ(pdfInt(d->value("V"))->value, 2);
}

TEST(PdfParser, DictEntryFollowsOneReference)
{
    Reader r("1 0 obj\n<< /Kids 2 0 R /Missing 9 0 R /Direct [1] >>\nendobj\n2 0 obj\n[3 4]\nendobj\n");
    ASSERT_TRUE(r.t.findObject());
    PDFObject_Dictionary *d = pdfDictionary(r.t.object(1));
    ASSERT_TRUE(d);
    // The kind is checked on the object the reference leads to, not on the reference itself: 2 0 R
    // counts as an array here and is refused as a dictionary in the next call.
    EXPECT_TRUE(pdfArray(r.t.dictEntry(d, "Kids", PDFKind_Array)));
    EXPECT_EQ(r.t.dictEntry(d, "Kids", PDFKind_Dictionary), nullptr);
    EXPECT_TRUE(pdfArray(r.t.dictEntry(d, "Direct", PDFKind_Array)));
    EXPECT_EQ(r.t.dictEntry(d, "Absent", PDFKind_Array), nullptr);
    // A null dictionary is accepted and gives null, so look-ups can be chained without a test
    // between them.
    EXPECT_EQ(r.t.dictEntry(nullptr, "Kids", PDFKind_Array), nullptr);

    // A missing reference writes one debug line while logging is on.
    static QStringList lines;
    // Only a lambda without captures converts to the plain function pointer Qt expects, so the
    // list has to be static for the handler to reach it. A static list also keeps its lines when
    // the test is repeated in one process, hence the clear.
    lines.clear();
    QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (m.startsWith(QLatin1String("PDF dict")))
            lines << m;
    });
    const bool wasLogging = DebugLogging();
    SetDebugLogging(true);
    // EXPECT goes on after a mismatch where ASSERT would return, so the logging flag and the old
    // message handler are put back either way.
    EXPECT_EQ(r.t.dictEntry(d, "Missing", PDFKind_Array), nullptr);
    SetDebugLogging(wasLogging);
    qInstallMessageHandler(old);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("PDF dict can't find reference 9 looking for Missing"));
}

TEST(PdfParser, NestingIsBounded)
{
    const int limit = pdfLimits().maxNesting;
    QByteArray within = QByteArray(limit, '[') + QByteArray(limit, ']');
    QByteArray beyond = QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']');
    Reader ok(within);
    std::unique_ptr<PDFObject> a(ok.t.parseToken());
    EXPECT_TRUE(pdfArray(a.get()));
    // The array is wrapped in an object so that the scan, not a single parseToken call, meets the
    // failure and still stores what was built around it.
    Reader deep("1 0 obj\n" + beyond + "\nendobj\n");
    // The innermost array fails like an unterminated one; the scan goes on without a crash.
    deep.t.findObject();
    PDFObject_Array *outer = pdfArray(deep.t.object(1));
    ASSERT_TRUE(outer);
    PDFObject_Array *inner = outer;
    int depth = 1;
    // Counts arrays along the first items, beginning with 1 for the outer one. With a limit of 3,
    // four opening brackets would give 1, 2, 3 and then an array whose first item is no array, so
    // the count equals the limit exactly.
    while (inner && !inner->items.isEmpty() && pdfArray(inner->items.first())) {
        inner = pdfArray(inner->items.first());
        ++depth;
    }
    EXPECT_EQ(depth, limit);
}

TEST(PdfParser, EveryByteMakesProgress)
{
    // Bytes that begin no value, at every place a value may start: each call must consume.
    const QByteArray odd[] = {")", ">", "{", "}", "%", "x", "nul", "f", "tr", "e", "12 0", "<<", "<< /K",
                              "[e]", "[1 e 2]", "<< /L 5 >> stream", "(\\1", "/"};
    for (const QByteArray &bytes : odd) {
        SCOPED_TRACE(bytes.constData());
        // The bytes stand twice: once in a closed object, where the scan must get past them, and
        // once as the last bytes of the data, where looking ahead must stop at the end.
        Reader r("1 0 obj\n" + bytes + "\nendobj\n2 0 obj\n" + bytes);
        r.t.findObject();
        EXPECT_LE(r.t.position(), qint64(r.bytes.size()));
        Reader t(bytes);
        bool atPlaceholder = false;
        // The inputs are far shorter than 100 bytes, so 100 calls are enough if each consumes at
        // least one. The bound turns an endless loop into a failed check.
        for (int i = 0; i < 100 && t.t.position() < bytes.size(); ++i) {
            const qint64 before = t.t.position();
            // parseToken hands its result to the caller. Many of these inputs may give null, which
            // delete accepts.
            delete t.t.parseToken();
            if (t.t.position() == before) {
                // Only the "e" placeholder stands still: the object's end is its caller's.
                EXPECT_EQ(bytes.at(int(before)), 'e') << "the tokenizer stood still at " << before;
                atPlaceholder = true;
                break;
            }
        }
        // Unless it stopped at an 'e', the loop must have ended because the data was used up, not
        // because its calls ran out.
        if (!atPlaceholder)
            EXPECT_GE(t.t.position(), qint64(bytes.size())) << "every byte was read";
    }
}
