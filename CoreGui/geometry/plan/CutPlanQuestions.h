#pragma once

#include <QString>
#include <QVector>

class Shape;

// The questions the cut planner puts to the user, answered by the program's message boxes or
// by a test. The planner itself knows no widgets.
class CutPlanQuestions
{
public:
    enum OpenShapesAnswer { Continue = 0, ShowMe = 1, Cancel = 2 };

    virtual ~CutPlanQuestions() = default;

    // A warning choice with the buttons "Continue", "Show me" and "Cancel" (the default).
    virtual OpenShapesAnswer askOpenShapes(const QString &title, const QString &text) = 0;
    // A warning question with "&Yes" and "&No" (the default); true for Yes.
    virtual bool askToContinue(const QString &title, const QString &text) = 0;
    // Show me: take grouped out of their groups (one undo group "Select open shapes" when
    // not empty) and select selected, through undo steps of the document.
    virtual void showShapes(const QVector<Shape *> &grouped, const QVector<Shape *> &selected) = 0;
    // A critical message box; the planner goes on after it.
    virtual void showCritical(const QString &title, const QString &text)
    {
        (void)title;
        (void)text;
    }

    // The program's answerer (not owned), or null; a planner whose caller names none asks it.
    static CutPlanQuestions *Current();
    static void Install(CutPlanQuestions *questions);
};
