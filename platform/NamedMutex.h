#pragma once

#include <QString>

// A named, cross-process marker of a running program. Every holder keeps a shared lock on a
// file in the user's runtime folder; the kernel drops the lock when the holder exits, so a
// crashed instance never leaves it held. It "exists" while any process holds it.
class NamedMutex
{
public:
    explicit NamedMutex(const QString &name, const QString &folder = QString());
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    static bool exists(const QString &name, const QString &folder = QString());

    bool create();
    void close();
    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // The lock file of a name; names are reduced to letters, digits, '-', '_' and '.'.
    static QString lockPath(const QString &name, const QString &folder = QString());

private:
    QString m_path;
    int m_fd = -1;
};
