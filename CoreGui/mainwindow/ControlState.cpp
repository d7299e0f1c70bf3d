/*
 * Puts rows of wanted visibility, enabling, text and check state onto live controls. A row is
 * tried as an action first and as a widget after that, with menus handled apart; what a row leaves
 * at -1 or as a null text stays as it is.
 */
#include "ControlState.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

void applyControlStates(QObject *root, const ControlStates &rows)
{
    for (const ControlState &row : rows) {
        if (QAction *action = root->findChild<QAction *>(row.name)) {
            if (row.visible >= 0)
                action->setVisible(row.visible != 0);
            if (row.enabled >= 0)
                action->setEnabled(row.enabled != 0);
            // A null text means no change, while an empty but non-null one clears the text.
            if (!row.text.isNull())
                action->setText(row.text);
            if (row.checked >= 0 && action->isCheckable())
                action->setChecked(row.checked != 0);
            continue;
        }
        QWidget *widget = root->findChild<QWidget *>(row.name);
        if (!widget)
            continue;
        // A menu is shown or hidden through its action, because showing the menu widget itself
        // would pop it up.
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            if (row.visible >= 0)
                menu->menuAction()->setVisible(row.visible != 0);
            if (row.enabled >= 0)
                menu->setEnabled(row.enabled != 0);
            continue;
        }
        if (row.visible >= 0)
            widget->setVisible(row.visible != 0);
        if (row.enabled >= 0)
            widget->setEnabled(row.enabled != 0);
        if (!row.text.isNull()) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                button->setText(row.text);
            else if (auto *label = qobject_cast<QLabel *>(widget))
                label->setText(row.text);
        }
        if (row.checked >= 0) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                // Without the block, setting the box here would run the handlers meant for a
                // user's click.
                const bool blocked = button->blockSignals(true);
                button->setChecked(row.checked != 0);
                button->blockSignals(blocked);
            }
        }
    }
}

const ControlState *findControlState(const ControlStates &rows, const QString &name)
{
    for (const ControlState &row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}
