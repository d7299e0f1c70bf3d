#include "CutSettingHelp.h"

#include <QDesktopServices>
#include <QUrl>

namespace CutSettingHelp {

namespace {

bool openInBrowser(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace

UrlOpener openUrl = &openInBrowser;
QString siteAddress;

QString pagePath()
{
    return QStringLiteral("/UI/CutSettings/index.html");
}

bool openCutSettingsPage()
{
    if (siteAddress.isEmpty() || !openUrl)
        return false;
    const QUrl url(siteAddress + pagePath());
    return url.isValid() && openUrl(url);
}

} // namespace CutSettingHelp
