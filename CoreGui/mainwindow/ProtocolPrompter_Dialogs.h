#pragma once

#include "ProtocolPrompter.h"

#include <memory>

class QSoundEffect;
class QWidget;

// The program's answer to a protocol's questions: message boxes, the target file name dialog
// and sounds, shown over the main window.
class ProtocolPrompter_Dialogs : public ProtocolPrompter
{
public:
    ProtocolPrompter_Dialogs();
    ~ProtocolPrompter_Dialogs() override;

    bool ShowMessage(const QString &title, const QString &text, bool askYesNo,
                     bool defaultYes) override;
    bool AskTargetFilename(const QString &title, const QString &label, int maxLength,
                           QByteArray &name, bool &overwrite, bool canCheckExisting) override;
    void PlaySound(const QString &url) override;

private:
    static QWidget *dialogParent();

    std::unique_ptr<QSoundEffect> sound;
};
