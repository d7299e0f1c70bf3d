#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The name proposed for a job stored in controller memory: the name remembered for the project,
// else the project file's base name; "ZENTRELX" for an untitled project; cut to maxLength.
QByteArray dspProposedTargetName(const QByteArray& remembered, const QString& projectPath,
                                 int maxLength, bool upperCase, const QByteArray& untitled);
