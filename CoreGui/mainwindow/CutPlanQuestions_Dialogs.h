#pragma once

#include "CutPlanQuestions.h"

class QWidget;

// The program's answer to the cut planner's questions: message boxes over the main window, and
// undo steps that show the user the shapes a question was about.
class CutPlanQuestions_Dialogs : public CutPlanQuestions
{
public:
    CutPlanQuestions_Dialogs();
    ~CutPlanQuestions_Dialogs() override;

    OpenShapesAnswer askOpenShapes(const QString &title, const QString &text) override;
    bool askToContinue(const QString &title, const QString &text) override;
    void showShapes(const QVector<Shape *> &grouped, const QVector<Shape *> &selected) override;
    void showCritical(const QString &title, const QString &text) override;

private:
    static QWidget *dialogParent();
};
