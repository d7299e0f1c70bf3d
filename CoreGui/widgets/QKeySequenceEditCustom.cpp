#include "QKeySequenceEditCustom.h"

#include <QLineEdit>

namespace {

const char KeyEditStyleSheet[] = "QLineEdit { outline, border-color: #404040; border-width: 2px; padding: 1px; }";
const char KeyEditFocusStyleSheet[] =
    "QLineEdit { background: #c0ffc0; outline, border-color: #404040; border-width: 2px; padding: 1px; }";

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
    m_edit = findInnerEdit(this);
    if (m_edit) {
        m_edit->setAutoFillBackground(true);
        m_savedPalette = m_edit->palette();
    }
    setAutoFillBackground(true);
    setStyleSheet(QLatin1String(KeyEditStyleSheet));
    if (m_edit)
        m_edit->setStyleSheet(QLatin1String(KeyEditStyleSheet));
}

void QKeySequenceEditCustom::focusInEvent(QFocusEvent *event)
{
    setStyleSheet(QLatin1String(KeyEditFocusStyleSheet));
    if (m_edit) {
        m_edit->setStyleSheet(QLatin1String(KeyEditFocusStyleSheet));
        QPalette pal = m_edit->palette();
        pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(192, 255, 192)));
        m_edit->setPalette(pal);
    }
    QKeySequenceEdit::focusInEvent(event);
}

void QKeySequenceEditCustom::focusOutEvent(QFocusEvent *event)
{
    setStyleSheet(QLatin1String(KeyEditStyleSheet));
    if (m_edit) {
        m_edit->setStyleSheet(QLatin1String(KeyEditStyleSheet));
        m_edit->setPalette(m_savedPalette);
    }
    QKeySequenceEdit::focusOutEvent(event);
}
