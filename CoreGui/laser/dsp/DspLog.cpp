/*
 * Warnings show by default; debug lines need the category enabled.
 */
#include "DspLog.h"

Q_LOGGING_CATEGORY(lcDsp, "zentrel.dsp", QtWarningMsg)
