#pragma once

#include <QByteArray>
#include <QString>

// The questions a protocol may put to the user. Protocols know nothing of widgets: the program's
// user interface installs an implementation at start-up. Without one every question is answered
// as if the user had declined, so a protocol run without a user interface never waits.
class ProtocolPrompter
{
public:
    virtual ~ProtocolPrompter() = default;

    // Plain message box; with askYesNo true only for Yes, without it always true.
    virtual bool ShowMessage(const QString &title, const QString &text, bool askYesNo,
                             bool defaultYes) = 0;
    // Name of a job stored on the controller; false (name and overwrite untouched) when cancelled.
    virtual bool AskTargetFilename(const QString &title, const QString &label, int maxLength,
                                   QByteArray &name, bool &overwrite, bool canCheckExisting) = 0;
    // Plays a sound of the program's resources once.
    virtual void PlaySound(const QString &url) = 0;

    // The installed prompter (not owned), or null.
    static ProtocolPrompter *Current();
    static void Install(ProtocolPrompter *prompter);
};
