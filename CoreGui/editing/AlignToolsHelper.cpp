/*
 * Previews alignments on the real selection while keeping at most one step of its own in the undo
 * history. The button slots lead to tryAlignment, which takes back its previous step, runs the
 * command and records in m_applied whether a new step came of it. Rejecting the dialog undoes that
 * step; accepting it needs no code.
 */
#include "AlignToolsHelper.h"
#include "ui_AlignToolsHelper.h"

#include "ShapeList.h"
#include "UndoManager.h"
#include "UndoNode.h"

namespace {

// Whether the history grew by one step on top of what was newest before. A step that merged
// into the user's own newest one does not count: undoing it would undo theirs too.
bool pushedOnTop(const UndoManager *undo, const UndoNode *before)
{
    // The new step must sit directly on the old one. With an empty history before is null, and a
    // first step with nothing beneath it counts as well.
    const UndoNode *now = undo->newestUndo();
    return now && now != before && now->nextNode() == before;
}

} // namespace

AlignToolsHelper::AlignToolsHelper(Context context, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::AlignToolsHelper>()), m_context(std::move(context))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const struct
    {
        HoverPushButton *button;
        void (AlignToolsHelper::*slot)();
    } buttons[] = {
        {ui->pbAlignTop, &AlignToolsHelper::doAlignTop},
        {ui->pbAlignBottom, &AlignToolsHelper::doAlignBottom},
        {ui->pbAlignLeft, &AlignToolsHelper::doAlignLeft},
        {ui->pbAlignRight, &AlignToolsHelper::doAlignRight},
        {ui->pbAlignCenter, &AlignToolsHelper::doAlignCenter},
        {ui->pbAlignHCenter, &AlignToolsHelper::doAlignHCenter},
        {ui->pbAlignVCenter, &AlignToolsHelper::doAlignVCenter},
    };
    const bool fits = m_context.selection && m_context.selection->count() >= 2;
    for (const auto &b : buttons) {
        // Hovering usually runs the command before the press does; the press then finds m_lastMode
        // equal to its mode and changes nothing.
        connect(b.button, &QPushButton::pressed, this, b.slot);
        connect(b.button, &HoverPushButton::HoverTrigger, this, b.slot);
        b.button->setEnabled(fits);
    }
}

AlignToolsHelper::~AlignToolsHelper() = default;

void AlignToolsHelper::tryAlignment(int mode)
{
    if (m_lastMode == mode || !m_context.undo || !m_context.align)
        return;
    UndoManager *undo = m_context.undo;
    if (m_applied) {
        // Cleared ahead of undo(), so that a call coming back into the dialog meanwhile cannot
        // undo a second step.
        m_applied = false;
        undo->undo();
    }
    // Taken after the undo above; before it, this would be the preview step that has just been
    // removed.
    const UndoNode *before = undo->newestUndo();
    m_context.align(mode);
    m_lastMode = mode;
    m_applied = pushedOnTop(undo, before);
}

void AlignToolsHelper::doAlignTop() { tryAlignment(Mode_Top); }
void AlignToolsHelper::doAlignBottom() { tryAlignment(Mode_Bottom); }
void AlignToolsHelper::doAlignLeft() { tryAlignment(Mode_Left); }
void AlignToolsHelper::doAlignRight() { tryAlignment(Mode_Right); }
void AlignToolsHelper::doAlignCenter() { tryAlignment(Mode_Centers); }
void AlignToolsHelper::doAlignHCenter() { tryAlignment(Mode_HorizontalCenters); }
void AlignToolsHelper::doAlignVCenter() { tryAlignment(Mode_VerticalCenters); }

void AlignToolsHelper::on_AlignToolsHelper_rejected()
{
    if (!m_applied)
        return;
    // m_applied is set only after tryAlignment has found an undo manager, so the pointer needs no
    // test here.
    m_applied = false;
    m_context.undo->undo();
}
