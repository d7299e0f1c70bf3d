/*
 * Answers a protocol's questions with modal dialogs and sounds, using the main window as parent.
 * The object takes itself out as the current prompter when it is destroyed.
 */
#include "ProtocolPrompter_Dialogs.h"

#include "GetTargetFilenameDialog.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"

#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

ProtocolPrompter_Dialogs::ProtocolPrompter_Dialogs() = default;

ProtocolPrompter_Dialogs::~ProtocolPrompter_Dialogs()
{
    // Another prompter may have been installed since, and that one must stay.
    if (ProtocolPrompter::Current() == this)
        ProtocolPrompter::Install(nullptr);
}

QWidget *ProtocolPrompter_Dialogs::dialogParent()
{
    return qobject_cast<QWidget *>(CurrentMainWindow);
}

bool ProtocolPrompter_Dialogs::ShowMessage(const QString &title, const QString &text, bool askYesNo,
                                           bool defaultYes)
{
    return ShowPlainMessage(title, text, askYesNo, defaultYes, dialogParent());
}

bool ProtocolPrompter_Dialogs::AskTargetFilename(const QString &title, const QString &label,
                                                 int maxLength, QByteArray &name, bool &overwrite,
                                                 bool canCheckExisting)
{
    GetTargetFilenameDialog dialog(dialogParent());
    dialog.setup(title, label, QString::fromLatin1(name), maxLength, overwrite, canCheckExisting);
    dialog.setMinimumWidth(400);
    // On cancel, name and overwrite keep the caller's values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.nameLatin1();
    overwrite = dialog.overwrite();
    return true;
}

void ProtocolPrompter_Dialogs::PlaySound(const QString &url)
{
    // Created on first use and kept as a member, because play() returns before the sound has
    // ended.
    if (!sound)
        sound = std::make_unique<QSoundEffect>();
    sound->setSource(QUrl(url));
    sound->play();
}
