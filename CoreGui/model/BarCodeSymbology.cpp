/*
 * Builds the table of bar code kinds on offer, with the text limits and encoder options of each.
 * Small helpers make the recurring options, add packs one row, and buildBarCodeSymbologies puts
 * the rows into a map keyed by the encoder's number. Nothing is cached: each call builds a new
 * table, with its names in the language installed at that moment.
 */
#include "BarCodeSymbology.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text, const char *disambiguation = nullptr)
{
    // The context is fixed, since a free function has none of its own. Text without a translation
    // comes back unchanged.
    return QCoreApplication::translate("BarCodeShape", text, disambiguation);
}

const char CodeAsInBarcode[] = "Code as in barcode";
const char DoNotTranslate[] = "Do not translate";

BarCodeOption choice(const QString &name, const QVector<int> &values, const QStringList &names, int defaultValue)
{
    BarCodeOption o;
    o.present = true;
    o.kind = BarCodeOption::Kind_Choice;
    o.name = name;
    o.values = values;
    o.valueNames = names;
    o.defaultValue = defaultValue;
    return o;
}

BarCodeOption errorCorrection(int first, int last, const QStringList &names)
{
    // The first value is the default. There may be fewer names than values, as for PDF417 with its
    // nine levels and the single name "Auto".
    return choice(tr("Error Correction Level"), barCodeOptionRange(first, last), names, first);
}

BarCodeOption extraSpacing(int first)
{
    // The lowest spacing is the default: extraSpacing(7) offers 7 to 12 and starts at 7.
    return choice(tr("Extra Data Spacing"), barCodeOptionRange(first, 12), {}, first);
}

// An option left out keeps present false but still takes its slot, so DataMatrix has its switch in
// slot 2 behind two empty ones. Adding an id twice would keep only the later row.
void add(QMap<int, BarCodeSymbology> &table, int id, const QString &name, int maxLength, bool singleLine,
         bool hasText, const BarCodeOption &o1 = {}, const BarCodeOption &o2 = {}, const BarCodeOption &o3 = {})
{
    BarCodeSymbology s;
    s.id = id;
    s.name = name;
    s.maxLength = maxLength;
    s.singleLine = singleLine;
    s.hasText = hasText;
    s.options[0] = o1;
    s.options[1] = o2;
    s.options[2] = o3;
    table.insert(id, s);
}

} // namespace

QVector<int> barCodeOptionRange(int first, int last)
{
    QVector<int> out;
    if (first > last)
        return out;
    out.reserve(last - first + 1);
    // The value of last must be below the largest int, because v runs one past it to end the loop.
    for (int v = first; v <= last; ++v)
        out.append(v);
    return out;
}

QMap<int, BarCodeSymbology> buildBarCodeSymbologies()
{
    QMap<int, BarCodeSymbology> t;
    const QStringList qrLevels{tr("Low"), tr("Medium"), tr("High"), tr("Very High")};
    const BarCodeOption qr = errorCorrection(1, 4, qrLevels);
    // The list is cut to three names so that it matches the values 1 to 3.
    const BarCodeOption qrMicro = errorCorrection(1, 3, qrLevels.mid(0, 3));
    const BarCodeOption pdf = errorCorrection(0, 8, {tr("Auto")});
    BarCodeOption square;
    square.present = true;
    square.kind = BarCodeOption::Kind_Switch;
    square.name = tr("Force Square");
    square.values = {0, 100};
    square.defaultValue = 100;

    add(t, 2, tr("2 of 5"), 80, true, true);
    add(t, 4, tr("2 of 5 IATA"), 45, true, true);
    add(t, 7, tr("2 of 5 Industrial"), 45, true, true);
    add(t, 86, tr("Plessey"), 65, true, true);
    add(t, 9, tr("Code 39", CodeAsInBarcode), 85, true, true);
    add(t, 73, tr("VIN", CodeAsInBarcode), 17, true, true);
    add(t, 25, tr("Code 93", CodeAsInBarcode), 85, true, true);
    add(t, 20, tr("Code 128", CodeAsInBarcode), 512, false, true);
    add(t, 13, tr("EAN", DoNotTranslate), 18, true, true, {}, extraSpacing(7));
    add(t, 69, tr("ISBN", DoNotTranslate), 19, true, true, {}, extraSpacing(7));
    add(t, 34, tr("UPC A", DoNotTranslate), 17, true, true, {}, extraSpacing(9));
    add(t, 37, tr("UPC E", DoNotTranslate), 17, true, false, {}, extraSpacing(9));
    add(t, 18, tr("CodaBar", DoNotTranslate), 60, false, true);
    add(t, 55, tr("PDF417", DoNotTranslate), 1850, false, false, pdf);
    add(t, 56, tr("PDF417 Compact"), 1850, false, false, pdf);
    add(t, 84, tr("PDF417 Micro"), 1850, false, false, pdf);
    add(t, 71, tr("DataMatrix", DoNotTranslate), 2300, false, false, {}, {}, square);
    add(t, 58, tr("QR Code", CodeAsInBarcode), 4000, false, false, qr);
    add(t, 97, tr("QR Micro", DoNotTranslate), 17, true, false, qrMicro);
    add(t, 145, tr("QR Micro Rectangular", "Do not translate QR Micro"), 150, false, false, qrMicro);
    add(t, 92, tr("Aztec", DoNotTranslate), 3000, false, false, qr);
    add(t, 116, tr("Chinese Sensible Code", CodeAsInBarcode), 2100, false, false, qr);
    // Names pair with values by position, so value 3 is shown as 30%.
    add(t, 142, tr("Grid Matrix"), 1750, false, false,
        errorCorrection(1, 5, {tr("10%"), tr("20%"), tr("30%"), tr("40%"), tr("50%")}));
    return t;
}
