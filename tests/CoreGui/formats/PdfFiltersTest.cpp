// Stream filters: Flate, ASCII hex, ASCII85, LZW and run length, alone and chained, and their limits.
#include "DecodeBudget.h"
#include "LzwDecoder.h"
#include "PDFObject.h"
#include "PdfFilters.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Gives a zlib stream, header and checksum trailer included, which is the form the Flate tests
// feed in and FlateLimit cuts short by its last four bytes.
QByteArray deflate(const QByteArray &plain)
{
    // n goes in as the room available and comes back as the bytes written. compressBound gives the
    // worst case, so compress cannot run out of room, and the resize below drops the unused tail.
    uLongf n = compressBound(uLong(plain.size()));
    QByteArray out(int(n), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(plain.constData()),
             uLong(plain.size()));
    out.resize(int(n));
    return out;
}

QByteArray ascii85(const QByteArray &bin)
{
    QByteArray out;
    // Four bytes become five digits. A last group of n bytes is padded with zeros and written as n
    // + 1 digits: the single byte "A" gives "5l". Four zero bytes are written as "!!!!!", never as
    // the short form z, which AsciiForms covers by hand.
    for (int i = 0; i < bin.size(); i += 4) {
        quint32 v = 0;
        const int n = qMin(4, bin.size() - i);
        for (int k = 0; k < 4; ++k)
            v = v << 8 | (k < n ? quint8(bin.at(i + k)) : 0);
        char group[5];
        // The remainder by 85 is the lowest digit, so the group is filled from its end.
        for (int k = 4; k >= 0; --k) {
            group[k] = char('!' + v % 85);
            v /= 85;
        }
        out.append(group, n + 1);
    }
    return out + "~>";
}

// Packs 9-bit codes most significant bit first.
QByteArray lzwCodes(std::initializer_list<int> codes, int width = 9)
{
    // The width stays the same for the whole run, so this suits only short code lists whose table
    // never outgrows it; lzwBomb handles growing widths.
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    for (int c : codes) {
        // Bytes already written are shifted out at the top. At most 7 bits wait here before the
        // next code, so 16 are in use at width 9.
        acc = acc << width | quint32(c);
        bits += width;
        while (bits >= 8) {
            out.append(char((acc >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    // The last byte is filled up with zero bits, which are too few to make another code.
    if (bits)
        out.append(char((acc << (8 - bits)) & 0xff));
    return out;
}

// A stream with its data and filters set up as a PDF file would give them: no Filter entry for
// none, a name for one, an array for several. The filters are listed in the order they are undone,
// so the last encoding applied comes first.
struct StreamCase
{
    PDFObject_Stream s;
    explicit StreamCase(const QByteArray &data, std::initializer_list<const char *> filters)
    {
        auto *d = new PDFObject_Dictionary;
        if (filters.size() == 1) {
            d->insert("Filter", new PDFObject_Name(*filters.begin()));
        } else if (filters.size() > 1) {
            auto *a = new PDFObject_Array;
            for (const char *f : filters)
                a->items.append(new PDFObject_Name(f));
            d->insert("Filter", a);
        }
        s.setDictionary(d);
        s.data = data;
    }
};

// A clear code, one literal "a", then each code the next to be defined until the table is
// full (entry k holds k - 256 bytes), then the last entry `repeats` times: 3839 bytes out for
// every 12 bits in. Widths change one code early, as PDF's decoder reads them.
QByteArray lzwBomb(int repeats)
{
    QByteArray out;
    quint64 acc = 0;
    int bits = 0;
    auto put = [&](int code, int width) {
        acc = acc << width | quint64(code);
        bits += width;
        while (bits >= 8) {
            out.append(char((acc >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    };
    put(256, 9);
    put(97, 9);
    int width = 9;
    // Each code is sent just before the decoder defines it, so it means the previous string plus
    // that string's first byte. The strings therefore grow by one "a" per code: 258 is "aa", 259
    // is "aaa", up to 3839 bytes for 4095.
    for (int table = 258; table < 4096;) {
        put(table, width);
        ++table;
        int w = 0;
        // Counts the bits of table + 1, not of table, which makes the width change one code early:
        // with 511 next, v starts at 512 and the code goes out in 10 bits although 9 would hold
        // it. Near the full table the count reaches 13, hence the cap of 12.
        for (int v = table + 1; v > 0; v >>= 1)
            ++w;
        width = qMin(w, 12);
    }
    for (int i = 0; i < repeats; ++i)
        put(4095, 12);
    if (bits)
        out.append(char((acc << (8 - bits)) & 0xff));
    return out;
}

// 1 + (2 + 3 + ... + 3839) bytes before the repeats.
constexpr qint64 LzwBombHead = 1 + (qint64(3839) * 3840 / 2 - 1);

// Restores the limits a test lowers.
struct SavedLimits
{
    // Copied when the object is made, so it must be declared before a limit is changed. The
    // destructor also runs when an ASSERT leaves the test early, which keeps lowered limits out of
    // later tests.
    PdfLimits saved = pdfLimits();
    ~SavedLimits() { pdfLimits() = saved; }
};

} // namespace

TEST(PdfFilters, Chains)
{
    const QByteArray plain = "BT /F1 12 Tf (Hello) Tj ET";
    {
        SCOPED_TRACE("ASCII85 then Flate");
        StreamCase c(ascii85(deflate(plain)), {"ASCII85Decode", "FlateDecode"});
        EXPECT_TRUE(c.s.decode());
        EXPECT_EQ(c.s.data, plain);
        EXPECT_TRUE(c.s.decoded);
        EXPECT_TRUE(c.s.decode()); // a second call changes nothing
        EXPECT_EQ(c.s.data, plain);
    }
    {
        SCOPED_TRACE("corrupt Flate, then hex still runs");
        StreamCase c("not deflate data", {"FlateDecode", "ASCIIHexDecode"});
        EXPECT_FALSE(c.s.decode());
        EXPECT_FALSE(c.s.decoded);
    }
    {
        // Run-length pictures are drawn by other readers: the chain decodes them too.
        SCOPED_TRACE("ASCII hex then run length");
        // The hex gives 02 "abc", FE "x", 80: three literal bytes, then 257 - 254 = 3 times x,
        // then the end code.
        StreamCase c("02616263 FE78 80>", {"ASCIIHexDecode", "RunLengthDecode"});
        EXPECT_TRUE(c.s.decode());
        EXPECT_EQ(c.s.data, QByteArray("abcxxx"));
    }
    {
        SCOPED_TRACE("unknown filter");
        StreamCase c("abc", {"NoSuchDecode"});
        EXPECT_FALSE(c.s.decode());
        EXPECT_FALSE(c.s.decoded);
        EXPECT_EQ(c.s.data, QByteArray("abc"));
    }
    {
        SCOPED_TRACE("no filter");
        StreamCase c("abc", {});
        EXPECT_TRUE(c.s.decode());
        EXPECT_TRUE(c.s.decoded);
    }
    {
        SCOPED_TRACE("image data stays encoded");
        // Success here means only that no filter failed; the data is still a JPEG for the image
        // code to read.
        StreamCase c("\xff\xd8jpeg", {"DCTDecode"});
        EXPECT_TRUE(c.s.decode());
        EXPECT_EQ(c.s.data, QByteArray("\xff\xd8jpeg"));
    }
}

TEST(PdfFilters, AsciiForms)
{
    struct Row { const char *name; QByteArray (*fn)(const QByteArray &); QByteArray in; QByteArray out; };
    // Five digits u stand for 85^5 - 1 = 4437053124, more than 32 bits hold. In the last row 14
    // digits make two full groups and one of four digits, which gives three bytes: 4 + 4 + 3 = 11.
    const Row rows[] = {
        {"hex with a lone last digit", asciiHexDecode, "41 42 4>", QByteArray("\x41\x42\x40", 3)},
        {"hex ends at a non-digit", asciiHexDecode, "4142>4344", "AB"},
        {"hex digits of a byte split by a line end", asciiHexDecode, "414\n2 4\r\n3>", "ABC"},
        {"85 z", ascii85Decode, "z~>", QByteArray(4, '\0')},
        {"85 partial group before z dropped", ascii85Decode, "87z~>", QByteArray(4, '\0')},
        {"85 group above 2^32 - 1 ends the data", ascii85Decode, "uuuuu~>", ""},
        {"85 white space ignored", ascii85Decode, "87cU\nRD]~>", "Hello"},
        {"85 final partial group", ascii85Decode, "87cURD]j7BEbo7~>", "Hello world"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fn(row.in), row.out);
    }
}

// A length byte below 128 copies that many bytes and one more, one above 128 repeats the next
// byte 257 minus it times, 128 ends the data.
TEST(PdfFilters, RunLength)
{
    struct Row { const char *name; QByteArray in; QByteArray out; bool ok; };
    // The literals are split because a hex escape would swallow a following a, b or c as more
    // digits. The lengths are given because a zero byte would otherwise end the text.
    const Row rows[] = {
        {"literal and run", QByteArray("\x02" "abc" "\xfd" "z" "\x80", 7), "abczzzz", true},
        {"the longest run", QByteArray("\x81" "q", 2), QByteArray(128, 'q'), true},
        {"nothing after the end code", QByteArray("\x00" "a" "\x80" "\x00" "b", 5), "a", true},
        {"no end code", QByteArray("\x01" "ab", 3), "ab", true},
        {"a literal cut short", QByteArray("\x05" "ab", 3), "ab", true},
        {"a run without its byte", QByteArray("\x00" "a" "\xfe", 3), "a", true},
        {"empty", QByteArray(), "", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Filled beforehand so that each row shows the old content replaced, not added to.
        QByteArray out("left over");
        EXPECT_EQ(runLengthDecode(row.in, out), row.ok);
        EXPECT_EQ(out, row.out);
    }
    // Two bytes give 128: the output is held to the limit before it grows.
    const QByteArray runs = QByteArray("\x81" "r", 2).repeated(8);
    QByteArray out;
    bool tooLarge = true;
    // Eight runs of 128 give exactly 1024 bytes, so the limit itself is still allowed. The flag
    // starts out true to show that a good call clears it.
    EXPECT_TRUE(runLengthDecode(runs, out, 1024, &tooLarge));
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(out.size(), 1024);
    EXPECT_FALSE(runLengthDecode(runs, out, 1023, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(out.isEmpty());
    SavedLimits limits;
    pdfLimits().maxInflatedBytes = 1000;
    EXPECT_FALSE(runLengthDecode(runs, out));
}

TEST(PdfFilters, FlateLimit)
{
    const QByteArray big(1 << 20, 'a');
    const QByteArray packed = deflate(big);
    QByteArray out;
    EXPECT_TRUE(inflateZlib(packed.constData(), packed.size(), out));
    EXPECT_EQ(out.size(), big.size());
    const qint64 saved = pdfLimits().maxInflatedBytes;
    pdfLimits().maxInflatedBytes = 4096;
    // The buffer still holds the megabyte from the call before; a refusal must empty it.
    EXPECT_FALSE(inflateZlib(packed.constData(), packed.size(), out));
    EXPECT_TRUE(out.isEmpty());
    // Put back by hand, so the checks in between are EXPECTs: an ASSERT would return before this
    // line.
    pdfLimits().maxInflatedBytes = saved;
    // A stream cut before its trailer still gives what it holds.
    const QByteArray small = deflate("short text");
    EXPECT_TRUE(inflateZlib(small.constData(), small.size() - 4, out));
    EXPECT_EQ(out, QByteArray("short text"));
}

TEST(PdfFilters, Lzw)
{
    struct Row { const char *name; QByteArray in; QByteArray out; bool ok; };
    // After a clear code the first free entry is 258. In KwKwK it is used while being defined, so
    // it is "A" plus its own first byte. Without a leading clear code 258 stands for a zero byte
    // and "A", not for "AB".
    const Row rows[] = {
        {"ABAB", lzwCodes({256, 65, 66, 258, 257}), "ABAB", true},
        {"no end code", lzwCodes({256, 65, 66, 258}), "ABAB", true},
        {"KwKwK", lzwCodes({256, 65, 258, 257}), "AAA", true},
        {"a code past the table", lzwCodes({256, 65, 300, 257}), "A", false},
        {"fewer than nine bits", QByteArray("\x80", 1), "", false},
        {"clear followed by a code past the table", lzwCodes({256, 400}), "", false},
        {"no clear code first", lzwCodes({65, 66, 258, 257}), QByteArray("AB\0A", 4), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray out;
        EXPECT_EQ(lzwDecode(row.in, out), row.ok);
        // Corrupt data keeps what was decoded before the bad code, unlike output over the limit,
        // which is emptied.
        EXPECT_EQ(out, row.out);
    }
}

TEST(PdfFilters, LzwOutputIsBoundedBeforeItGrows)
{
    // Each code of the bomb stands for 3839 bytes: 1 MB of them would ask for 2.6 GB.
    const QByteArray bomb = lzwBomb(1000);
    QByteArray out;
    bool tooLarge = true;
    ASSERT_TRUE(lzwDecode(bomb, out, -1, &tooLarge));
    EXPECT_FALSE(tooLarge);
    // 7370880 bytes from filling the table and 3839000 from the repeats, 11209880 in all.
    EXPECT_EQ(out.size(), LzwBombHead + 1000 * 3839);
    EXPECT_EQ(out.count('a'), out.size());

    struct Row { const char *name; qint64 limit; bool ok; };
    const Row rows[] = {
        {"exactly the output", LzwBombHead + 1000 * 3839, true},
        {"one byte short", LzwBombHead + 1000 * 3839 - 1, false},
        {"one megabyte", 1 << 20, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lzwDecode(bomb, out, row.limit, &tooLarge), row.ok);
        EXPECT_EQ(tooLarge, !row.ok);
        EXPECT_EQ(out.isEmpty(), !row.ok);
    }
    // Without a limit given, one stream's limit holds.
    SavedLimits limits;
    pdfLimits().maxInflatedBytes = 1 << 20;
    EXPECT_FALSE(lzwDecode(bomb, out, -1, &tooLarge));
    EXPECT_TRUE(tooLarge);
}

TEST(PdfFilters, OneBudgetForEveryStream)
{
    SavedLimits limits;
    pdfLimits().maxInflatedBytes = 1 << 20;
    pdfLimits().maxDecodedBytes = 3 << 19; // 1.5 MiB for all streams together
    const QByteArray zeros(600 << 10, '\0');
    // Made after the limits are lowered, as a default budget starts with maxDecodedBytes.
    DecodeBudget budget;
    EXPECT_EQ(budget.remaining(), 3 << 19);
    {
        SCOPED_TRACE("Flate, 600 KiB of 1.5 MiB");
        StreamCase c(deflate(zeros), {"FlateDecode"});
        EXPECT_TRUE(c.s.decode(&budget));
        EXPECT_EQ(c.s.data.size(), zeros.size());
        EXPECT_EQ(budget.remaining(), (3 << 19) - (600 << 10));
    }
    {
        SCOPED_TRACE("hex then Flate, 600 KiB more");
        // toHex writes no closing ">", so the hex filter has to stop at the end of its data.
        StreamCase c(deflate(zeros).toHex(), {"ASCIIHexDecode", "FlateDecode"});
        EXPECT_TRUE(c.s.decode(&budget));
        EXPECT_FALSE(budget.refused());
    }
    {
        SCOPED_TRACE("a third 600 KiB is more than remains");
        StreamCase c(deflate(zeros), {"FlateDecode"});
        // Each stream is below the 1 MiB allowed to one, so it is the shared total that refuses:
        // two streams have used 1228800 of 1572864 bytes, and 344064 cannot hold 614400.
        EXPECT_FALSE(c.s.decode(&budget));
        EXPECT_TRUE(c.s.data.isEmpty());
        EXPECT_TRUE(budget.refused());
    }
    {
        SCOPED_TRACE("LZW past one stream's limit");
        DecodeBudget fresh;
        StreamCase c(lzwBomb(1000), {"LZWDecode"});
        EXPECT_FALSE(c.s.decode(&fresh));
        EXPECT_TRUE(fresh.refused());
    }
    {
        SCOPED_TRACE("corrupt data is no want of budget");
        DecodeBudget fresh;
        StreamCase c("not deflate data", {"FlateDecode"});
        EXPECT_FALSE(c.s.decode(&fresh));
        // Callers can tell the two failures apart: refused() is set for a limit, not for damaged
        // data.
        EXPECT_FALSE(fresh.refused());
    }
    DecodeBudget small(10);
    EXPECT_TRUE(small.take(10));
    EXPECT_FALSE(small.take(1));
    EXPECT_TRUE(small.refused());
    EXPECT_EQ(small.streamLimit(), 0);
}

TEST(PdfFilters, ByteHelpers)
{
    QByteArray out;
    // The count is that of ASCII85 digits in a partial group, and one byte fewer comes out: 3
    // digits give 2 bytes, a single digit none.
    appendTopBytes(0x41424344u, 3, out);
    EXPECT_EQ(out, QByteArray("AB"));
    out.clear();
    appendTopBytes(0x41424344u, 1, out);
    EXPECT_TRUE(out.isEmpty());
    // Twelve bytes, low byte first: tag, type 3, a count of one, then the value. The short value
    // fills the first two bytes of its four-byte field, with zeros behind.
    appendTiffShortEntry(out, 258, 1);
    EXPECT_EQ(out.toHex(' '), QByteArray("02 01 03 00 01 00 00 00 01 00 00 00"));
    out.clear();
    appendTiffLongEntry(out, 256, 0x01020304);
    EXPECT_EQ(out.toHex(' '), QByteArray("00 01 04 00 01 00 00 00 04 03 02 01"));
}

TEST(PdfFilters, PngPredictors)
{
    // x is the stored byte, a its left neighbour, b the one above and c the one above left.
    struct Row { int type; int x, a, b, c; int out; };
    // Sums wrap at 256: 10 + 250 gives 4. The average is rounded down, so 3 and 6 add 4 to 10. An
    // unknown type such as 9 leaves the byte as it is.
    const Row rows[] = {
        {0, 10, 1, 2, 3, 10}, {1, 10, 250, 0, 0, 4}, {2, 10, 0, 7, 0, 17}, {3, 10, 3, 6, 0, 14},
        // Paeth: p = 10 + 20 - 5 = 25, nearest b (20).
        {4, 1, 10, 20, 5, 21},
        // Tie between a and b goes to a: p = 5 + 5 - 5 = 5.
        {4, 0, 5, 5, 5, 5}, {9, 42, 1, 1, 1, 42},
    };
    for (const Row &r : rows)
        EXPECT_EQ(int(pngPredict(r.type, quint8(r.x), quint8(r.a), quint8(r.b), quint8(r.c))), r.out)
            << "type " << r.type;
}
