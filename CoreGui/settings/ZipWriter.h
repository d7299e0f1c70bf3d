#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct zip;

// Writes one bundle archive. Members are deflated at level 9 under flat UTF-8 names. The archive
// is built in a temporary file and renamed on close, so a failed export leaves no partial file.
class ZipWriter : public QObject
{
    Q_OBJECT
public:
    explicit ZipWriter(const QString &fileName);
    ~ZipWriter() override;

    bool isOpen() const { return state == 1; }
    bool addData(const QString &memberName, const QByteArray &bytes);
    bool addFile(const QString &memberName, const QString &sourcePath);
    // Writes the archive; false when it could not be written (nothing is left at the path then).
    bool close();
    // Drops the archive unwritten.
    void discard();
    // Members that could not be added, in the order they were tried.
    QStringList failedMembers() const { return failed; }
    QString errorText() const { return error; }

private:
    bool addSource(const QString &memberName, const QByteArray &bytes);

    QString fileName;
    int state = 0; // 0 closed, 1 open, 2 closing failed
    zip *archive = nullptr;
    QList<QByteArray> buffers; // libzip reads the members' bytes only when closing
    QStringList failed;
    QString error;
};
