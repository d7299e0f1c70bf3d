#pragma once

#include "Translator.h"

#include "Point2.h"
#include "Transform2.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>

class BitmapShape;
class GroupShape;
class PDFObject;
class PDFObject_Dictionary;
class PDFObject_Stream;
class QTextStream;
struct ImageInfo;

// Reads Illustrator, PDF and EPS files and writes Illustrator 5 files. The reader holds the PDF
// object reader: a walk over the whole file for "N G obj" lines (no cross-reference table), the
// object table it fills, the stream filters and the image decoders.
class AITranslator : public Translator
{
public:
    AITranslator();
    ~AITranslator() override;

    QString formatName() const override { return QStringLiteral("Illustrator"); }
    Shape *importShapes(const char *data, qint64 length) override;
    // Resets the reader over the bytes and reads them by their first line.
    Shape *import(const char *bytes, qint64 length);
    // An Illustrator 5 document of stroked outlines in points; false for no shapes or when the
    // device failed to take the whole document.
    bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device) override;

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

    qint64 position() const { return pos; }
    void setPosition(qint64 p) { pos = p; }

    Transform2 ctm;
    Point2 origin;
    GroupShape *rootGroup = nullptr;
    GroupShape *currentGroup = nullptr;
    QList<QByteArray> operandStack;
    float aiVersion = 0.0f;
    bool isEps = false;

private:
    void writeShape(QTextStream &out, Shape *shape);
    bool atEnd() const { return pos >= size; }
    void skipPdfSpaces();
    void skipWhite();
    // A line as readLine reads it, with where its trimmed text starts.
    bool readLineAt(QByteArray &text, qint64 &textStart);
    PDFObject *numberLookahead();
    QImage decodeRawImage(const ImageInfo &info, const QByteArray &data) const;

    const char *data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
    int nesting = 0;
    // The number lookahead's last scan: every byte of [lookStart, lookEnd) continued the scan
    // and lookEnd holds the byte that ended it, so a later number inside reuses the end.
    qint64 lookStart = -1;
    qint64 lookEnd = -1;
    QMap<qint32, PDFObject *> objectTable;
};
