/*
 * Colours the key-sequence field on focus by restyling both the widget and the line edit inside
 * it, and restores the look when the focus leaves.
 */
#include "QKeySequenceEditCustom.h"

#include "GlobalTables.h"

#include <QLineEdit>

namespace {

// Depth first, each child's own descendants before the child itself.
QLineEdit *findInnerEdit(QObject *parent)
{
    for (QObject *child : parent->children()) {
        if (QLineEdit *found = findInnerEdit(child))
            return found;
        if (child->objectName() == QLatin1String("qt_keysequenceedit_lineedit"))
            if (QLineEdit *edit = qobject_cast<QLineEdit *>(child))
                return edit;
    }
    return nullptr;
}

} // namespace

QKeySequenceEditCustom::QKeySequenceEditCustom(QWidget *parent) : QKeySequenceEdit(parent)
{
    // The line edit is found by Qt's internal object name; if that lookup fails, m_edit stays null
    // and only the outer widget is styled.
    m_edit = findInnerEdit(this);
    if (m_edit) {
        m_edit->setAutoFillBackground(true);
        // Saved before any style sheet or focus colour is applied, because focusOutEvent restores
        // exactly this palette.
        m_savedPalette = m_edit->palette();
    }
    setAutoFillBackground(true);
    setStyleSheet(KeyEditStyleSheet);
    if (m_edit)
        m_edit->setStyleSheet(KeyEditStyleSheet);
}

void QKeySequenceEditCustom::focusInEvent(QFocusEvent *event)
{
    setStyleSheet(KeyEditFocusStyleSheet);
    if (m_edit) {
        m_edit->setStyleSheet(KeyEditFocusStyleSheet);
        QPalette pal = m_edit->palette();
        // Window is the role that automatic background filling paints with.
        pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(192, 255, 192)));
        m_edit->setPalette(pal);
    }
    QKeySequenceEdit::focusInEvent(event);
}

void QKeySequenceEditCustom::focusOutEvent(QFocusEvent *event)
{
    setStyleSheet(KeyEditStyleSheet);
    if (m_edit) {
        m_edit->setStyleSheet(KeyEditStyleSheet);
        m_edit->setPalette(m_savedPalette);
    }
    QKeySequenceEdit::focusOutEvent(event);
}
