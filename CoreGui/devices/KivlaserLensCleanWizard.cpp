/*
 * Builds the twelve pages of the lens cleaning and keeps Next disabled on the first one until the
 * machine is detected. Five of the pages besides the first and last are plain instructions; the
 * sending pages look up their sequence by step and pass it to the wizard's sendRawJob. A timer
 * asks machinePresent while page 0 is shown, and KivlaserPresence turns the answers into switching
 * Next on or off. On closing, done raises a flag that the sending pages check in cleanupPage.
 */
#include "KivlaserLensCleanWizard.h"

#include "KivlaserCleanPages.h"
#include "KivlaserClean_SendGCode.h"

#include <QAbstractButton>
#include <QTimerEvent>

namespace {

// The number is the one the reader sees, which equals the page id: lensStep(1, ...) heads
// pages[1], as the title page takes id 0.
QString lensStep(int n, const QString &title)
{
    return KivlaserCleanPages::heading(KivlaserLensCleanWizard::tr("STEP %1:").arg(n), title, true);
}

// The lines are joined as rich text with breaks between them, so they may hold markup such as the
// result of bold; nothing is escaped here.
QString lensLines(const QStringList &lines)
{
    return QStringLiteral("<span style=\"font-size:10pt\">") + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</span>");
}

QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

} // namespace

KivlaserLensCleanWizard::KivlaserLensCleanWizard(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("KivlaserLensCleanWizard"));
    setWindowTitle(tr("Kivlaser 2 Lens Clean Wizard"));
    KivlaserCleanPages::setUpWizard(this, true);

    // The pages that move the machine are of the sending class; the others only show.
    const bool sends[12] = {true, false, true, true, false, false, false, false, false, true, true, true};
    QWizardPage *pages[12];
    // The array index, the step and the later page id are one number. KivlaserClean_SendGCode
    // picks its sequences by step, so inserting or moving a page means changing this table and the
    // cases there together. Pages 3 and 10 have a sequence for Back, pages 0, 2, 9 and 11 one for
    // Continue or Finish.
    for (int id = 0; id < 12; ++id) {
        if (sends[id]) {
            auto *page = new KivlaserClean_SendGCode;
            page->step = id;
            pages[id] = page;
        } else {
            pages[id] = new QWizardPage;
        }
    }
    using KivlaserCleanPages::fill;
    fill(pages[0], "wpTitle_01", QStringLiteral("<span style=\"font-size:10pt\">%1</span>").arg(tr("This wizard will guide you through cleaning your Kivlaser 2 lens.")),
         "000_Title.png",
         lensLines({bold(tr("IMPORTANT")), tr("Before you can proceed, your Kivlaser 2 must be powered on and connected to Zentrel.")}));
    fill(pages[1], "wp_Page_02", lensStep(1, tr("Detach the lens housing.")), "002_Step_02.jpg",
         lensLines({tr("Locate the set screw on the back of the laser unit."),
                    tr("Loosen this screw with the") + QLatin1Char(' ') + bold(tr("1.5mm hex tool")) + tr(", releasing the Lens Housing.")}));
    fill(pages[2], "wp_Page_03", lensStep(2, tr("Remove the lens housing.")), "003_Step_03.jpg",
         lensLines({tr("Support the") + QLatin1Char(' ') + bold(tr("Lens Housing")) + QLatin1Char(' ') + tr("with one hand."),
                    tr("Press Continue to raise the Laser Unit and release the Lens Housing.")}));
    fill(pages[3], "wp_Page_04", lensStep(3, tr("Protect the lens housing.")), "004_Step_04.jpg",
         lensLines({tr("Wrap a sheet of lens tissue around the lens housing. This will prevent you from getting fingerprints onto any of the glass surfaces."),
                    tr("Remove the silicone Aperture Nozzle.")}));
    fill(pages[4], "wp_Page_05", lensStep(4, tr("Remove the Achromatic Lens.")), "005_Step_05.jpg",
         lensLines({tr("Use the lens removal tool to carefully unscrew the lens retaining ring which holds the achromatic lens in place."),
                    tr("Always hold the lens by its sides. Never touch the clear surfaces with anything other than a lens tissue.")}));
    fill(pages[5], "wp_Page_06", lensStep(5, tr("Examine the Achromatic Lens.")), "006_Step_06.jpg",
         lensLines({tr("Examine the lens for any signs of scratches or discoloration."),
                    tr("Take note of the surface curvature of the two sides of your lens. One side is less curved than the other. When returning the lens to the Lens Housing, this flatter side must face downward.")}));
    fill(pages[6], "wp_Page_07", lensStep(6, tr("Clean the Achromatic Lens.")), "007_Step_07.jpg",
         lensLines({tr("Using a fresh Lens Wipe, clean surfaces of the Achromatic Lens."),
                    tr("Wait for the lens to completely dry and then use the pad of the Lens pen to remove any residue that may be left behind by the wipe.")}));
    fill(pages[7], "wp_Page_08", lensStep(7, tr("Re-Install the Achromatic Lens.")), "008_Step_08.jpg",
         lensLines({tr("Return the Achromatic Lens to the Lens Housing, ensuring the flatter of the two sides is facing outward."),
                    tr("Fasten Lens Retaining Ring with the Lens Removal Tool.")}));
    fill(pages[8], "wp_Page_09", lensStep(8, tr("Re-Install the Aperture Nozzle.")), "009_Step_09.jpg",
         lensLines({tr("Return the Aperture Nozzle to the Lens Housing."),
                    tr("Check to make sure the Aperture Nozzle is seated evenly in its groove.")}));
    fill(pages[9], "wp_Page_10", lensStep(9, tr("Re-Insert the Lens Housing") + QLatin1Char('.')), "010_Step_10.jpg",
         lensLines({tr("Holding the Lens Housing by the Aperture Nozzle, return it to the inside of the Laser Unit."),
                    tr("Press Continue to lower the Laser Unit over the Lens Housing.")}));
    fill(pages[10], "wp_Page_11", lensStep(10, tr("Re-Attach the Lens Housing") + QLatin1Char('.')), "011_Step_11.jpg",
         lensLines({tr("Align the set screw and the recess in the lens housing very carefully."),
                    tr("Push the Lens housing up until the aperture nozzle is pressed firmly against the Laser Unit and fasten set screw."),
                    tr("Remove the hex tool and press Continue.")}));
    // The four texts go in through one arg call, which replaces all markers in a single pass, so a
    // percent sign in a translation is not taken for a later marker.
    fill(pages[11], "wp_Page_12", QString(), nullptr,
         QStringLiteral("<p align=\"center\" style=\"font-size:12pt\">%1<br/>%2</p><p></p><p align=\"center\" style=\"font-size:12pt\">%3<br/>%4</p>")
             .arg(tr("Well done!"), tr("The lens cleaning process is now complete."),
                  tr("We recommend performing the optics calibration process after each"),
                  tr("lens cleaning, as the focal point of the laser may have shifted slightly.")));
    // addPage hands out ids in calling order from 0, which keeps them equal to the steps set
    // above, and the wizard takes ownership of the pages.
    for (QWizardPage *page : pages)
        addPage(page);

    // The machine is polled four times a second. Next is switched off right away because the first
    // tick comes only after 250 ms.
    m_timer = startTimer(250, Qt::CoarseTimer);
    button(QWizard::NextButton)->setEnabled(false);
}

// Timers with another id belong to the base class and must be passed on.
void KivlaserLensCleanWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer) {
        QWizard::timerEvent(event);
        return;
    }
    // Detection matters on the title page alone; on later pages the presence state stays frozen at
    // the last tick made here.
    if (currentId() != 0)
        return;
    // An unset machinePresent counts as absent, so Next is then disabled by the first tick.
    switch (m_presence.tick(machinePresent && machinePresent())) {
    case KivlaserPresence::NowPresent:
        button(QWizard::NextButton)->setEnabled(true);
        break;
    case KivlaserPresence::NowAbsent:
        button(QWizard::NextButton)->setEnabled(false);
        break;
    case KivlaserPresence::Unchanged:
        break;
    }
}

// The flag surrounds the base call because the cleanup happens inside it, and it is lowered again
// so that Back works if the wizard is shown another time. validatePage does not look at the flag,
// so Finish still sends the last page's sequence.
void KivlaserLensCleanWizard::done(int result)
{
    m_closing = true;
    QWizard::done(result);
    m_closing = false;
}
