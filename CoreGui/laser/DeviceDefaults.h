#pragma once

#include <QString>

// Writes the default profile of every registered device type, keyed by its name, as indented
// JSON; false (with a warning) when the file cannot be opened.
bool writeDefaultDeviceConfigs(const QString &path);
