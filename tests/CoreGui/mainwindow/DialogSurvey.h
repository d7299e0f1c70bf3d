#pragma once

#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Runs commands and hands every dialog each opens, modal or beside the window, to a visitor
// once it is up and laid out, then cancels it; a menu that opens is closed.
class DialogSurvey
{
public:
    using Visit = std::function<void(const QString &command, QWidget *dialog)>;

    // before runs ahead of each command (a selection for the commands that need one).
    DialogSurvey(std::function<void()> before, Visit visit);
    ~DialogSurvey();

    void run(const QString &name, const std::function<void()> &act);
    // No dialog is looked at after this.
    void stop();

private:
    std::function<void()> m_before;
    Visit m_visit;
    QTimer m_watch;
    QString m_command;
};
