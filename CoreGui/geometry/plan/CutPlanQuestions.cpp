#include "CutPlanQuestions.h"

namespace {

// Plans are made in the GUI thread only.
CutPlanQuestions *installedQuestions = nullptr;

} // namespace

CutPlanQuestions *CutPlanQuestions::Current()
{
    return installedQuestions;
}

void CutPlanQuestions::Install(CutPlanQuestions *questions)
{
    installedQuestions = questions;
}
