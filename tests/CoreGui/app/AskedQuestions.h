#pragma once

#include "DialogScript.h"

#include <string>

// Every question a test's dialog script met, one line each, for a failure message.
inline std::string questionsAsked(const DialogScript &script)
{
    std::string text;
    for (const DialogScript::Question &q : script.questions())
        text += q.kind.toStdString() + ": " + q.title.toStdString() + " / " + q.text.toStdString() + "\n";
    return text;
}
