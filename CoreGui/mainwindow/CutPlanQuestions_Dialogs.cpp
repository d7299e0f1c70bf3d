/*
 * Puts the planner's questions to the user as modal message boxes and turns an answer about shapes
 * into undo steps. Button indexes come back from the box and are mapped to the planner's own
 * answers, with anything unexpected counted as a refusal. Showing shapes changes the document only
 * through GlobalUndoManager, so the user can take it back.
 */
#include "CutPlanQuestions_Dialogs.h"

#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "GroupShape.h"
#include "ProjectDocument.h"
#include "UndoChangeSelection.h"
#include "UndoManager.h"
#include "UndoUngroupSingleShapes.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

QString planTr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("CutBuilder", text, comment);
}

// Only shapes of the current document may be selected: the planner's own copies are not.
bool inCurrentDocument(const Shape *s)
{
    if (!CurrentDocument || !s)
        return false;
    // A shape inside a group is judged by its outermost parent. The first shape of the list has no
    // prev, hence the comparison with the head.
    while (s->parent)
        s = s->parent;
    return s->prev || CurrentDocument->shapes.head == s;
}

} // namespace

CutPlanQuestions_Dialogs::CutPlanQuestions_Dialogs() = default;

CutPlanQuestions_Dialogs::~CutPlanQuestions_Dialogs()
{
    // Uninstalls only itself; another object installed in the meantime stays current.
    if (CutPlanQuestions::Current() == this)
        CutPlanQuestions::Install(nullptr);
}

QWidget *CutPlanQuestions_Dialogs::dialogParent()
{
    return qobject_cast<QWidget *>(CurrentMainWindow);
}

CutPlanQuestions::OpenShapesAnswer CutPlanQuestions_Dialogs::askOpenShapes(const QString &title,
                                                                           const QString &text)
{
    // Default index 1 makes the third button, Cancel, the default.
    const int pressed = ShowWarningChoice(title, text, planTr("Continue"),
                                          planTr("Show me", "show me what is causing the problem"),
                                          planTr("Cancel"), 1, dialogParent());
    switch (pressed) {
    case 0:
        return Continue;
    case 1:
        return ShowMe;
    default:
        return Cancel;   // Cancel, or the box closed otherwise
    }
}

bool CutPlanQuestions_Dialogs::askToContinue(const QString &title, const QString &text)
{
    return ShowWarningMessage(title, text, true, false, dialogParent());
}

void CutPlanQuestions_Dialogs::showShapes(const QVector<Shape *> &grouped,
                                          const QVector<Shape *> &selected)
{
    QVector<Shape *> toSelect;
    for (Shape *s : selected) {
        // Drops foreign shapes and repeats, keeping the first occurrence's order.
        if (inCurrentDocument(s) && !toSelect.contains(s))
            toSelect.append(s);
    }
    const bool ungroup = !grouped.isEmpty();
    if (ungroup) {
        // Ungrouping and selecting become one undo step, with the ungrouping added first. With
        // nothing to ungroup, the selection change goes in alone, without a group.
        GlobalUndoManager.beginGroup();
        GlobalUndoManager.setGroupName(QStringLiteral("Select open shapes"));
        GlobalUndoManager.addUndo(new UndoUngroupSingleShapes(grouped));
    }
    GlobalUndoManager.addUndo(new UndoChangeSelection(toSelect));
    if (ungroup)
        GlobalUndoManager.endGroup();
}

void CutPlanQuestions_Dialogs::showCritical(const QString &title, const QString &text)
{
    ShowCriticalMessage(title, text, false, true, dialogParent());
}
