#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct zip;

// Reads members of a bundle archive. Names are looked up case-blind; every limit applies to the
// bytes actually inflated, not to the size an archive declares.
class ZipReader : public QObject
{
    Q_OBJECT
public:
    explicit ZipReader(const QString &path);
    // An archive held in memory (the bytes are copied).
    explicit ZipReader(const QByteArray &bytes, int);
    ~ZipReader() override;

    bool isOpen() const { return archive != nullptr; }
    bool hasMember(const QString &memberName) const;
    // The member's bytes; empty when it is missing, larger than limit or fails to inflate. *ok
    // tells an empty member from a failure.
    QByteArray readMember(const QString &memberName, qint64 limit, bool *ok = nullptr) const;
    bool sameContent(const QString &memberName, const QString &filePath) const;
    // Replaces filePath with the member; false when nothing was written. Refuses a symbolic link
    // at filePath, and leaves an existing file untouched when the member fails to inflate.
    bool extractTo(const QString &memberName, const QString &filePath, qint64 limit) const;

private:
    qint64 locate(const QString &memberName) const;

    zip *archive = nullptr;
    QByteArray memory;
};
