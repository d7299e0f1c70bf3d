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
