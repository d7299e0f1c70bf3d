#include "AutoSave.h"

#include "DebugLog.h"
#include "Prefs.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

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

void AutoSave::autoSave()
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
    if (ProjectCommands::hasFileName(doc->filePath)) {
        m_path = backupPathFor(doc->filePath);
    } else if (m_path.isEmpty()) {
        m_path = QDir(m_ctx.documentsFolder).filePath(untitledFileName(m_ctx.processId));
    }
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
        const QByteArray record = restoreRecord(doc->filePath, m_path);
        m_write = std::async(std::launch::async, &AutoSave::writeFiles, buffer.data(), m_path, record,
                             restoreFilePath());
    } else if (m_ctx.reportFailure) {
        m_ctx.reportFailure(tr("Auto-save failed: the project could not be written."));
    }
    if (m_ctx.clearStatus)
        m_ctx.clearStatus();
    restart();
}

AutoSave::WriteResult AutoSave::writeFiles(const QByteArray &project, const QString &path, const QByteArray &record,
                                           const QString &recordPath)
{
    WriteResult result;
    QString error;
    // A new user's documents or preferences folder may not be there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDir().mkpath(QFileInfo(recordPath).absolutePath());
    if (!ProjectFile::saveBytesToFile(project, path, &error)) {
        // The previous copy and its record stay as they were.
        result.ok = false;
        result.error = error;
        return result;
    }
    if (!ProjectFile::saveBytesToFile(record, recordPath, &error)) {
        result.ok = false;
        result.error = error;
    }
    return result;
}

bool AutoSave::collectFinished()
{
    if (!m_write.valid() || m_write.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return true;
    const WriteResult result = m_write.get();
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
    autoSave();
    if (!m_write.valid())
        return false;
    m_write.wait();
    return collectFinished();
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
    if (QFile::exists(record)) {
        QFile file(record);
        if (!file.remove() && DebugLogging())
            qDebug() << "Failed to remove restore file!" << file.errorString();
    }
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
    }
}
