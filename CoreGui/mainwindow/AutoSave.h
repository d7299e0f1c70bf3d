#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <future>

class Prefs;
class ProjectDocument;

// Periodic copies of a modified project and the restore record that lets the next start offer
// them. The project is turned into bytes in the GUI thread, with no event loop run meanwhile;
// a worker writes the bytes and the record, one write at a time, and touches no live object.
class AutoSave : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        Prefs *prefs = nullptr;
        std::function<ProjectDocument *()> document;
        // Whole seconds since the epoch.
        std::function<qint64()> nowSecs;
        // A modal dialog is up: the copy waits.
        std::function<bool()> modalActive;
        QString prefsFolder;
        QString documentsFolder;
        qint64 processId = 0;
        // Status-line text while the copy is made, and the report of a copy that failed.
        std::function<void(const QString &)> showStatus;
        std::function<void()> clearStatus;
        std::function<void(const QString &)> reportFailure;
    };

    static constexpr int TickMs = 10000;
    static constexpr int PostponeSecs = 10;

    explicit AutoSave(Context context, QObject *parent = nullptr);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }
    ~AutoSave() override;

    // Starts the check timer when it does not run and "AutoSaveSeconds" is above 0.
    void restart();
    void stop();
    bool isRunning() const { return m_timerId != 0; }
    // One check: postpones while a modal dialog is up, copies once the interval has passed.
    void tick();
    // One copy of the current project, now.
    void autoSave();
    // Waits for a write in flight, then removes the restore record and the last copy. A copy kept
    // for the next start stays, and so does its record.
    void removeFiles();
    // Waits for a write in flight.
    void waitForWrite();
    // A copy written before this returns (a forced load or close): true once it is on disk.
    bool writeCopyNow();
    // The interval starts again now (after a save).
    void resetInterval();

    // "AutoSave_<pid in hex>.ztrl2" in the documents folder.
    static QString untitledFileName(qint64 processId);
    // "<base>_backup.ztrl2" beside a named project.
    static QString backupPathFor(const QString &projectPath);
    // The n-th name a copy may take: n 1 is the wanted name, 2 on "<base>-<n>.<suffix>".
    static QString numberedPath(const QString &wanted, int n);
    // The wanted name when it is free or this program's copy, else the next such numbered name;
    // empty when none of them is. A user's own file of the name is never written over.
    QString copyPathFor(const QString &wanted) const;
    // The copy just written holds work a forced load replaced: it and its record stay for the next
    // start to offer, whatever the new project does; nothing of this run deletes or writes over it.
    void keepCopyForNextStart();
    QString keptCopyPath() const { return m_keptPath; }
    // The restore record's two lines.
    static QByteArray restoreRecord(const QString &projectPath, const QString &copyPath);
    QString restoreFilePath() const;
    QString lastCopyPath() const { return m_path; }
    // A copy left by an earlier run that the project was restored from.
    void adoptCopy(const QString &path) { m_path = path; }
    qint64 startSecs() const { return m_startSecs; }
    void setStartSecs(qint64 secs) { m_startSecs = secs; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct WriteResult
    {
        bool ok = true;
        bool copyWritten = true;
        QString error;
    };
    static WriteResult writeFiles(const QByteArray &project, const QString &path, const QByteArray &record,
                                  const QString &recordPath, const QString &replaced);
    // The copy at path is this program's: the last one written or restored, or the one the
    // restore record names (unless it is kept for the next start).
    bool isOwnCopy(const QString &path) const;
    // One copy; liveRecord makes the record name it even while a kept copy holds the record.
    void writeCopy(bool liveRecord);
    // False when the write that finished failed (it is reported).
    bool collectFinished();
    qint64 now() const;

    Context m_ctx;
    int m_timerId = 0;
    qint64 m_startSecs = 0;
    QString m_path;
    // The copy the write in flight replaces: named again when that write fails.
    QString m_replacedPath;
    QByteArray m_lastRecord;
    QString m_keptPath;
    QByteArray m_keptRecord;
    std::future<WriteResult> m_write;
};
