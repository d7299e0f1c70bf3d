#pragma once

#include <QLineEdit>
#include <QStringList>

// The console's command entry with a history of typed lines: Up goes back, Down forward.
class ConsoleLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ConsoleLineEdit(QWidget *parent = nullptr);

    // Newest first; at most MaxHistory lines are kept.
    void addToHistory(const QString &text);
    const QStringList &history() const { return m_history; }
    static constexpr int MaxHistory = 33;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showHistoryLine();

    QStringList m_history;
    int m_position = -1; // -1 while no history line is shown
};
