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

// A page that keeps sending us on would otherwise be fetched for ever.
constexpr int MaxRedirects = 5;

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

} // namespace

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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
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
}

void CheckForUpdatesDialog::downloadHttpReadyRead()
{
    // The reply may already be released after an error; what it still holds belongs to this body.
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        m_received.append(reply->readAll());
}

void CheckForUpdatesDialog::downloadError(QNetworkReply::NetworkError)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const QString reason = reply ? reply->errorString() : QString();
    ui->lblStatus->setText(tr("A network error occurred: ") + reason);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    m_downloadUrl.clear();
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
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        m_received.append(reply->readAll());
    releaseDownload();

    const QString link = redirectLink();
    if (!link.isEmpty()) {
        ++m_redirects;
        m_received.clear();
        download(link);
        return;
    }
    judgeVersionFile();
    m_received.clear();
}

QString CheckForUpdatesDialog::redirectLink() const
{
    if (m_redirects >= MaxRedirects)
        return QString();
    const int p = m_received.indexOf("<A HREF=\"");
    if (p < 0)
        return QString();
    const int quote = m_received.indexOf('"', p + 10);
    if (quote <= p + 9)
        return QString();
    const QUrl link = QUrl(m_requestUrl).resolved(QUrl(QString::fromUtf8(m_received.mid(p + 9, quote - p - 9))));
    return isWebUrl(link) ? link.toString() : QString();
}

void CheckForUpdatesDialog::judgeVersionFile()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_received, &error);
    if (error.error != QJsonParseError::NoError) {
        if (DebugLogging())
            qDebug() << error.errorString() << m_received;
        ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        m_downloadUrl.clear();
        // A hidden check has nobody to press OK: it ends here.
        endHidden();
        return;
    }
    const QJsonValue entry = document.object().value(QLatin1String("win64"));
    const QJsonValue ver = entry.toObject().value(QLatin1String("ver"));
    const QJsonValue file = entry.toObject().value(QLatin1String("file"));
    if (!entry.isObject() || !ver.isString() || !file.isString() || !isWebUrl(QUrl(file.toString()))) {
        endHidden();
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
    QDesktopServices::openUrl(QUrl(m_downloadUrl));
    ShowInfoMessage(tr("Check version"),
                    tr("The download will be handled by your browser. Please quit %1 and run the installer when "
                       "the download completes.")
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
