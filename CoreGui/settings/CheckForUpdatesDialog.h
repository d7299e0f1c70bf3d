#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace Ui {
class CheckForUpdatesDialog;
}

// Fetches the version file from the update server, compares its Linux release with the running
// version and, when there is a newer one or a patch of this one, offers its package (or its
// release page) to the browser. The body is capped, redirects are followed only by Qt's
// no-less-safe policy, and a check that fails says so.
class CheckForUpdatesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CheckForUpdatesDialog(QWidget *parent = nullptr);
    ~CheckForUpdatesDialog() override;

    // The check the window makes by itself: hidden unless it has something to offer.
    void setAutomatic(bool automatic) { m_automatic = automatic; }
    bool isAutomatic() const { return m_automatic; }
    // The server the version file comes from ("scheme://host[:port]"); the maker's by default.
    void setUpdateServer(const QString &server);
    // The package or release page on offer; empty when there is none.
    QString downloadUrl() const { return m_downloadUrl; }

    // The version file's entry this program reads.
    static const QLatin1String PlatformKey;
    // A version file is a few hundred bytes; a larger body is not one.
    static constexpr qint64 MaxBodyBytes = qint64(1) << 20;
    static constexpr int MaxRedirects = 5;

public slots:
    void start();
    void download(const QString &url);

protected:
    // Shown where the window manager puts it: no centring over the parent.
    void showEvent(QShowEvent *ev) override;

private slots:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadHttpReadyRead();
    void downloadFinished();
    void downloadError(QNetworkReply::NetworkError code);
    void downloadSSLError(const QList<QSslError> &errors);
    void on_CheckForUpdatesDialog_accepted();
    void on_CheckForUpdatesDialog_rejected();
    void StartDownload();

private:
    void releaseDownload();
    // Appends what the sending reply has, within the size cap; null when it is not the current
    // reply or the cap was passed (the check then failed).
    QNetworkReply *takeBody();
    // Ends the check with the reason shown and only OK; a hidden check ends silently.
    void fail(const QString &reason);
    void judgeVersionFile();
    // A server's redirect page: its first upper-case link is fetched instead; true when it was.
    bool followPageLink();
    // An automatic check that has nothing to offer ends without ever showing.
    void endHidden();

    std::unique_ptr<Ui::CheckForUpdatesDialog> ui;
    QString m_infoUrl;
    QString m_requestUrl; // what the current download asked for; the offer may be no less safe
    QString m_downloadUrl;
    bool m_automatic = false;
    bool m_ended = false;
    int m_pageLinks = 0; // redirect pages followed in this check
    QByteArray m_received;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
};
