// A test of the whole program fails on any question its script did not expect, naming it.
#pragma once

#include "DialogScript.h"

#include <gtest/gtest.h>

inline void failOnUnexpectedQuestions(DialogScript &script)
{
    script.onUnexpected = [](const DialogScript::Question &q) {
        ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
    };
}
