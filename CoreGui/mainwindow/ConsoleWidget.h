#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

#include <memory>

class ConsoleLineEdit;
class ProtocolMsgCallback;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The console dock's contents: the machine's lines above, a one-line command entry with its
// history whose Return sends the line to the active machine, the "Show all" switch and six
// macro buttons whose labels and contents the device keeps.
class ConsoleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ConsoleWidget(ProtocolMsgCallback *messages, QWidget *parent = nullptr);

    QPlainTextEdit *consoleText() const { return m_text; }
    QLineEdit *commandEntry() const;

    // Adds a line at the end, dark red for an error. The oldest lines go past MaxLines; the
    // view follows the new line unless the user scrolled up to read older ones.
    void appendLine(const QString &text, bool error);
    static constexpr int MaxLines = 2000;

    // A line holding a character Latin-1 lacks would reach the controller with '?' in its place,
    // which GRBL runs at once as a status query.
    static bool isSendable(const QString &line);

    // The whole console: text, entry, switch and macro buttons.
    void setInputEnabled(bool on);
    // Labels of the current device's macros, "Macro0" … "Macro5" where it keeps none.
    QStringList macroLabels() const;
    void refreshMacroButtons();
    void retranslate();
    static constexpr int MacroCount = 6;

    // Sends the device's macro ("Macro0" … "Macro5"); edits it from a right-click.
    void runMacro(const QString &name);
    // Shows a refusal in the window's status line; the console keeps the words too.
    std::function<void(const QString &)> showStatus;
    void editMacro(const QString &name);

    // The text area's menu: "Copy" (with a selection), "Select All", "Clear Console".
    std::unique_ptr<QMenu> consoleMenu();

public slots:
    void sendCommandLine();
    void on_pbMacro_0_clicked();
    void on_pbMacro_1_clicked();
    void on_pbMacro_2_clicked();
    void on_pbMacro_3_clicked();
    void on_pbMacro_4_clicked();
    void on_pbMacro_5_clicked();
    void on_cbVerbose_stateChanged(int arg1);
    void on_teConsole_customContextMenuRequested(const QPoint &pos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool refuseUnsendable(const QString &text);
    // Says why the machine did not take a line or macro; what was typed stays in the entry.
    void sayNotTaken(bool busy);

    ProtocolMsgCallback *m_messages;
    QWidget *m_container;
    QPlainTextEdit *m_text;
    ConsoleLineEdit *m_entry;
    QCheckBox *m_verbose;
    QPushButton *m_macros[MacroCount];
    // Whether the view is at the newest line: it then follows new lines, also while the console
    // is hidden or behind another dock, as a terminal does. Scrolling up to read ends it, going
    // back to the foot starts it again.
    bool m_following = true;
};
