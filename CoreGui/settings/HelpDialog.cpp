/*
 * Builds the three-page help window and generates the About page's HTML in code, while the rest
 * comes from the designer form. The constructor and the language-change handler both pass the
 * build time to one static function, which joins the fixed head, the build stamp and the library
 * table into a document. That function touches no widget, so it can be called without a dialog.
 */
#include "HelpDialog.h"

#include "Version.h"
#include "ui_HelpDialog.h"

#include <QDateTime>
#include <QEvent>

namespace {

// The head the designer writes for the other two pages, so all three read alike.
const char DocumentHead[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
    "font-style:normal;\">\n";

// Fills the %1 of both paragraph tags in aboutHtml(), so the blank first paragraph and the text
// share the same margins.
const char ParagraphStyle[] =
    "margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;";

struct Acknowledgement
{
    // Shown as it stands in every language; only the notice goes through tr().
    const char *name;
    const char *notice;
};

// The macro only marks a notice for translation; the lookup happens when the page is built. Its
// context must stay "HelpDialog", the one tr() searches there.
const Acknowledgement Acknowledgements[] = {
    {"Potrace", QT_TRANSLATE_NOOP("HelpDialog", " - bitmap tracing, GNU General Public License 2 or later")},
    {"OpenCV", QT_TRANSLATE_NOOP("HelpDialog", " - computer vision, Apache License 2.0")},
    {"Zstandard", QT_TRANSLATE_NOOP("HelpDialog", " - compression, BSD licence")},
    {"OpenSSL", QT_TRANSLATE_NOOP("HelpDialog", " - cryptography, Apache License 2.0")},
    // The other libraries the program links, and the icon pictures it ships.
    {"Qt 5", QT_TRANSLATE_NOOP("HelpDialog", " - application framework, GNU Lesser General Public License 3")},
    {"Clipper", QT_TRANSLATE_NOOP("HelpDialog", " - path offsets and booleans, Boost Software License 1.0")},
    {"Zint", QT_TRANSLATE_NOOP("HelpDialog", " - bar codes, BSD licence")},
    {"zlib", QT_TRANSLATE_NOOP("HelpDialog", " - compression, zlib licence")},
    {"libusb", QT_TRANSLATE_NOOP("HelpDialog", " - USB devices, GNU Lesser General Public License 2.1 or later")},
    {"libftdi", QT_TRANSLATE_NOOP("HelpDialog", " - FTDI devices, GNU Lesser General Public License 2.1")},
    {"Boost", QT_TRANSLATE_NOOP("HelpDialog", " - stack traces, Boost Software License 1.0")},
    {"Breeze icons", QT_TRANSLATE_NOOP("HelpDialog", " - tool and menu pictures, GNU Lesser General Public License 3")},
};

} // namespace

HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::HelpDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Must follow setupUi(), which creates the browser this text goes into.
    ui->textBrowser_3->setHtml(aboutHtml(BuildTimeSecs()));
}

HelpDialog::~HelpDialog() = default;

void HelpDialog::showUsagePage()
{
    // Tab indexes count from 0 in the designer's order, so moving a page in the form means
    // changing this number and the one in showAboutPage().
    ui->tabWidget->setCurrentIndex(1);
}

void HelpDialog::showAboutPage()
{
    ui->tabWidget->setCurrentIndex(2);
}

void HelpDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        const int page = ui->tabWidget->currentIndex();
        ui->retranslateUi(this);
        // The page is assembled from tr() pieces, so it has to be built again for the new language
        // to show.
        ui->textBrowser_3->setHtml(aboutHtml(BuildTimeSecs()));
        ui->tabWidget->setCurrentIndex(page);
    }
    QDialog::changeEvent(event);
}

QString HelpDialog::aboutHtml(qint64 buildTimeSecs)
{
    // Formatted in UTC to match the " UTC" label added below: 0 gives "1970-01-01 @ 00:00:00" in
    // any time zone.
    const QString built = QDateTime::fromSecsSinceEpoch(buildTimeSecs, Qt::UTC)
                              .toString(QStringLiteral("yyyy-MM-dd @ hh:mm:ss"));
    QString html = QLatin1String(DocumentHead);
    html += QStringLiteral("<p style=\"-qt-paragraph-type:empty; %1\"><br /></p>\n").arg(QLatin1String(ParagraphStyle));
    html += QStringLiteral("<p style=\" %1\"><span style=\" font-size:10pt;\">").arg(QLatin1String(ParagraphStyle));
    html += AppDisplayName().toHtmlEscaped();
    html += QStringLiteral("<br><br><b>") + tr("Made by Zentrel Software").toHtmlEscaped() + QStringLiteral("</b><br><br>");
    html += QStringLiteral("<b>") + tr("Built on: ") + QStringLiteral("</b>") + built + QStringLiteral(" UTC<br><br>");
    for (const Acknowledgement &a : Acknowledgements) {
        // The name goes in unescaped, so a new row's name must be valid HTML; the translated
        // notice is escaped.
        html += QStringLiteral("&#x2022; <b>") + QLatin1String(a.name) + QStringLiteral("</b>")
                + tr(a.notice).toHtmlEscaped() + QStringLiteral("<br>");
    }
    html += QStringLiteral("</span></p></body></html>");
    return html;
}
