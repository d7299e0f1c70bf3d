#include "CheckForUpdatesDialog.h"

#include "DebugLog.h"
#include "MessageBoxes.h"
#include "Version.h"
#include "ui_CheckForUpdatesDialog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

// Only web addresses go to the network layer or the browser: the version file comes from
// outside, and another scheme could reach local files or programs.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Seconds since 1970 with the fraction cut off; a number out of range is clamped rather than
// converted, which would be undefined.
qint64 releaseDate(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double seconds = value.toDouble();
    constexpr double limit = 9.0e18;
    if (seconds >= limit)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(seconds);
}

// A Debian package; any other address is offered as the release's page.
bool isPackageUrl(const QUrl &url)
{
    return url.path().endsWith(QLatin1String(".deb"), Qt::CaseInsensitive);
}

} // namespace

const QLatin1String CheckForUpdatesDialog::PlatformKey("linux64");

CheckForUpdatesDialog::CheckForUpdatesDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CheckForUpdatesDialog>()), m_infoUrl(UpdateInfoUrl())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CheckForUpdatesDialog::~CheckForUpdatesDialog()
{
    delete m_reply.data();
    delete m_manager.data();
}

void CheckForUpdatesDialog::setUpdateServer(const QString &server)
{
    m_infoUrl = UpdateInfoUrl(server);
}

void CheckForUpdatesDialog::start()
{
    m_pageLinks = 0;
    if (m_automatic) {
        download(m_infoUrl);
        return;
    }
    show();
    QTimer::singleShot(250, this, &CheckForUpdatesDialog::StartDownload);
}

void CheckForUpdatesDialog::download(const QString &url)
{
    releaseDownload();
    m_requestUrl = url;
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    // Redirects only as Qt follows them safely: never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CheckForUpdatesDialog::downloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &CheckForUpdatesDialog::downloadHttpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CheckForUpdatesDialog::downloadFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &CheckForUpdatesDialog::downloadError);
    connect(m_reply, &QNetworkReply::sslErrors, this, &CheckForUpdatesDialog::downloadSSLError);
}

void CheckForUpdatesDialog::showEvent(QShowEvent *) {}

void CheckForUpdatesDialog::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (DebugLogging())
        qDebug() << "downloaded" << bytesReceived << "of" << bytesTotal;
    // A declared length past the cap ends the check before the body arrives.
    if (bytesTotal > MaxBodyBytes && sender() == m_reply)
        fail(tr("The update information is larger than %1 MiB.").arg(MaxBodyBytes >> 20));
}

void CheckForUpdatesDialog::downloadHttpReadyRead()
{
    // A reply already released (after an error or the size cap) has nothing more to say.
    takeBody();
}

QNetworkReply *CheckForUpdatesDialog::takeBody()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return nullptr;
    if (qint64(m_received.size()) + reply->bytesAvailable() > MaxBodyBytes) {
        fail(tr("The update information is larger than %1 MiB.").arg(MaxBodyBytes >> 20));
        return nullptr;
    }
    m_received.append(reply->readAll());
    return reply;
}

void CheckForUpdatesDialog::downloadError(QNetworkReply::NetworkError)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    fail(tr("A network error occurred: ") + reply->errorString());
}

void CheckForUpdatesDialog::fail(const QString &reason)
{
    ui->lblStatus->setText(reason);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    m_downloadUrl.clear();
    m_received.clear();
    if (m_reply) {
        // No more of this reply reaches the dialog, not even its finished signal.
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
    }
    releaseDownload();
    endHidden();
}

void CheckForUpdatesDialog::downloadSSLError(const QList<QSslError> &errors)
{
    // Not ignored: the reply fails with its network error, which downloadError reports.
    if (DebugLogging()) {
        for (const QSslError &error : errors)
            qDebug() << "update check:" << error.errorString();
    }
}

void CheckForUpdatesDialog::downloadFinished()
{
    QNetworkReply *reply = takeBody();
    if (!reply)
        return;
    // Where the body came from after any redirect: the offer may be no less safe than that.
    m_requestUrl = reply->url().toString();
    releaseDownload();
    if (followPageLink())
        return;
    judgeVersionFile();
    m_received.clear();
}

bool CheckForUpdatesDialog::followPageLink()
{
    static const QByteArray opening = "<A HREF=\"";
    const int at = m_received.indexOf(opening);
    if (at < 0)
        return false;
    const int start = at + opening.size();
    const int end = m_received.indexOf('"', start + 1);
    if (end < 0)
        return false;
    const QUrl page(m_requestUrl);
    const QUrl link = page.resolved(QUrl(QString::fromUtf8(m_received.mid(start, end - start))));
    m_received.clear();
    // As the network layer's redirects: a few hops at most, web addresses only, never from https
    // down to http.
    const bool downgrade = page.scheme().toLower() == QLatin1String("https")
                           && link.scheme().toLower() != QLatin1String("https");
    if (++m_pageLinks > MaxRedirects || !isWebUrl(link) || downgrade) {
        fail(tr("The update information could not be read."));
        return true;
    }
    download(link.toString());
    return true;
}

void CheckForUpdatesDialog::judgeVersionFile()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_received, &error);
    if (error.error != QJsonParseError::NoError) {
        if (DebugLogging())
            qDebug() << error.errorString() << m_received.left(200);
        fail(tr("The update information could not be read."));
        return;
    }
    const QJsonValue entry = document.object().value(PlatformKey);
    const QJsonValue ver = entry.toObject().value(QLatin1String("ver"));
    const QJsonValue file = entry.toObject().value(QLatin1String("file"));
    if (!entry.isObject() || !ver.isString() || !file.isString()) {
        fail(tr("The update information lists no release for Linux."));
        return;
    }
    // Only a web address goes to the browser, and one fetched over https offers no http download.
    const QUrl offer(file.toString());
    const bool downgrade = QUrl(m_requestUrl).scheme().toLower() == QLatin1String("https")
                           && offer.scheme().toLower() != QLatin1String("https");
    if (!isWebUrl(offer) || downgrade) {
        fail(tr("The update information offers no safe download address."));
        return;
    }
    const qint64 date = releaseDate(entry.toObject().value(QLatin1String("date")));

    const Version current = CurrentVersion();
    const Version offered = ParseVersion(ver.toString());
    if (current > offered || (current == offered && date <= BuildReleaseTimeSecs())) {
        ui->lblStatus->setText(tr("Your version is up to date.") + QStringLiteral(" (%1)").arg(current.text));
        ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        m_downloadUrl.clear();
        endHidden();
        return;
    }
    if (current < offered)
        ui->lblStatus->setText(tr("A newer version (%1) is available - would you like to download it?").arg(offered.text));
    else
        ui->lblStatus->setText(
            tr("A critical patch update for your version (%1) is available\nWould you like to download it?")
                .arg(offered.text));
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    m_downloadUrl = file.toString();
    if (m_automatic)
        show();
}

void CheckForUpdatesDialog::on_CheckForUpdatesDialog_accepted()
{
    if (m_downloadUrl.isEmpty())
        return;
    const QUrl url(m_downloadUrl);
    QDesktopServices::openUrl(url);
    if (isPackageUrl(url))
        ShowInfoMessage(tr("Check version"),
                        tr("The package will be downloaded by your browser. Please quit %1 and install the package "
                           "when the download completes.")
                            .arg(QLatin1String(ProductName)),
                        false, true, this);
    else
        ShowInfoMessage(tr("Check version"),
                        tr("The release page opens in your browser. Please quit %1 before you install the new "
                           "version.")
                            .arg(QLatin1String(ProductName)),
                        false, true, this);
}

void CheckForUpdatesDialog::on_CheckForUpdatesDialog_rejected() {}

void CheckForUpdatesDialog::StartDownload()
{
    download(m_infoUrl);
}

void CheckForUpdatesDialog::endHidden()
{
    // After a network error the reply still finishes; the check has ended once already.
    if (!m_automatic || m_ended)
        return;
    m_ended = true;
    accept();
}

void CheckForUpdatesDialog::releaseDownload()
{
    if (m_reply)
        m_reply->deleteLater();
    if (m_manager)
        m_manager->deleteLater();
    m_reply = nullptr;
    m_manager = nullptr;
}
