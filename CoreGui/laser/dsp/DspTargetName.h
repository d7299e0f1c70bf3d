#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The name proposed for a job stored in controller memory: the name remembered for the project,
// else the project file's base name; "ZENTRELX" for an untitled project; cut to maxLength.
QByteArray dspProposedTargetName(const QByteArray& remembered, const QString& projectPath,
                                 int maxLength, bool upperCase, const QByteArray& untitled);

// A name as it may travel inside a DSP packet or job: operand bytes never have bit 7 set, and a
// zero would end the name early, so every byte outside printable ASCII becomes '_'.
QByteArray dspSafeTargetName(const QByteArray& name);

// The name dialog of a transfer that names its file on the controller.
struct DspTargetNameQuestion
{
    int maxLength = 8;
    bool upperCaseProposal = true;
    QByteArray untitled = QByteArrayLiteral("<UNTITLED>");
    const char* context = "Protocol"; // translation context of the prompt and the label
    const char* labelDisambiguation = "enter filename prompt";
    bool overwriteEnabled = false;
};

// Proposes a name, asks for it and, once accepted, keeps it to the length and to safe bytes,
// upper-cased, in name and in remembered. False when the user cancelled.
bool dspAskTargetName(const DspTargetNameQuestion& question, QByteArray& remembered,
                      const QString& projectPath, bool& overwrite, QByteArray& name);
