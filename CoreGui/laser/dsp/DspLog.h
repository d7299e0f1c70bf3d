#pragma once

#include <QtCore/QLoggingCategory>

// Diagnostic lines of the DSP protocols; written only while debug logging is on.
Q_DECLARE_LOGGING_CATEGORY(lcDsp)
