/*
 * Builds five plain instruction pages from one table in the constructor. Each row gives a page its
 * object name, heading, picture and text, and the loop turns rows into pages in table order, so
 * the row order is the order the user walks through. After construction QWizard's own behaviour
 * does the rest.
 */
#include "KivlaserLensCleanWizard2.h"

#include "KivlaserCleanPages.h"

#include <QWizardPage>

namespace {

// An empty second line adds no break, so a page with one instruction gets no blank line below it.
QString lensText2(const QString &first, const QString &second = QString())
{
    QString text = QStringLiteral("<span style=\"font-size:10pt\">") + first;
    if (!second.isEmpty())
        text += QStringLiteral("<br/>") + second;
    return text + QStringLiteral("</span>");
}

} // namespace

KivlaserLensCleanWizard2::KivlaserLensCleanWizard2(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("KivlaserLensCleanWizard2"));
    setWindowTitle(tr("Kivlaser 2 Lens Clean Wizard (Gen 2)"));
    KivlaserCleanPages::setUpWizard(this, false);
    using KivlaserCleanPages::fill;
    using KivlaserCleanPages::heading;
    // The table is local to the constructor so that tr runs with the language in force when the
    // wizard is made. Label and title are joined on one line, which is why the titles carry their
    // own colon or spaces.
    const struct
    {
        const char *name;
        QString label, title;
        const char *picture;
        QString text;
    } pages[] = {
        {"wp_Page_01", tr("Step 1"), tr(": Remove the lens"), "k2_cleanG2_1.jpg",
         lensText2(tr("Remove the silicone nozzle."), tr("Unscrew the lens cap by turning it in a clockwise direction."))},
        {"wp_Page_02", tr("Step 2:"), tr("  Lens orientation"), "k2_cleanG2_2.jpg",
         lensText2(tr("Note the lens orientation, and position of the O-ring."))},
        {"wp_Page_03", tr("Step 3"), tr(": Clean the lens"), "k2_cleanG2_3.jpg",
         lensText2(tr("Using a fresh lens wipe, gently clean the surfaces of the lens."),
                   tr("Once the lens is dry, use a sheet of lens tissue to remove any residue."))},
        {"wp_Page_04", tr("Step 4"), tr(": Reassemble the lens cap."), "k2_cleanG2_2.jpg",
         lensText2(tr("Place the O-ring and lens back into the lens cap."),
                   tr("Ensure the curved side of the lens is facing as shown."))},
        {"wp_Page_05", tr("Step 5"), tr(": Reinstall lens."), "k2_cleanG2_5.jpg",
         lensText2(tr("Reinstall lens by screwing it counter-clockwise into the lens housing.  Do not over-tighten."),
                   tr("Reinstall silicone nozzle."))},
    };
    // The wizard takes ownership of each page through addPage.
    for (const auto &p : pages) {
        auto *page = new QWizardPage;
        fill(page, p.name, heading(p.label, p.title, false), p.picture, p.text);
        addPage(page);
    }
}
