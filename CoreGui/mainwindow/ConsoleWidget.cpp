/*
 * Carries text between the user and the active machine: typed lines and stored macros go out, and
 * messages are appended to a capped, read-only view. Both ways out check that the text fits
 * Latin-1 and that the protocol is free, and report a refusal through one shared routine. Macros
 * live in the current device under keys built from their name, so the device and protocol pointers
 * are tested before use. The view's scroll bar drives a flag that decides whether new lines pull
 * the view down.
 */
#include "ConsoleWidget.h"

#include "ConsoleLineEdit.h"
#include "ConsoleMacro.h"
#include "Core_MachineControl.h"
#include "DeviceProfile.h"
#include "Protocol.h"
#include "ProgramPointers.h"
#include "ProtocolMsgCallback.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// "Macro0" with "_Label" gives "Macro0_Label". Callers pass constData() of the returned temporary,
// which lives only until the end of that full expression; the pointer must not be stored.
QByteArray macroKey(const QString &name, const char *suffix)
{
    return name.toLatin1() + suffix;
}

} // namespace

ConsoleWidget::ConsoleWidget(ProtocolMsgCallback *messages, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_container(new QWidget(this))
{
    m_container->setObjectName(QStringLiteral("container"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_container);
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);

    m_text = new QPlainTextEdit(m_container);
    m_text->setObjectName(QStringLiteral("teConsole"));
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    // A machine talking for hours must not grow the console without end.
    m_text->setMaximumBlockCount(MaxLines);
    m_entry = new ConsoleLineEdit(m_container);
    m_entry->setObjectName(QStringLiteral("leCommand"));
    m_verbose = new QCheckBox(m_container);
    m_verbose->setObjectName(QStringLiteral("cbVerbose"));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // Three buttons to a row: button 4 lands in row 1, column 1. The object name ties each button
    // to its on_pbMacro_N_clicked slot, so a higher MacroCount also needs further slots.
    for (int i = 0; i < MacroCount; ++i) {
        m_macros[i] = new QPushButton(tr("Macro %1").arg(i), m_container);
        m_macros[i]->setObjectName(QStringLiteral("pbMacro_%1").arg(i));
        grid->addWidget(m_macros[i], i / 3, i % 3);
    }
    layout->addWidget(m_text, 1);
    layout->addWidget(m_entry);
    layout->addWidget(m_verbose);
    layout->addLayout(grid);
    connect(m_entry, &QLineEdit::returnPressed, this, &ConsoleWidget::sendCommandLine);
    // A view at its foot stays there through every change of its range: new lines, and the new
    // size of a dock brought forward from behind a tab (which moves it out of sight, unhidden).
    QScrollBar *bar = m_text->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_following)
            bar->setValue(maximum);
    });
    // A range that grows leaves the value alone, so new lines do not end the following; a move
    // does. With a maximum of 100, scrolling to 80 clears the flag and returning to 100 sets it.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_following = value >= bar->maximum(); });
    // Connects the on_... slots by object name, so it has to come after the children are created
    // and named.
    QMetaObject::connectSlotsByName(this);
    retranslate();
    refreshMacroButtons();
}

QLineEdit *ConsoleWidget::commandEntry() const
{
    return m_entry;
}

void ConsoleWidget::retranslate()
{
    // The title is set only when the direct parent is the console's dock; under another parent the
    // window title stays untouched.
    if (auto *dock = qobject_cast<QWidget *>(parent()))
        if (dock->objectName() == QLatin1String("dwConsole"))
            dock->setWindowTitle(tr("Console"));
    m_entry->setPlaceholderText(tr("(type commands here)"));
    m_verbose->setText(tr("Show all"));
    m_verbose->setToolTip(tr("Show all commands send to the controller"));
    for (QPushButton *b : m_macros)
        b->setToolTip(tr("User Macro - Right-click to change"));
}

void ConsoleWidget::appendLine(const QString &text, bool error)
{
    QScrollBar *bar = m_text->verticalScrollBar();
    // Taken before the insertion, which can move the scroll bar and so change the flag through
    // valueChanged.
    const bool following = m_following;
    // Inserted as text with a colour, never as markup: machine lines can hold '<' and '&'.
    QTextCharFormat format;
    format.setForeground(error ? QColor(139, 0, 0) : m_text->palette().color(QPalette::Text));
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which the first line fills; a new block there would
    // leave a blank line on top.
    if (!m_text->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    if (following)
        bar->setValue(bar->maximum());
}

void ConsoleWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_following)
        return;
    // The lines that came while hidden are laid out once the text is shown.
    QScrollBar *bar = m_text->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Once more from the event loop, since the range may still change after this event. With
    // m_text as context, the call is dropped if the text goes first.
    QTimer::singleShot(0, m_text, [bar] { bar->setValue(bar->maximum()); });
}

bool ConsoleWidget::isSendable(const QString &line)
{
    // Tests UTF-16 units: 'é' (0xE9) passes, '€' (0x20AC) does not, and neither do the surrogates
    // of characters beyond the basic plane. An empty line passes.
    for (const QChar c : line)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// True means refused and already reported, so callers just return.
bool ConsoleWidget::refuseUnsendable(const QString &text)
{
    if (isSendable(text))
        return false;
    if (m_messages)
        m_messages->PostMessage(tr("Not sent: \"%1\" holds characters the controller cannot receive.").arg(text),
                                ProtocolMsgCallback::MsgError);
    return true;
}

// The line is echoed before the machine is looked up, so it shows in the console even when nothing
// takes it. Only a successful send clears the entry; each earlier return leaves the text for
// another try.
void ConsoleWidget::sendCommandLine()
{
    const QString line = m_entry->text();
    if (refuseUnsendable(line))
        return;
    if (m_messages)
        m_messages->PostMessage(line, ProtocolMsgCallback::MsgNormal);
    // Without a machine the line stays, to be sent once one is connected.
    Protocol *p = UserCommandProtocol(tr("a console line"));
    if (!p)
        return;
    // Refused, the line stays too: the echo above alone would read as sent.
    if (p->IsBusy()) {
        sayNotTaken(true);
        return;
    }
    if (!p->SendRawCommand(line.toLatin1() + '\n', false)) {
        // Busy is asked afresh, as the send can fail on a machine that was free a moment ago or
        // for some other reason.
        sayNotTaken(p->IsBusy());
        return;
    }
    m_entry->clear();
}

void ConsoleWidget::sayNotTaken(bool busy)
{
    // The words of the job buttons.
    const QString text = busy ? tr("The machine is busy and did not take this command: wait until it is done, "
                                   "or press Stop")
                              : tr("The machine did not take this command");
    // The callback is optional, and calling an empty std::function would throw.
    if (showStatus)
        showStatus(text);
    if (m_messages)
        m_messages->PostMessage(text, ProtocolMsgCallback::MsgNormal);
}

void ConsoleWidget::setInputEnabled(bool on)
{
    m_container->setEnabled(on);
}

QStringList ConsoleWidget::macroLabels() const
{
    QStringList labels;
    for (int i = 0; i < MacroCount; ++i) {
        // The default is in place before the lookup, so a device without a stored label still
        // yields "Macro0" to "Macro5", and the list has MacroCount entries even with no device.
        QString label = tr("Macro%0").arg(i);
        if (CurrentDevice)
            CurrentDevice->GetString(macroKey(QStringLiteral("Macro%1").arg(i), "_Label").constData(), label);
        labels.append(label);
    }
    return labels;
}

void ConsoleWidget::refreshMacroButtons()
{
    // Without a device or protocol the buttons keep the texts they had.
    if (!CurrentDevice || !CurrentProtocol)
        return;
    const QStringList labels = macroLabels();
    for (int i = 0; i < MacroCount; ++i)
        m_macros[i]->setText(labels.at(i));
}

// An absent or empty macro ends quietly. Otherwise the connection is checked before the
// characters, so an idle but disconnected machine gives the "did not take" message rather than the
// busy one.
void ConsoleWidget::runMacro(const QString &name)
{
    Protocol *p = UserCommandProtocol(tr("a console macro"));
    if (!CurrentDevice || !p)
        return;
    QString contents;
    if (!CurrentDevice->GetString(macroKey(name, "_Content").constData(), contents) || contents.isEmpty())
        return;
    if (p->IsBusy() || !p->IsConnected()) {
        sayNotTaken(p->IsBusy());
        return;
    }
    if (refuseUnsendable(contents))
        return;
    const QByteArray bytes = contents.toLatin1();
    // '$' commands are the controller's own, which a job block would not pass on.
    bool taken = true;
    // One '$' anywhere decides for the whole macro: "G0 X0\n" goes out as a job, where 0 means
    // taken, while "$H\nG0 X0\n" is queued as a command on a G-code protocol.
    if (!bytes.contains('$'))
        taken = p->SendJob(bytes, 0, true) == 0;
    else if (p->IsGCodeBased())
        taken = p->QueueCommand(bytes);
    if (!taken)
        sayNotTaken(p->IsBusy());
}

void ConsoleWidget::editMacro(const QString &name)
{
    if (!CurrentDevice || !CurrentProtocol)
        return;
    QString label = name;
    QString contents;
    CurrentDevice->GetString(macroKey(name, "_Label").constData(), label);
    CurrentDevice->GetString(macroKey(name, "_Content").constData(), contents);
    ConsoleMacro dialog(this);
    dialog.label = label;
    dialog.contents = contents;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The device may have gone while the dialog was open.
    if (!CurrentDevice)
        return;
    // A cleared label field keeps the former label, so the button does not end up blank.
    if (!dialog.label.isEmpty())
        label = dialog.label;
    contents = dialog.contents;
    // The last command needs its line end too: "M5" is stored as "M5\n", while text already ending
    // in a newline is left alone.
    if (!contents.endsWith(QLatin1Char('\n')))
        contents += QLatin1Char('\n');
    CurrentDevice->SetString(macroKey(name, "_Label").constData(), label);
    CurrentDevice->SetString(macroKey(name, "_Content").constData(), contents);
    refreshMacroButtons();
}

void ConsoleWidget::on_pbMacro_0_clicked() { runMacro(QStringLiteral("Macro0")); }
void ConsoleWidget::on_pbMacro_1_clicked() { runMacro(QStringLiteral("Macro1")); }
void ConsoleWidget::on_pbMacro_2_clicked() { runMacro(QStringLiteral("Macro2")); }
void ConsoleWidget::on_pbMacro_3_clicked() { runMacro(QStringLiteral("Macro3")); }
void ConsoleWidget::on_pbMacro_4_clicked() { runMacro(QStringLiteral("Macro4")); }
void ConsoleWidget::on_pbMacro_5_clicked() { runMacro(QStringLiteral("Macro5")); }

void ConsoleWidget::on_cbVerbose_stateChanged(int arg1)
{
    // Qt passes 0 for unchecked and 2 for checked.
    if (CurrentProtocol)
        CurrentProtocol->SetConsoleEcho(arg1 != 0);
}

// The caller owns the menu although it has a parent; deleting it early also takes it off the
// parent's child list. "Copy" is enabled by the selection at this moment, so a menu is built for
// each request.
std::unique_ptr<QMenu> ConsoleWidget::consoleMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    QAction *copy = menu->addAction(tr("Copy"), m_text, &QPlainTextEdit::copy);
    copy->setEnabled(m_text->textCursor().hasSelection());
    menu->addAction(tr("Select All"), m_text, &QPlainTextEdit::selectAll);
    menu->addAction(tr("Clear Console"), m_text, &QPlainTextEdit::clear);
    return menu;
}

void ConsoleWidget::on_teConsole_customContextMenuRequested(const QPoint &)
{
    // The temporary pointer lives to the end of this statement, so the menu outlasts its exec().
    consoleMenu()->exec(QCursor::pos());
}

// The delete keys the machine's lines, the switch and the macro buttons let pass end here: the
// window would take them for the design's selection.
void ConsoleWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reached by right-clicks the child under the pointer did not handle itself. That child is
// compared with the macro buttons, and the event is accepted even without a match, so it does not
// travel on to the parent.
void ConsoleWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QWidget *under = childAt(event->pos());
    for (int i = 0; i < MacroCount; ++i)
        if (under == m_macros[i])
            editMacro(QStringLiteral("Macro%1").arg(i));
    event->accept();
}
