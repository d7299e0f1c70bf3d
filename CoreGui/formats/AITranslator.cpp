/*
 * Turns the raw bytes of a PDF into a table of objects keyed by object number. findObject hunts
 * for "number generation obj" headers, parseIndirectObject reads the one value behind each header
 * through the recursive parseToken, and storeObject takes ownership of the result. The parsers
 * share one cursor, pos, and report what they consumed only by moving it, so the order of skips
 * and reads matters. The bytes given to setData are borrowed and must outlive the parsing.
 * Compressed object streams are unpacked by a second reader into the same table, which the lookup
 * methods at the end then search.
 */
#include "AITranslator.h"

#include "PDFObject.h"
#include "PdfFilters.h"
#include "PostScriptLine.h"

#include "DebugLog.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The bytes that end a name or a number; parseReal also insists that one of them follows its
// digits.
bool isDelimiter(char ch)
{
    switch (ch) {
    case '\t': case '\n': case '\r': case ' ':
    case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '%':
        return true;
    default:
        return false;
    }
}

bool isWhite(char ch)
{
    // std::isspace is undefined for negative arguments, and bytes above 0x7f are negative where
    // char is signed, hence the cast.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

// A comment runs from its '%' to the end of its line, wherever it starts; the index of its line
// end (not consumed), or of the end of the data.
qint64 commentEnd(const char *data, qint64 size, qint64 at)
{
    while (at < size && data[at] != '\n' && data[at] != '\r')
        ++at;
    return at;
}

QByteArray trimmedWhite(const QByteArray &b)
{
    int s = 0, e = b.size();
    // For text that is all white space, s reaches e here, so the second loop does nothing and the
    // result is empty.
    while (s < e && isWhite(b.at(s)))
        ++s;
    while (e > s && isWhite(b.at(e - 1)))
        --e;
    return b.mid(s, e - s);
}

// Base-10 value of a text; text that is no number gives 0.
int decimalValue(const QByteArray &text)
{
    bool ok = false;
    // toInt also fails on a value too large for an int, so "99999999999" gives 0 as well.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

AITranslator::AITranslator() = default;

AITranslator::~AITranslator()
{
    qDeleteAll(openPaths);
    clearObjects();
}

void AITranslator::setData(const char *bytes, qint64 length)
{
    data = bytes;
    // With null or a length of zero or less, size is 0 and the loops guarded by pos < size end
    // without touching data.
    size = bytes && length > 0 ? length : 0;
    pos = 0;
    nesting = 0;
    // The lookahead cache holds offsets into the previous buffer, so it must be dropped with it.
    // The object table is left alone: new data adds to the objects already read.
    lookStart = lookEnd = -1;
}

// Takes ownership of obj. A later object with the same number replaces and deletes the earlier
// one, so pointers to the old object must not be kept across a call.
void AITranslator::storeObject(int number, PDFObject *obj)
{
    auto it = objectTable.find(number);
    if (it != objectTable.end()) {
        // Storing the same pointer again must not delete the object that is about to stay in the
        // table.
        if (it.value() != obj)
            delete it.value();
        it.value() = obj;
    } else {
        objectTable.insert(number, obj);
    }
}

void AITranslator::clearObjects()
{
    qDeleteAll(objectTable);
    objectTable.clear();
}

// Stops at vertical tabs and form feeds, which skipWhite steps over.
void AITranslator::skipPdfSpaces()
{
    while (pos < size) {
        const char ch = data[pos];
        if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ')
            ++pos;
        else if (ch == '%')
            pos = commentEnd(data, size, pos);
        else
            break;
    }
}

void AITranslator::skipWhite()
{
    while (pos < size && (isWhite(data[pos]) || data[pos] == '%')) {
        if (data[pos] == '%')
            pos = commentEnd(data, size, pos);
        else
            ++pos;
    }
}

// Reads up to a line end, sets textStart to the offset of the first byte that is left after
// trimming, and moves pos past the line end. False means the data ran out before a line end; the
// text is then untrimmed and textStart is the plain start.
bool AITranslator::readLineAt(QByteArray &text, qint64 &textStart)
{
    text.clear();
    const qint64 start = pos;
    qint64 end = pos;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    text = QByteArray(data + start, int(end - start));
    if (end >= size) {
        pos = size;
        textStart = start;
        return false;
    }
    pos = end + 1;
    // CR LF counts as one line end; otherwise the LF would come back as an extra empty line, or as
    // the first byte of a stream's data.
    if (data[end] == '\r' && pos < size && data[pos] == '\n')
        ++pos;
    int lead = 0;
    while (lead < text.size() && isWhite(text.at(lead)))
        ++lead;
    textStart = start + lead;
    text = trimmedWhite(text);
    return true;
}

bool AITranslator::readLine(QByteArray &text)
{
    qint64 start = 0;
    return readLineAt(text, start);
}

// Collects one piece of a possible object header: up to a line end, up to punctuation, or up to
// the white space after "obj". For "12 0 obj <<" it gives "12 0 obj" and leaves pos on the "<<",
// where parseToken has to start.
bool AITranslator::readHeaderToken(QByteArray &text)
{
    if (pos < size && data[pos] == '%')
        return readLine(text);
    text.clear();
    while (pos < size) {
        const char ch = data[pos++];
        if (ch == '\n')
            return true;
        if (ch == '\r') {
            if (pos < size && data[pos] == '\n')
                ++pos;
            return true;
        }
        if (std::ispunct(static_cast<unsigned char>(ch))) {
            // The punctuation belongs to what follows, as in "obj<<", so it is put back. If no
            // text came before it, the next call would meet the same byte again and never advance;
            // taking the whole line guarantees progress.
            --pos;
            if (text.isEmpty())
                return readLine(text);
            return true;
        }
        if (isWhite(ch) && text.endsWith("obj"))
            return true;
        text.append(ch);
    }
    return false;
}

// Appends to text without clearing it, so callers pass an empty array. The '/' must already be
// consumed, and the delimiter that ends the name is left in place.
bool AITranslator::readName(QByteArray &text)
{
    const qint64 start = pos;
    while (pos < size && !isDelimiter(data[pos]))
        ++pos;
    text.append(data + start, int(pos - start));
    return true;
}

// Works through the data to its end, storing objects as it goes, and stops with false at the first
// one that can't be parsed. Objects stored before that stay in the table.
bool AITranslator::findObject()
{
    QByteArray line;
    // Writers may put any white space between the parts of a header, line ends included
    // ("1", "0" and "obj" on lines of their own): the numbers of lines that hold nothing else
    // wait for the "obj" that follows them.
    QList<QByteArray> pending;
    auto isNumber = [](const QByteArray &word) {
        return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    while (pos < size) {
        readHeaderToken(line);
        trimLine(line);
        // Blank lines and comments leave pending untouched, so they may stand between the parts of
        // a header.
        if (line.isEmpty() || line.startsWith('%'))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        // "endobj" also ends in "obj" but opens nothing, so it is ruled out separately.
        if (!line.endsWith("obj") || line.endsWith("endobj")) {
            // Only the last two numbers can belong to a header. With "7" pending and "1 0" read,
            // three words are joined and mid(1) keeps "1" and "0".
            if (std::all_of(words.begin(), words.end(), isNumber))
                pending = (pending + words).mid(qMax(0, pending.size() + words.size() - 2));
            else
                pending.clear();
            continue;
        }
        QList<QByteArray> parts = words;
        // Fills the missing front of the header from pending: a bare "obj" takes two numbers, "0
        // obj" takes one.
        if (parts.size() < 3 && pending.size() >= 3 - parts.size())
            parts = pending.mid(pending.size() - (3 - parts.size())) + parts;
        pending.clear();
        if (parts.size() < 3)
            continue;
        if (!parseIndirectObject(decimalValue(parts.at(0)), decimalValue(parts.at(1))))
            return false;
    }
    return true;
}

// Reads one value, skips ahead to the line that starts with "endobj", and stores the value under
// number. Until storeObject is reached the value belongs to this method, so a failing exit has to
// delete it.
bool AITranslator::parseIndirectObject(int number, int generation)
{
    Q_UNUSED(generation)
    readNull = false;
    PDFObject *value = parseToken();
    // The PDF null is a value like any other: it is no object, and the file goes on.
    const bool isNull = !value && readNull;
    if (!value && !isNull)
        return false;
    QByteArray line;
    qint64 lineStart = 0;
    for (;;) {
        if (!readLineAt(line, lineStart)) {
            delete value;
            return false;
        }
        // The keyword may be followed by a comment or by the next object on the same line.
        if (line.startsWith("endobj") && (line.size() == 6 || isWhite(line.at(6)) || line.at(6) == '%'))
            break;
    }
    // Another object on the same line: read on right after the keyword.
    if (line.size() > 6)
        pos = lineStart + 6;
    if (isNull)
        return true;
    if (PDFObject_Stream *stream = pdfStream(value)) {
        // The contained objects are stored before the stream itself. As the stream is not in the
        // table yet, storing one of them under the same number can't delete the stream while it is
        // being read.
        if (stream->dictionary && stream->dictionary->hasName("Type", "ObjStm"))
            readObjectStream(stream);
    }
    storeObject(number, value);
    return true;
}

// Picks the parser from the first byte after white space and comments. The caller owns the result.
// A null result covers both the PDF null and a failure, and readNull is set for the former.
PDFObject *AITranslator::parseToken()
{
    skipPdfSpaces();
    if (pos >= size)
        return nullptr;
    const char ch = data[pos];
    switch (ch) {
    case '(':
        ++pos;
        return parseString();
    case '<':
        ++pos;
        if (pos < size && data[pos] == '<') {
            ++pos;
            return parseDictionary();
        }
        return parseHexString();
    case '[':
        ++pos;
        return parseArray();
    case '/': {
        ++pos;
        auto *name = new PDFObject_Name;
        readName(name->bytes);
        return name;
    }
    case '+': case '-': case '.':
        return parseInt();
    case 'e':
        // An object that is empty up to its "endobj": a placeholder, nothing consumed.
        return new PDFObject_Int(0);
    case 'f': case 't': {
        if (size - pos < 4) {
            ++pos;
            return nullptr;
        }
        const QByteArray word(data + pos, 4);
        pos += 4;
        if (ch == 'f') {
            // "false" has five letters and the word above took four; the check covers data that
            // ends right there.
            if (pos < size)
                ++pos;
            return new PDFObject_Bool(false);
        }
        return word == "true" ? new PDFObject_Bool(true) : nullptr;
    }
    case 'n':
        if (size - pos >= 4 && std::string_view(data + pos, 4) == "null") {
            pos += 4;
            readNull = true;
            return nullptr;
        }
        ++pos;
        return nullptr;
    default:
        break;
    }
    if (ch >= '0' && ch <= '9')
        return numberLookahead();
    // No value starts here; step over the byte so that callers never stall.
    ++pos;
    return nullptr;
}

// A digit may start an integer, a real or a reference, so this looks ahead to the first byte that
// can settle it, without moving pos, and then hands over to the matching parser.
PDFObject *AITranslator::numberLookahead()
{
    const qint64 start = pos;
    qint64 end;
    // A scan from a later number in front of the same stop byte would end at that byte too, so the
    // result is reused. Without this, a long array of integers would be scanned to its end once
    // per number.
    if (lookStart >= 0 && start >= lookStart && start < lookEnd) {
        end = lookEnd;
    } else {
        end = start;
        while (end < size) {
            const char b = data[end];
            if (b == '(' || b == '/' || b == '>' || b == ']' || b == '.' || b == 'R')
                break;
            // A comment is white space: a '.' or an 'R' in it says nothing of the number.
            end = b == '%' ? commentEnd(data, size, end) : end + 1;
        }
        lookStart = start;
        lookEnd = end;
    }
    if (end >= size) {
        pos = size;
        return nullptr;
    }
    const char stop = data[end];
    // The '.' may belong to a later number: in "[1 2.5]" the 1 goes to parseReal too, which
    // accepts plain digits and gives a PDFObject_Real.
    if (stop == '.')
        return parseReal();
    if (stop == 'R') {
        int runs = 0;
        bool inRun = false;
        // Counts the runs of white space before the 'R'. "12 0 R" has two and is a reference; "7
        // 12 0 R" has three, so the 7 is an integer on its own and the reference starts at the 12.
        for (qint64 i = start; i < end && runs <= 2; ++i) {
            const bool comment = data[i] == '%';
            const bool white = comment || isWhite(data[i]);
            if (white && !inRun)
                ++runs;
            inRun = white;
            // The loop's increment then lands on the line end, which is white as well, so a
            // comment and its line break count as one run.
            if (comment)
                i = commentEnd(data, size, i) - 1;
        }
        return runs <= 2 ? parseReference() : parseInt();
    }
    return parseInt();
}

PDFObject *AITranslator::parseInt()
{
    const qint64 start = pos;
    while (pos < size && !isDelimiter(data[pos])) {
        if (data[pos] == '.') {
            // Signs and a leading '.' come here without a lookahead, so "-.5" is recognised as a
            // real only now and must be read again from its first byte.
            pos = start;
            return parseReal();
        }
        ++pos;
    }
    if (pos >= size)
        return nullptr;
    const qint64 end = pos;
    // Unsigned arithmetic: a long digit run wraps instead of overflowing.
    quint32 value = 0;
    bool negative = false;
    for (qint64 i = start; i < end; ++i) {
        const char ch = data[i];
        if (ch >= '0' && ch <= '9')
            value = value * 10u + quint32(ch - '0');
        else if (ch == '-')
            negative = true;
    }
    // Negating while still unsigned keeps the lowest value intact: "-2147483648" wraps onto itself
    // and converts to the smallest qint32.
    if (negative)
        value = 0u - value;
    return new PDFObject_Int(qint32(value));
}

PDFObject *AITranslator::parseReal()
{
    const qint64 start = pos;
    while (pos < size) {
        const char ch = data[pos];
        if (ch == '+' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9')) {
            ++pos;
            continue;
        }
        // An exponent is not accepted: "1e5" stops at the 'e' and gives null.
        if (!isDelimiter(ch))
            return nullptr;
        bool ok = false;
        const float v = QByteArray(data + start, int(pos - start)).toFloat(&ok);
        return ok ? new PDFObject_Real(v) : nullptr;
    }
    return nullptr;
}

// Starts after the opening parenthesis. Balanced inner pairs are part of the text, so "(a(b)c)"
// gives "a(b)c"; depth tells an inner ')' from the closing one. Data that ends first gives null.
PDFObject *AITranslator::parseString()
{
    auto *str = new PDFObject_String;
    int depth = 0;
    while (pos < size) {
        const char ch = data[pos++];
        // Escaped bytes are handled before the parenthesis checks, so "\(" and "\)" never change
        // depth.
        if (ch == '\\') {
            if (pos >= size)
                break;
            const char e = data[pos++];
            switch (e) {
            case 'n': str->bytes.append('\n'); break;
            case 'r': str->bytes.append('\r'); break;
            case 't': str->bytes.append('\t'); break;
            case 'b': str->bytes.append('\b'); break;
            case 'f': str->bytes.append('\f'); break;
            case '(': case ')': case '/': case '\\': str->bytes.append(e); break;
            default:
                if (e >= '0' && e <= '9') {
                    int digits[3] = {e - '0', 0, 0};
                    for (int k = 1; k < 3; ++k)
                        digits[k] = pos < size ? data[pos++] - '0' : 0;
                    // Three octal digits make one byte: "\101" is 64 + 0 + 1 = 65, an 'A'. The
                    // mask keeps values above 255 within a byte.
                    str->bytes.append(char((64 * digits[0] + 8 * digits[1] + digits[2]) & 0xff));
                }
                break;
            }
            continue;
        }
        if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            if (depth == 0)
                return str;
            --depth;
        }
        str->bytes.append(ch);
    }
    delete str;
    return nullptr;
}

PDFObject *AITranslator::parseHexString()
{
    auto hex = [](char c) {
        return (c >= '0' && c <= '9') ? c - '0'
             : (c >= 'a' && c <= 'f') ? c - 'a' + 10
             : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    };
    // White space may stand anywhere, even between the two digits of a byte; an odd last digit
    // is followed by a 0.
    auto *str = new PDFObject_String;
    // Holds the first digit of a byte until its partner arrives, -1 when none is waiting. "<4A 6>"
    // gives 0x4A and then, from the lone 6, 0x60.
    int high = -1;
    while (pos < size) {
        const char ch = data[pos++];
        if (ch == '>') {
            if (high >= 0)
                str->bytes.append(char(high * 16));
            return str;
        }
        const int digit = hex(ch);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            str->bytes.append(char(high * 16 + digit));
            high = -1;
        }
    }
    delete str;
    return nullptr;
}

PDFObject *AITranslator::parseArray()
{
    // Arrays and dictionaries call back into parseToken, so this limit bounds the recursion. Each
    // exit after the increment has to undo it, or the allowed depth would shrink for the rest of
    // the data.
    if (nesting >= pdfLimits().maxNesting)
        return nullptr;
    ++nesting;
    skipWhite();
    auto *array = new PDFObject_Array;
    while (pos < size) {
        if (data[pos] == ']') {
            ++pos;
            --nesting;
            return array;
        }
        const qint64 before = pos;
        PDFObject *item = parseToken();
        if (pos == before) {
            // The placeholder of an "e" consumes nothing; inside an array that would stall.
            delete item;
            item = nullptr;
            ++pos;
        }
        skipWhite();
        // A null item is appended too, so later items keep their index; whoever walks the array
        // must expect null entries.
        array->items.append(item);
    }
    --nesting;
    delete array;
    return nullptr;
}

// Reads key and value pairs up to ">>", then checks whether the dictionary introduces a stream.
// Unlike parseArray, it returns what it has gathered when the data ends early.
PDFObject *AITranslator::parseDictionary()
{
    if (nesting >= pdfLimits().maxNesting)
        return nullptr;
    ++nesting;
    skipWhite();
    auto *dict = new PDFObject_Dictionary;
    while (pos < size) {
        if (data[pos] == '>' && pos + 1 < size && data[pos + 1] == '>') {
            pos += 2;
            break;
        }
        QByteArray key;
        // The increment happens whatever the byte is, so each round moves forward even if
        // parseToken consumes nothing.
        if (data[pos++] == '/') {
            readName(key);
            skipWhite();
        }
        PDFObject *value = parseToken();
        skipWhite();
        dict->insert(key, value);
    }
    --nesting;
    skipWhite();
    if (size - pos >= 6 && std::string_view(data + pos, 6) == "stream")
        return parseStream(dict);
    return dict;
}

// Entered with pos on the "stream" keyword; dict is handed over to the new stream object. The
// declared length is used if "endstream" is found behind it, and otherwise the keyword is searched
// for.
PDFObject *AITranslator::parseStream(PDFObject_Dictionary *dict)
{
    QByteArray line;
    // Drops the keyword together with its line end and leaves pos on the first data byte.
    readLine(line);
    qint64 length = -1;
    PDFObject *lengthValue = dict->value("Length");
    if (PDFObject_Int *i = pdfInt(lengthValue)) {
        length = i->value;
    } else if (PDFObject_Reference *r = pdfReference(lengthValue)) {
        // The length may be an object of its own that is not read yet; length then stays -1 and
        // the search below finds the end.
        if (PDFObject_Int *i = pdfInt(object(r->number)))
            length = i->value;
    }
    // A negative length or one past the data is as good as none.
    if (length < 0 || length > size - pos)
        length = -1;
    bool useLength = false;
    if (length >= 0) {
        // With data at 200 and a length of 10, p is 210; a CR LF there moves it to 212, where
        // "endstream" must begin. Too close to the end of the data for that comparison, the length
        // is used as declared.
        qint64 p = pos + length;
        if (p >= size - 9) {
            useLength = true;
        } else {
            for (int k = 0; k < 2; ++k)
                if (p < size && (data[p] == '\r' || data[p] == '\n'))
                    ++p;
            useLength = size - p >= 9 && std::string_view(data + p, 9) == "endstream";
        }
    }
    if (!useLength) {
        const std::string_view rest(data + pos, size_t(size - pos));
        const size_t found = rest.find("endstream");
        if (found != std::string_view::npos && qint64(found) + pos < size - 9) {
            const qint64 i = pos + qint64(found);
            length = i - pos;
            // One line end byte before the keyword is taken as the separator and not as data.
            if (i > pos && (data[i - 1] == '\n' || data[i - 1] == '\r'))
                --length;
        } else if (length < 0) {
            length = 0;
        }
    }
    auto *stream = new PDFObject_Stream;
    stream->setDictionary(dict);
    if (length >= 0 && length <= size - pos) {
        stream->data = QByteArray(data + pos, int(length));
        pos += length;
    }
    skipWhite();
    const qint64 wordStart = pos;
    while (pos < size && !isWhite(data[pos]) && data[pos] != '%')
        ++pos;
    if (std::string_view(data + wordStart, size_t(pos - wordStart)) == "endstream") {
        // Decoding waits until the closing keyword is confirmed, so no work goes into a stream
        // that is about to be discarded.
        stream->decode(budget);
        return stream;
    }
    delete stream;
    return nullptr;
}

PDFObject *AITranslator::parseReference()
{
    QByteArray text;
    while (pos < size) {
        const char ch = data[pos++];
        if (ch == 'R') {
            const QList<QByteArray> parts = text.trimmed().split(' ');
            const int number = decimalValue(parts.value(0));
            const int generation = decimalValue(parts.value(1));
            return new PDFObject_Reference(number, generation);
        }
        if (isWhite(ch)) {
            // Each run of white space shrinks to one blank, so split gives the number and the
            // generation without empty parts between them.
            if (!text.endsWith(' '))
                text.append(' ');
        } else {
            text.append(ch);
        }
    }
    return nullptr;
}

// Unpacks the objects held in an already decoded stream. Its header lists pairs of object number
// and offset, counted from First: with First 10 and the header "11 0 12 5", object 11 starts at
// byte 10 and object 12 at byte 15. Objects stored before a failure stay in the table.
bool AITranslator::readObjectStream(PDFObject_Stream *stream)
{
    if (!stream || !stream->dictionary)
        return false;
    const PDFObject_Int *firstValue = pdfInt(stream->dictionary->value("First"));
    if (!firstValue)
        return false;
    const QByteArray &bytes = stream->data;
    const qint64 first = qBound<qint64>(0, firstValue->value, bytes.size());
    const QByteArray header = bytes.left(int(first)).simplified();
    const QList<QByteArray> tokens = header.split(' ');
    // An odd count means a number without its offset. An empty header ends here too, since split
    // gives one empty token.
    if (tokens.size() % 2 != 0)
        return false;
    // A reader of its own keeps this object's cursor, nesting and lookahead cache unchanged. It
    // only borrows the stream's bytes, and its results go into this object's table, not its own.
    AITranslator reader;
    reader.setData(bytes.constData(), bytes.size());
    for (int i = 0; i + 1 < tokens.size(); i += 2) {
        const int number = decimalValue(tokens.at(i));
        const qint64 at = qint64(firstValue->value) + qint64(decimalValue(tokens.at(i + 1)));
        // An offset outside the stream is a damaged stream, not a place to read.
        if (firstValue->value < 0 || at < 0 || at >= bytes.size())
            return false;
        reader.setPosition(at);
        reader.readNull = false;
        PDFObject *obj = reader.parseToken();
        if (!obj && reader.readNull)
            continue;
        if (!obj)
            return false;
        storeObject(number, obj);
    }
    return true;
}

// Follows a single step: a reference that leads to another reference comes back as that second
// reference.
PDFObject *AITranslator::resolved(PDFObject *o) const
{
    const PDFObject_Reference *ref = pdfReference(o);
    return ref ? object(ref->number) : o;
}

// Looks up a key, follows one reference if there is one, and returns the value only if its kind
// matches. The caller gets a borrowed pointer and can't tell a missing entry from one of another
// kind.
PDFObject *AITranslator::dictEntry(const PDFObject_Dictionary *dictionary, const QByteArray &key,
                                   int kind) const
{
    if (!dictionary)
        return nullptr;
    PDFObject *value = dictionary->value(key);
    if (!value)
        return nullptr;
    if (const PDFObject_Reference *ref = pdfReference(value)) {
        auto it = objectTable.constFind(ref->number);
        if (it == objectTable.constEnd()) {
            if (DebugLogging())
                qDebug().noquote() << "PDF dict can't find reference" << ref->number << "looking for"
                                   << QString::fromLatin1(key);
            return nullptr;
        }
        value = it.value();
        if (!value)
            return nullptr;
    }
    return value->kind == kind ? value : nullptr;
}

// Walks the whole table and returns the first match in the table's own order, so the cost grows
// with the number of objects.
PDFObject_Dictionary *AITranslator::findDictionary(const QByteArray &key, const QByteArray &name) const
{
    for (auto it = objectTable.constBegin(); it != objectTable.constEnd(); ++it) {
        PDFObject_Dictionary *d = pdfDictionary(it.value());
        if (d && d->hasName(key, name))
            return d;
    }
    return nullptr;
}

PDFObject_Dictionary *AITranslator::findCatalog() const
{
    if (PDFObject_Dictionary *d = findDictionary("Type", "Catalog"))
        return d;
    // With no dictionary marked as Catalog, object 1 is used instead, provided it is a dictionary.
    return pdfDictionary(object(1));
}
