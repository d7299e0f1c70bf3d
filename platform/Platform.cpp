#include "Platform.h"

#include "SaveFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <unistd.h>

namespace Platform {

namespace {

const char BookmarkNs[] = "http://www.freedesktop.org/standards/desktop-bookmarks";
const char MimeNs[] = "http://www.freedesktop.org/standards/shared-mime-info";

QString mimeTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ztrl") || suffix == QLatin1String("ztrl2"))
        return QStringLiteral("application/x-zentrel-project");
    return QStringLiteral("application/octet-stream");
}

void writeBookmark(QXmlStreamWriter &w, const QString &href, const QString &path, const QString &stamp)
{
    w.writeStartElement(QStringLiteral("bookmark"));
    w.writeAttribute(QStringLiteral("href"), href);
    w.writeAttribute(QStringLiteral("added"), stamp);
    w.writeAttribute(QStringLiteral("modified"), stamp);
    w.writeAttribute(QStringLiteral("visited"), stamp);
    w.writeStartElement(QStringLiteral("info"));
    w.writeStartElement(QStringLiteral("metadata"));
    w.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    w.writeEmptyElement(QLatin1String(MimeNs), QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeTypeOf(path));
    w.writeStartElement(QLatin1String(BookmarkNs), QStringLiteral("applications"));
    w.writeEmptyElement(QLatin1String(BookmarkNs), QStringLiteral("application"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("Zentrel"));
    w.writeAttribute(QStringLiteral("exec"), QStringLiteral("'zentrel %u'"));
    w.writeAttribute(QStringLiteral("modified"), stamp);
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    w.writeEndElement(); // applications
    w.writeEndElement(); // metadata
    w.writeEndElement(); // info
    w.writeEndElement(); // bookmark
}

// Copies the existing list, leaving out an older entry for href; false on anything unreadable.
bool copyWithout(const QByteArray &old, const QString &href, QXmlStreamWriter &w, const QString &path,
                 const QString &stamp)
{
    QXmlStreamReader r(old);
    int skipDepth = 0;
    int depth = 0;
    bool added = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.hasError())
            return false;
        if (r.isStartElement()) {
            ++depth;
            if (skipDepth == 0 && depth == 2 && r.name() == QLatin1String("bookmark")
                && r.attributes().value(QLatin1String("href")) == href)
                skipDepth = depth;
        }
        if (r.isEndElement()) {
            if (depth == 1 && !added) {
                writeBookmark(w, href, path, stamp);
                added = true;
            }
            --depth;
            if (skipDepth > 0) {
                if (depth < skipDepth)
                    skipDepth = 0;
                continue;
            }
        }
        if (skipDepth > 0 || r.isStartDocument() || r.isEndDocument())
            continue;
        w.writeCurrentToken(r);
    }
    return added && !r.hasError();
}

} // namespace

qint64 processId()
{
    return static_cast<qint64>(::getpid());
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString recentDocumentsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/recently-used.xbel");
}

bool updateRecentList(const QByteArray &old, const QString &path, QByteArray *out)
{
    const QString href = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz000Z"));
    out->clear();
    QXmlStreamWriter w(out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    if (old.trimmed().isEmpty()) {
        w.writeNamespace(QLatin1String(BookmarkNs), QStringLiteral("bookmark"));
        w.writeNamespace(QLatin1String(MimeNs), QStringLiteral("mime"));
        w.writeStartElement(QStringLiteral("xbel"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        writeBookmark(w, href, path, stamp);
        w.writeEndElement();
    } else if (!copyWithout(old, href, w, path, stamp)) {
        out->clear();
        return false;
    }
    w.writeEndDocument();
    // The writer copies characters XML does not allow (a list in another encoding can decode to
    // control characters); a list we could not read back is never written.
    QXmlStreamReader check(*out);
    while (!check.atEnd())
        check.readNext();
    if (check.hasError()) {
        out->clear();
        return false;
    }
    return true;
}

bool addToRecentDocuments(const QString &path, const QString &listFile)
{
    QByteArray old;
    QFile in(listFile);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        old = in.readAll();
        in.close();
    }
    QByteArray out;
    if (!updateRecentList(old, path, &out))
        return false;
    QDir().mkpath(QFileInfo(listFile).absolutePath());
    return SaveFileWriter::write(listFile, out);
}

}
