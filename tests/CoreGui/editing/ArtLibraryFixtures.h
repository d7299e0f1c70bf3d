#pragma once

#include "ArtLibrary.h"
#include "Prefs.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

// Hand-made art library files: the header, the blobs as given and the index records as given,
// written with the layout of the format (big-endian, 52 name units, four int32, two doubles).
struct ArtRecord
{
    QString name;
    quint32 thumbOffset = 0;
    quint32 thumbSize = 0;
    quint32 designOffset = 0;
    quint32 designSize = 0;
    double width = 0;
    double height = 0;
};

inline QByteArray artIndexRecord(const ArtRecord &r)
{
    QByteArray out;
    QDataStream w(&out, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::BigEndian);
    w.setFloatingPointPrecision(QDataStream::DoublePrecision);
    for (int u = 0; u < 52; ++u)
        w << quint16(u < r.name.size() ? r.name.at(u).unicode() : 0);
    w << r.thumbOffset << r.thumbSize << r.designOffset << r.designSize << r.width << r.height;
    return out;
}

inline QByteArray artHeader(quint32 indexOffset, quint32 count)
{
    QByteArray out;
    QDataStream w(&out, QIODevice::WriteOnly);
    w << indexOffset << count;
    return out;
}

// A whole file: the blob bytes after the header, the index after them.
inline QByteArray artFile(const QByteArray &blobs, const QVector<ArtRecord> &records)
{
    QByteArray out = artHeader(quint32(8 + blobs.size()), quint32(records.size())) + blobs;
    for (const ArtRecord &r : records)
        out += artIndexRecord(r);
    return out;
}

inline QByteArray pngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One graphic per record, with a real thumbnail and a real compressed design each.
inline QByteArray artFileOf(const QStringList &names, const QByteArray &design = QByteArray("<ZentrelShapes/>"))
{
    QByteArray blobs;
    QVector<ArtRecord> records;
    const QByteArray thumb = pngOfSize(4, 4);
    const QByteArray packed = qCompress(design);
    for (const QString &name : names) {
        ArtRecord r;
        r.name = name;
        r.thumbOffset = quint32(8 + blobs.size());
        r.thumbSize = quint32(thumb.size());
        r.designOffset = r.thumbOffset + r.thumbSize;
        r.designSize = quint32(packed.size());
        r.width = 10;
        r.height = 5;
        blobs += thumb + packed;
        records.append(r);
    }
    return artFile(blobs, records);
}

inline QStringList artEntryNames(const ArtLibrary &library)
{
    QStringList names;
    for (int i = 0; i < library.entryCount(); ++i)
        names.append(library.entryAt(i)->name);
    return names;
}

// A file the test's user cannot open for writing: its mode for a plain user, and for root
// (who ignores the mode) the immutable flag. Undone when the guard goes.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (opensForWriting()) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
    }
    ~ReadOnlyFile()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool holds() const { return !opensForWriting(); }

private:
    bool opensForWriting() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }
    QString m_path;
    bool m_immutable = false;
};

// Every art library test starts and ends with an empty global list and its own preferences.
class ArtLibraryTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousPrefs = GlobalPrefs;
        GlobalPrefs = &prefs;
        ArtLibrary::unloadAll();
    }
    void TearDown() override
    {
        ArtLibrary::unloadAll();
        ArtLibrary::setFileImporter(nullptr);
        GlobalPrefs = previousPrefs;
    }
    QString file(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    Prefs prefs;
    Prefs *previousPrefs = nullptr;
};
