#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The one seam of the program's modal questions: while a script is installed, message boxes and
// file dialogs take their answers from its queue instead of opening, and every question is
// recorded; a plain notice is recorded too. A question with no answer queued is reported as unexpected and answered with the
// cautious choice (No, Cancel, no file), so a test that meets it fails instead of hanging.
class DialogScript
{
public:
    struct Question
    {
        QString kind; // "notice", "question", "message", "choice", "file" or "text"
        QString title;
        QString text;
        int picture = 0; // the MessagePicture of a message box
    };

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The installed script, or null when the real dialogs run.
    static DialogScript *active();

    // A yes/no or OK/other box: true is Yes or OK.
    void answerMessage(bool yes) { m_messages.append(yes ? 1 : 0); }
    // A three-button box: the index of the button.
    void answerChoice(int index) { m_messages.append(index); }
    // A file dialog: the chosen paths, empty for Cancel.
    void answerFiles(const QStringList &paths) { m_files.append(paths); }
    // A line of text asked for: the text typed, a null string for Cancel.
    void answerText(const QString &text) { m_texts.append(text); }

    // Called by the seams. A notice (a box with only OK) needs no queued answer.
    bool note(const QString &title, const QString &text, int picture = 0);
    int takeMessageAnswer(const QString &kind, const QString &title, const QString &text, int cautious,
                          int picture = 0);
    QStringList takeFileAnswer(const QString &caption, const QStringList &filters, const QString &folder);
    // Null for Cancel.
    QString takeTextAnswer(const QString &title, const QString &label);

    const QVector<Question> &questions() const { return m_questions; }
    const QVector<Question> &unexpected() const { return m_unexpected; }
    // Filters, start folder and offered file name of the last file dialog.
    QStringList lastFilters;
    QString lastFolder;
    QString lastName;
    // Called for every unexpected question (a test makes it a failure).
    std::function<void(const Question &)> onUnexpected;

private:
    QVector<int> m_messages;
    QVector<QStringList> m_files;
    QVector<QString> m_texts;
    QVector<Question> m_questions;
    QVector<Question> m_unexpected;
    DialogScript *m_previous = nullptr;
};
