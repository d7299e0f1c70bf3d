#pragma once

#include <QWidget>

class ProtocolMsgCallback;
class QLineEdit;
class QPlainTextEdit;

// The console dock's contents: the machine's lines above, a one-line command entry below whose
// Return sends the line to the active machine.
class ConsoleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ConsoleWidget(ProtocolMsgCallback *messages, QWidget *parent = nullptr);

    QPlainTextEdit *consoleText() const { return m_text; }
    QLineEdit *commandEntry() const { return m_entry; }

    // A line holding a character Latin-1 lacks would reach the controller with '?' in its place,
    // which GRBL runs at once as a status query.
    static bool isSendable(const QString &line);

public slots:
    void sendCommandLine();

private:
    ProtocolMsgCallback *m_messages;
    QPlainTextEdit *m_text;
    QLineEdit *m_entry;
};
