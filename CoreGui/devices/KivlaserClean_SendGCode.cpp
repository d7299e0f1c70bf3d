#include "KivlaserClean_SendGCode.h"

#include "KivlaserLensCleanWizard.h"

// Each raise is a move to the top (Z60) that is then called Z50, each lowering a move to Z-10
// that is then called Z0: the two undo each other.
QByteArray KivlaserClean_SendGCode::NextSequence(int step)
{
    switch (step) {
    case 0:
        return "G0X250Y150\nG0Z-10\nG28.3Z0\n";
    case 2:
        return "G0Z60\nG28.3Z50\n";
    case 9:
        return "G0Z-10\nG28.3Z0\n";
    case 11:
        return "G0Z60\nG28.3Z50\nG0X0Y300\n";
    default:
        return {};
    }
}

QByteArray KivlaserClean_SendGCode::BackSequence(int step)
{
    switch (step) {
    case 3:
        return "G0Z-10\nG28.3Z0\n";
    case 10:
        return "G0Z60\nG28.3Z50\n";
    default:
        return {};
    }
}

KivlaserClean_SendGCode::KivlaserClean_SendGCode(QWidget *parent) : QWizardPage(parent)
{
}

void KivlaserClean_SendGCode::send(const QByteArray &bytes)
{
    auto *owner = qobject_cast<KivlaserLensCleanWizard *>(wizard());
    if (!bytes.isEmpty() && owner != nullptr && owner->sendRawJob)
        owner->sendRawJob(bytes, 1, false);
}

bool KivlaserClean_SendGCode::validatePage()
{
    send(NextSequence(step));
    return true;
}

void KivlaserClean_SendGCode::cleanupPage()
{
    auto *owner = qobject_cast<KivlaserLensCleanWizard *>(wizard());
    if (owner == nullptr || !owner->closing())
        send(BackSequence(step));
    QWizardPage::cleanupPage();
}
