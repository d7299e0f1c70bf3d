// The window's help: context help for what is under the pointer, the hints after typical
// machine problems, the help dialogs and the web links.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "ContextHelp.h"
#include "DialogLauncher.h"
#include "LaunchCommands.h"
#include "LaserPanel.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QPixmap>
#include <QUrl>

namespace {

void openAddress(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace

void MainWindow::openHelpPage(const QString &page)
{
    QString base = m_prefs->helpBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    openAddress(base + page);
}

void MainWindow::help_action_triggered()
{
    const QPoint pointer = QCursor::pos();
    const bool overCanvas = ContextHelp::underPointer(ui->ewEdit, pointer);
    const QString page = ContextHelp::pageAt(this, pointer, overCanvas, currentToolId);
    if (!page.isEmpty()) {
        openHelpPage(page);
        return;
    }
    runHelpDialog(m_prefsLoadFailed ? 1 : 0);
}

void MainWindow::runHelpDialog(int tab)
{
    DialogLauncher::Inputs in;
    in.parent = this;
    in.tab = tab;
    m_dialogs->run(QStringLiteral("HelpDialog"), in);
}

void MainWindow::on_actionHelp_and_Notes_triggered()
{
    runHelpDialog(m_prefsLoadFailed ? 1 : 0);
}

void MainWindow::on_actionAbout_Zentrel_triggered()
{
    runHelpDialog(2);
}

void MainWindow::ShowAlarm2Help()
{
    if (m_laser->startFromMode() == 2)
        return;
    const int answer = ShowCriticalChoice(
        tr("ALARM:2 - Common user error"),
        tr("ALARM:2 is a GRBL error that means you have tried to send your laser\n"
           "out of its usable work area, and the laser has prevented this.\n"
           "You are currently not using 'Absolute Coords' as your 'Start From'\n"
           "setting, which could be the cause. Would you like to see help for\n"
           "this setting, to understand why?"),
        tr("Yes"), tr("No"), tr("Don't ask again"), 0, this);
    if (answer == 0)
        openHelpPage(QStringLiteral("/CoordinatesOrigin.html"));
    else if (answer == 2)
        m_prefs->showAlarm2Helper = false;
}

void MainWindow::ShowConnectionLostHelp()
{
    const int answer = ShowCriticalChoice(
        tr("Connection Lost - Common hardware issue"),
        tr("Connection lost means that your USB connection was dropped, either\n"
           "by your controller, or your computer. This is relatively common and\n"
           "there are a number of things that can cause it.  Would you like to\n"
           "see help on troubleshooting this issue?"),
        tr("Yes"), tr("No"), tr("Don't ask again"), 0, this);
    if (answer == 0)
        openHelpPage(QStringLiteral("/Troubleshooting/ConnectionTroubleshooting.html#losing-connection"));
    else if (answer == 2)
        m_prefs->showConnectionLostHelper = false;
}

void MainWindow::on_actionOnline_Documentation_triggered() { openHelpPage(QStringLiteral("/")); }
void MainWindow::on_actionOnline_Video_Tutorials_triggered() { openAddress(m_prefs->videoTutorialsUrl); }
void MainWindow::on_actionPDF_Documentation_Link_triggered() { openAddress(m_prefs->pdfDocumentationUrl); }
void MainWindow::on_actionSupport_Forum_triggered() { openAddress(m_prefs->supportForumUrl); }
void MainWindow::on_actionVisit_the_Umbrix_Labs_Community_triggered() { openAddress(m_prefs->umbrixCommunityUrl); }
void MainWindow::on_actionUmbrixCommunity_triggered() { on_actionVisit_the_Umbrix_Labs_Community_triggered(); }
void MainWindow::on_actionVisit_the_Umbrix_Labs_Help_Center_triggered() { openAddress(m_prefs->umbrixHelpCenterUrl); }
void MainWindow::on_actionUmbrix_Labs_Help_Center_triggered() { on_actionVisit_the_Umbrix_Labs_Help_Center_triggered(); }
void MainWindow::on_actionTivane_Help_Center_triggered() { openAddress(m_prefs->tivaneHelpCenterUrl); }

void MainWindow::on_actionContact_VantrelLaser_Support_triggered()
{
    if (QDesktopServices::openUrl(QUrl(m_prefs->vantrelSupportUrl)))
        return;
    ShowInfoMessage(tr("Contact VantrelLaser Support"),
                    tr("Phone: +1 555 0100\nE-mail: support@vantrellaser.com"), false, true, this);
}

void MainWindow::on_actionContact_OndrellLaser_Support_triggered()
{
    if (QDesktopServices::openUrl(QUrl(m_prefs->ondrellSupportUrl)))
        return;
    ShowMessage(tr("OndrellLaser Support"), tr("Phone: +1 555 0101\nE-mail: support@ondrelllaser.com"),
                QPixmap(QStringLiteral(":/res/icons/OndrellLaser-Logo.png")), false, true, this);
}

void MainWindow::on_actionCorelDraw_macro_setup_help_triggered()
{
    const QString file = QCoreApplication::applicationDirPath()
                         + QStringLiteral("/Installing the %1 macro for CorelDraw.pdf").arg(QLatin1String(ProductName));
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void MainWindow::startUpdateCheck(bool automatic)
{
    DialogLauncher::Inputs in;
    in.parent = this;
    in.flag = automatic;
    QDialog *dialog = m_dialogs->create(QStringLiteral("CheckForUpdatesDialog"), in);
    if (!dialog)
        return;
    updateDialog = dialog;
    connect(dialog, &QDialog::finished, this, &MainWindow::update_dialog_closed);
    // A shown check opens at once; an automatic one stays hidden unless it has news.
    if (!QMetaObject::invokeMethod(dialog, "start") && !automatic)
        dialog->show();
}

void MainWindow::on_actionCheck_for_Updates_triggered()
{
    startUpdateCheck(false);
}

void MainWindow::start_auto_update_check()
{
    startUpdateCheck(true);
}

QDialog *MainWindow::currentUpdateDialog() const
{
    return updateDialog;
}

void MainWindow::update_dialog_closed(int)
{
    if (updateDialog)
        updateDialog->deleteLater();
    updateDialog = nullptr;
}
