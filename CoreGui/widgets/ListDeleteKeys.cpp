#include "ListDeleteKeys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

void ListDeleteKeys::bind(QWidget *list, QAbstractButton *deleteButton)
{
    QPointer<QAbstractButton> button = deleteButton;
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        auto *shortcut = new QShortcut(QKeySequence(key), list);
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, list, [button] {
            // A hidden button is another page's: the key has nothing to delete there.
            if (button && button->isVisible() && button->isEnabled())
                button->click();
        });
    }
}
