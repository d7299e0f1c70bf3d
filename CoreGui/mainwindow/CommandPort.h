#pragma once

#include "LocalCommand.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QHostAddress;
class QUdpSocket;

// The local command port: a UDP socket on 127.0.0.1 that other programs of this machine hand
// files and commands to. It is read by the window's status tick, not by events, and answers
// each datagram with "OK", "!" or "?" at the sender's host, one port above its own.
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
        // The Start button's whole path; true when the machine took the job.
        virtual bool startJob() = 0;
    };

    explicit CommandPort(Host *host);
    ~CommandPort();
    CommandPort(const CommandPort &) = delete;
    CommandPort &operator=(const CommandPort &) = delete;

    // Binds 127.0.0.1:port; false, without a socket, when it is taken.
    bool bind(quint16 port);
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
    Host *m_host;
    std::unique_ptr<QUdpSocket> m_socket;
    quint16 m_replyPort = 0;
};
