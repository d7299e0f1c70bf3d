#pragma once

#include "OptimizeSettings.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <QCoreApplication>
#include <QString>

// What the planner's stages share outside the CutBuilder class.

// The planner's messages, translated in its context.
inline QString tr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("CutBuilder", text, comment);
}

// The current document's optimisation settings, the defaults without a document.
inline OptimizeSettings documentOptions()
{
    return CurrentDocument ? CurrentDocument->options : OptimizeSettings();
}
