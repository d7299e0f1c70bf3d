/*
 * Keeps the lines entered with Return and lets Up and Down walk through them. Both keys move one
 * index into the newest-first list, where -1 stands for the empty entry below the newest line.
 */
#include "ConsoleLineEdit.h"

#include <QKeyEvent>

ConsoleLineEdit::ConsoleLineEdit(QWidget *parent) : QLineEdit(parent)
{
}

void ConsoleLineEdit::addToHistory(const QString &text)
{
    // With 33 lines held, the oldest goes first, so the new one makes 33 again.
    if (m_history.size() >= MaxHistory)
        m_history.removeLast();
    m_history.prepend(text);
    m_position = -1;
}

void ConsoleLineEdit::showHistoryLine()
{
    setText(m_position >= 0 ? m_history.at(m_position) : QString());
    end(false);
}

void ConsoleLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        addToHistory(text());
        break;
    case Qt::Key_Up:
        if (m_position < m_history.size() - 1) {
            ++m_position;
            showHistoryLine();
        }
        event->accept();
        return;
    case Qt::Key_Down:
        if (m_position >= 0) {
            --m_position;
            showHistoryLine();
        }
        event->accept();
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
