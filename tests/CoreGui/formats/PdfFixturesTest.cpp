// Files written by other PDF producers: Qt's PDF writer (compressed content streams) and, where
// qpdf is installed, the same file rewritten with object streams. The reader must find every
// object number and dictionary key that qpdf itself lists.
#include "AITranslator.h"
#include "PDFObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Gives the tests a real two-page file from Qt's writer. Page one has a box, text and a small
// picture, page two an ellipse, so each page has content of its own to decode.
QByteArray writeQtPdf(const QString &path)
{
    {
        // The inner block ends the painter first and the writer second, in reverse order of
        // declaration. The file is complete only after that, so reading it back has to stay
        // outside the block.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter p(&writer);
        p.drawRect(100, 100, 2000, 1000);
        p.drawText(300, 600, QStringLiteral("Zentrel"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        p.drawImage(QPoint(2500, 100), img);
        writer.newPage();
        p.drawEllipse(200, 200, 800, 800);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// qpdf's own listing: object number -> its dictionary keys (a stream's dictionary for streams).
QMap<int, QStringList> qpdfObjects(const QString &path)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"), path});
    qpdf.waitForFinished(30000);
    // The "qpdf" value is an array whose second element maps object names to objects. If qpdf
    // fails or prints something else, each step yields an empty value and the result is an empty
    // map, which the caller asserts against.
    const QJsonObject objects =
        QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object().value("qpdf").toArray().at(1).toObject();
    QMap<int, QStringList> out;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (!it.key().startsWith("obj:"))
            continue;
        // A key such as "obj:12 0 R" loses its first four characters, and the part before the
        // first blank gives 12.
        const int number = it.key().mid(4).section(' ', 0, 0).toInt();
        QJsonObject dict = it.value().toObject();
        // Plain objects sit under "value", streams under "stream" with their dictionary in "dict".
        // A value that is no dictionary, such as a number or an array, turns into an empty object
        // and so lists no keys.
        if (dict.contains("value"))
            dict = dict.value("value").toObject();
        else if (dict.contains("stream"))
            dict = dict.value("stream").toObject().value("dict").toObject();
        QStringList keys;
        // qpdf writes names with their slash, "/Type", while the reader's keys have none.
        for (const QString &k : dict.keys())
            keys << k.mid(1);
        out.insert(number, keys);
    }
    return out;
}

// The reader's side of the comparison, in the form qpdfObjects() uses: a stream answers with its
// own dictionary, and an object that has no dictionary gives an empty list.
QStringList ourKeys(AITranslator &t, int number)
{
    PDFObject *o = t.object(number);
    PDFObject_Dictionary *d = pdfDictionary(o);
    if (PDFObject_Stream *s = pdfStream(o))
        d = s->dictionary;
    QStringList keys;
    if (d)
        for (const QByteArray &k : d->entries.keys())
            keys << QString::fromLatin1(k);
    return keys;
}

} // namespace

TEST(PdfFixtures, QtWriterFileDecodes)
{
    QTemporaryDir dir;
    const QByteArray bytes = writeQtPdf(dir.filePath("qt.pdf"));
    AITranslator t;
    t.setData(bytes.constData(), bytes.size());
    ASSERT_TRUE(t.findObject());
    ASSERT_TRUE(t.findCatalog());
    EXPECT_TRUE(t.findDictionary("Type", "Page"));
    int streams = 0;
    for (PDFObject *o : t.objects()) {
        if (PDFObject_Stream *s = pdfStream(o)) {
            ++streams;
            EXPECT_TRUE(s->decoded);
        }
    }
    // Two pages mean at least two content streams. The count also keeps the loop from passing when
    // no stream was found.
    EXPECT_GE(streams, 2);
}

TEST(PdfFixtures, MatchesQpdfListing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    QTemporaryDir dir;
    writeQtPdf(dir.filePath("qt.pdf"));
    const QString packed = dir.filePath("packed.pdf");
    QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"),
                                               dir.filePath("qt.pdf"), packed});
    // The plain file and the packed one go through the same checks. In the packed file,
    // dictionaries can be reached only by unpacking the object streams.
    for (const QString &path : {dir.filePath("qt.pdf"), packed}) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        AITranslator t;
        t.setData(bytes.constData(), bytes.size());
        ASSERT_TRUE(t.findObject());
        const QMap<int, QStringList> expected = qpdfObjects(path);
        ASSERT_FALSE(expected.isEmpty());
        // The comparison runs from qpdf's list to ours, so an object that only the reader knows
        // does not fail the test.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            ASSERT_TRUE(t.objects().contains(it.key())) << "object " << it.key();
            QStringList ours = ourKeys(t, it.key());
            QStringList theirs = it.value();
            // Only the set of keys counts, not the order in which either side lists them.
            ours.sort();
            theirs.sort();
            // qpdf leaves out the keys of a stream that it recomputes when writing.
            if (pdfStream(t.object(it.key()))) {
                ours.removeAll(QStringLiteral("Length"));
                theirs.removeAll(QStringLiteral("Length"));
            }
            EXPECT_EQ(ours, theirs) << "object " << it.key();
        }
    }
}
