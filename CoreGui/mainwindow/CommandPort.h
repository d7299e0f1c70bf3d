#pragma once

#include "LocalCommand.h"
#include "LocalSocketOwner.h"

#include <QByteArray>
#include <QString>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QHostAddress;
class QUdpSocket;

// The local command port: a UDP socket on 127.0.0.1 that the user's own programs hand files and
// commands to; datagrams of other users' processes are dropped. It is read by the window's
// status tick, not by events, and answers each datagram with "OK", "!" or "?" at the sender's
// host, one port above its own. A handed-over file is answered at once and opened from the event
// loop afterwards, once no dialog is open; no file is taken while the machine is busy.
class CommandPort
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // A modal window, or the window's modeless tool dialog, is open.
        virtual bool dialogOpen() = 0;
        virtual void activateWindow() {}
        // True when a project was opened.
        virtual bool openProject(const QString &path, bool remember, bool showNotes, bool silentDeviceSwitch) = 0;
        // True when the file was imported into the project at the work-area centre.
        virtual bool importFile(const QString &path) = 0;
        virtual bool projectModified() = 0;
        virtual void clearModified() = 0;
        // The auto-save copy and its restore record; false when they were not written.
        virtual bool writeRestoreCopy() = 0;
        // Opens a project without asking about unsaved work, whose restore copy was written
        // first and is kept for the next start; a failed open leaves the design as it was.
        virtual bool forceOpenProject(const QString &path) = 0;
        // The material library has unsaved edits; their restore copy, false when not written.
        virtual bool libraryModified() = 0;
        virtual bool writeLibraryRestoreCopy() = 0;
        // The normal close path, which may ask to save; true when it closed.
        virtual bool closeWindows() = 0;
        // Ends the program through its normal tear-down once this tick is done.
        virtual void quit() = 0;
        virtual bool deviceActive() = 0;
        virtual bool deviceBusy() = 0;
        // Busy with a job a forced close must not cut short (not a red-light stop under way).
        virtual bool deviceJobBusy() { return deviceBusy(); }
        // The Start button's whole path; true when the machine took the job.
        virtual bool startJob() = 0;
    };

    explicit CommandPort(Host *host);
    ~CommandPort();
    CommandPort(const CommandPort &) = delete;
    CommandPort &operator=(const CommandPort &) = delete;

    // Binds 127.0.0.1:port; false, without a socket, when it is taken (said once, in the log,
    // with who holds it: the user's own running copy is found by its record in recordFolder, as
    // the single-instance marker takes it).
    bool bind(quint16 port, const QString &recordFolder = QString());
    // Leaves the record second starts read (the port, 0 when not bound, and prefsDir) until this
    // port goes; folder as the single-instance marker takes it.
    void publishRecord(const QString &prefsDir, const QString &folder = QString());
    // Who owns the socket a datagram came from; the kernel's socket table by default.
    void setSenderCheck(std::function<LocalSocketOwner::Owner(quint16 senderPort)> check);
    // Files handed over and answered, to be opened from the event loop once no dialog is open.
    QStringList queued() const { return m_queued; }
    static constexpr int MaxQueued = 8;
    quint16 port() const;
    quint16 replyPort() const { return m_replyPort; }
    QUdpSocket *socket() const { return m_socket.get(); }

    // Answers the datagrams waiting now, until one whose reply stops the reading, and at most
    // MaxDatagramsPerTick of them: a flood of them waits for the next ticks, and the window
    // goes on painting in between.
    void readPending();
    static constexpr int MaxDatagramsPerTick = 32;
    // The reply to one command; stop tells that the datagrams behind it wait for the next read.
    QByteArray handle(const LocalCommand &command, bool &stop);

private:
    QString portTakenText(quint16 port, const QString &error, const QString &recordFolder) const;
    bool senderAllowed(quint16 senderPort);
    QByteArray whileDialogOpen(const LocalCommand &command);
    void scheduleOpen();
    void openQueued();

    Host *m_host;
    std::function<LocalSocketOwner::Owner(quint16)> m_senderOwner;
    QStringList m_queued;
    bool m_openScheduled = false;
    // The scheduled open's timer goes with the port.
    QObject m_openContext;
    int m_dropped = 0;
    QString m_recordFolder;
    bool m_recordWritten = false;
    std::unique_ptr<QUdpSocket> m_socket;
    quint16 m_replyPort = 0;
};
