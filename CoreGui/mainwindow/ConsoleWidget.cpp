#include "ConsoleWidget.h"

#include "Protocol.h"
#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

ConsoleWidget::ConsoleWidget(ProtocolMsgCallback *messages, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_text(new QPlainTextEdit(this)), m_entry(new QLineEdit(this))
{
    m_text->setObjectName(QStringLiteral("teConsole"));
    m_text->setReadOnly(true);
    // A machine talking for hours must not grow the console without end.
    m_text->setMaximumBlockCount(MaxLines);
    m_entry->setObjectName(QStringLiteral("leCommand"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_entry);
    connect(m_entry, &QLineEdit::returnPressed, this, &ConsoleWidget::sendCommandLine);
}

void ConsoleWidget::appendLine(const QString &text, bool error)
{
    QScrollBar *bar = m_text->verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    QTextCharFormat format;
    format.setForeground(error ? QColor(139, 0, 0) : m_text->palette().color(QPalette::Text));
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_text->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    if (following)
        bar->setValue(bar->maximum());
}

bool ConsoleWidget::isSendable(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void ConsoleWidget::sendCommandLine()
{
    const QString line = m_entry->text();
    if (!isSendable(line)) {
        if (m_messages)
            m_messages->PostMessage(tr("Not sent: \"%1\" holds characters the controller cannot receive.").arg(line),
                                    ProtocolMsgCallback::MsgError);
        return;
    }
    if (m_messages)
        m_messages->PostMessage(line, ProtocolMsgCallback::MsgNormal);
    // Without a machine the line stays, to be sent once one is connected.
    if (!CurrentProtocol)
        return;
    CurrentProtocol->SendRawCommand(line.toLatin1() + '\n', false);
    m_entry->clear();
}
