/*
 * Opens a page address through the desktop, cutting trailing slashes from the base because the
 * page brings its own.
 */
#include "HelpPage.h"

#include "Prefs.h"

#include <QDesktopServices>
#include <QUrl>

void openHelpPage(const Prefs *prefs, const QString &page)
{
    QString base = prefs ? prefs->helpBaseUrl : QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty())
        QDesktopServices::openUrl(QUrl(base + page));
}
