#include "AutoSave.h"

#include "DebugLog.h"
#include "Prefs.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "StartupFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

#include <chrono>

AutoSave::AutoSave(Context context, QObject *parent) : QObject(parent), m_ctx(std::move(context)) {}

AutoSave::~AutoSave()
{
    // A copy being written finishes whole; its files stay for the next start to offer.
    waitForWrite();
}

qint64 AutoSave::now() const
{
    return m_ctx.nowSecs ? m_ctx.nowSecs() : QDateTime::currentMSecsSinceEpoch() / 1000;
}

void AutoSave::restart()
{
    if (m_timerId != 0 || !m_ctx.prefs || m_ctx.prefs->autoSaveSeconds <= 0)
        return;
    m_timerId = startTimer(TickMs, Qt::CoarseTimer);
    m_startSecs = now();
}

void AutoSave::stop()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void AutoSave::resetInterval()
{
    m_startSecs = now();
}

void AutoSave::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        QObject::timerEvent(event);
}

void AutoSave::tick()
{
    collectFinished();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!m_ctx.prefs || !doc || !doc->modified)
        return;
    if (m_ctx.modalActive && m_ctx.modalActive()) {
        m_startSecs += PostponeSecs;
        return;
    }
    const int interval = m_ctx.prefs->autoSaveSeconds;
    if (interval != 0 && now() - m_startSecs >= interval)
        autoSave();
}

QString AutoSave::untitledFileName(qint64 processId)
{
    return QStringLiteral("AutoSave_%1.").arg(processId, 0, 16) + QStringLiteral("ztrl2");
}

QString AutoSave::backupPathFor(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_backup.")
           + QStringLiteral("ztrl2");
}

QByteArray AutoSave::restoreRecord(const QString &projectPath, const QString &copyPath)
{
    const QString first = ProjectCommands::hasFileName(projectPath) ? projectPath : QStringLiteral("<untitled>");
    return first.toUtf8() + '\n' + copyPath.toUtf8() + '\n';
}

QString AutoSave::restoreFilePath() const
{
    return m_ctx.prefsFolder + QStringLiteral("/restore.zt");
}

namespace {

// Past this many names beside one project the copy is not made.
constexpr int MaxCopyNames = 1000;

} // namespace

QString AutoSave::numberedPath(const QString &wanted, int n)
{
    if (n <= 1)
        return wanted;
    const QFileInfo info(wanted);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-%1.").arg(n)
           + info.suffix();
}

bool AutoSave::isOwnCopy(const QString &path) const
{
    if (path.isEmpty() || (!m_keptPath.isEmpty() && path == m_keptPath))
        return false;
    if (path == m_path)
        return true;
    QString project, copy;
    return StartupFiles::readRestoreFile(restoreFilePath(), &project, &copy) && copy == path;
}

QString AutoSave::copyPathFor(const QString &wanted) const
{
    for (int n = 1; n <= MaxCopyNames; ++n) {
        const QString candidate = numberedPath(wanted, n);
        const QFileInfo info(candidate);
        // A link that leads nowhere is still somebody's name.
        if ((!info.exists() && !info.isSymLink()) || isOwnCopy(candidate))
            return candidate;
    }
    return QString();
}

void AutoSave::autoSave()
{
    writeCopy(false);
}

void AutoSave::writeCopy(bool liveRecord)
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!doc)
        return;
    if (!doc->modified) {
        m_startSecs = now();
        return;
    }
    collectFinished();
    if (m_write.valid()) {
        // One write at a time: the next tick tries again.
        return;
    }
    stop();
    QString wanted;
    if (ProjectCommands::hasFileName(doc->filePath))
        wanted = backupPathFor(doc->filePath);
    else
        wanted = m_path.isEmpty() ? QDir(m_ctx.documentsFolder).filePath(untitledFileName(m_ctx.processId)) : m_path;
    const QString chosen = copyPathFor(wanted);
    if (chosen.isEmpty()) {
        if (m_ctx.reportFailure)
            m_ctx.reportFailure(tr("Auto-save failed: no free name for a copy beside %1").arg(wanted));
        m_startSecs = now();
        restart();
        return;
    }
    const QString previous = m_path;
    m_path = chosen;
    if (DebugLogging())
        qDebug() << "DoAutoSave:" << m_path;
    if (m_ctx.showStatus)
        m_ctx.showStatus(tr("Auto-save in progress..."));

    // The bytes are made here, from the live document, before anything else can change it; the
    // document's own FormatVersion and device name are put back afterwards.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int formatVersion = doc->formatVersion;
    const QString deviceName = doc->deviceName;
    const bool written = ProjectFile::saveProject(*doc, &buffer, 1, QString());
    doc->formatVersion = formatVersion;
    doc->deviceName = deviceName;
    m_startSecs = now();
    if (written) {
        // A copy kept for the next start keeps the record, unless this copy is one too.
        const QByteArray record =
            liveRecord || m_keptRecord.isEmpty() ? restoreRecord(doc->filePath, m_path) : m_keptRecord;
        m_lastRecord = record;
        // The copy under the old name goes once the new one and its record are on disk.
        m_replacedPath = previous != m_path ? previous : QString();
        m_write = std::async(std::launch::async, &AutoSave::writeFiles, buffer.data(), m_path, record,
                             restoreFilePath(), m_replacedPath);
    } else {
        m_path = previous;
        if (m_ctx.reportFailure)
            m_ctx.reportFailure(tr("Auto-save failed: the project could not be written."));
    }
    if (m_ctx.clearStatus)
        m_ctx.clearStatus();
    restart();
}

AutoSave::WriteResult AutoSave::writeFiles(const QByteArray &project, const QString &path, const QByteArray &record,
                                           const QString &recordPath, const QString &replaced)
{
    WriteResult result;
    QString error;
    // A new user's documents or preferences folder may not be there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDir().mkpath(QFileInfo(recordPath).absolutePath());
    if (!ProjectFile::saveBytesToFile(project, path, &error)) {
        // The previous copy and its record stay as they were.
        result.ok = false;
        result.copyWritten = false;
        result.error = error;
        return result;
    }
    if (!ProjectFile::saveBytesToFile(record, recordPath, &error)) {
        result.ok = false;
        result.error = error;
        return result;
    }
    if (!replaced.isEmpty())
        QFile::remove(replaced);
    return result;
}

bool AutoSave::collectFinished()
{
    if (!m_write.valid() || m_write.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return true;
    const WriteResult result = m_write.get();
    // No new copy came: the one the record names is still the copy.
    if (!result.copyWritten && !m_replacedPath.isEmpty())
        m_path = m_replacedPath;
    m_replacedPath.clear();
    if (!result.ok && m_ctx.reportFailure)
        m_ctx.reportFailure(tr("Auto-save failed: %1").arg(result.error));
    return result.ok;
}

bool AutoSave::writeCopyNow()
{
    waitForWrite();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!doc || !doc->modified)
        return false;
    writeCopy(true);
    if (!m_write.valid())
        return false;
    m_write.wait();
    if (!collectFinished())
        return false;
    // The record names this copy now; a copy kept before stays on disk, no longer offered.
    m_keptPath.clear();
    m_keptRecord.clear();
    return true;
}

void AutoSave::keepCopyForNextStart()
{
    waitForWrite();
    if (m_path.isEmpty())
        return;
    m_keptPath = m_path;
    m_keptRecord = m_lastRecord;
    m_path.clear();
}

void AutoSave::waitForWrite()
{
    if (!m_write.valid())
        return;
    m_write.wait();
    collectFinished();
}

void AutoSave::removeFiles()
{
    waitForWrite();
    const QString record = restoreFilePath();
    if (m_keptRecord.isEmpty() && QFile::exists(record)) {
        QFile file(record);
        if (!file.remove() && DebugLogging())
            qDebug() << "Failed to remove restore file!" << file.errorString();
    }
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
    }
}
