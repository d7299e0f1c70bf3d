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

    // Adds a line at the end, dark red for an error. The oldest lines go past MaxLines; the
    // view follows the new line unless the user scrolled up to read older ones.
    void appendLine(const QString &text, bool error);
    static constexpr int MaxLines = 10000;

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
