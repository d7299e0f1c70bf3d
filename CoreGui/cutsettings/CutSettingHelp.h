#pragma once

#include <QString>

class QUrl;

// The way the cut settings editors open their help page in the system's browser; tests
// install an opener of their own so that no browser starts.
namespace CutSettingHelp {

using UrlOpener = bool (*)(const QUrl &url);
// QDesktopServices::openUrl unless a test installed another.
extern UrlOpener openUrl;
// The documentation site's address, without a trailing slash; empty: no help page opens.
extern QString siteAddress;

// The page of the cut settings on the documentation site.
QString pagePath();
// Opens the page; false when no site is set or the opener refused.
bool openCutSettingsPage();

} // namespace CutSettingHelp
