#include "NamedMutex.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int lockRetrying(int fd, int op)
{
    int r;
    do {
        r = ::flock(fd, op);
    } while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

NamedMutex::NamedMutex(const QString &name, const QString &folder) : m_path(lockPath(name, folder))
{
}

NamedMutex::~NamedMutex()
{
    close();
}

QString NamedMutex::lockPath(const QString &name, const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QString safe;
    for (QChar c : name)
        safe.append(c.isLetterOrNumber() && c.unicode() < 128 ? c
                    : (c == '-' || c == '_' || c == '.') ? c
                                                         : QLatin1Char('_'));
    return dir + QLatin1Char('/') + safe + QLatin1String(".lock");
}

bool NamedMutex::exists(const QString &name, const QString &folder)
{
    const QByteArray path = QFile::encodeName(lockPath(name, folder));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Holders keep shared locks: an exclusive probe fails exactly while one of them lives.
    bool held = false;
    if (lockRetrying(fd, LOCK_EX | LOCK_NB) == 0)
        lockRetrying(fd, LOCK_UN);
    else
        held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool NamedMutex::create()
{
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Blocking: another process's exclusive probe holds the file only for an instant.
    if (lockRetrying(fd, LOCK_SH) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedMutex::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
