/*
 * Builds the program's modal boxes on the stack, runs them and turns the pressed button into a
 * bool or an index. The functions named after a kind of message pick a picture and pass the work
 * on to ShowMessage(), ShowTwoButtonMessage() or ShowChoice(). Wherever a box or a text prompt
 * would open, an active DialogScript is asked first and answers in its place, so no window
 * appears. The pictures live in one shared set that is loaded on first need.
 */
#include "MessageBoxes.h"

#include "DialogScript.h"
#include "ProgramPointers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>

namespace {

struct MessageIcons
{
    // Set after the five loads whether or not they succeeded, so a picture that failed to load
    // stays null and is not tried again.
    bool loaded = false;
    QPixmap information, question, warning, critical, success;
};

// The set is created on the first call, not at program start, because a QPixmap needs the
// application object to exist.
MessageIcons &icons()
{
    static MessageIcons instance;
    return instance;
}

// Free functions have no tr(), so the translation context is named here; it has to match the
// context in the translation files.
QString translate(const char *text)
{
    return QCoreApplication::translate("MessageBoxes", text);
}

// With neither a parent nor a main window the cast gives null, and the box opens without a parent.
QWidget *defaultParent(QWidget *parent)
{
    return parent ? parent : qobject_cast<QWidget *>(CurrentMainWindow);
}

void prepareBox(QMessageBox &box, const QString &title, const QString &text, const QPixmap &picture)
{
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowModality(Qt::ApplicationModal);
    // The order matters: setIcon() replaces the box's pixmap, so calling it after setIconPixmap()
    // would remove the picture.
    box.setIcon(QMessageBox::NoIcon);
    box.setIconPixmap(picture);
    box.setWindowTitle(title);
    box.setText(text);
}

// QMessageBox sizes itself from its contents; a spacer row is the reliable way to widen it.
void setMinimumBoxWidth(QMessageBox &box, int width)
{
    // Rows count from 0, so rowCount() is the index of a new row below the existing ones, and the
    // spacer spans all columns. If the box's layout is not a grid, the width stays as it is.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The key works without Alt, in addition to the mnemonic in the button's text, and stays the same
// when that text is translated. The shortcut is a child of the box and is deleted with it.
void addKeyShortcut(QMessageBox &box, Qt::Key key, QPushButton *button)
{
    auto *shortcut = new QShortcut(QKeySequence(key), &box);
    QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
}

// Loads before it looks up, because MessageIcon() itself loads nothing and would give a null
// pixmap on first use.
QPixmap pictureOf(MessagePicture picture)
{
    LoadMessageIcons();
    return MessageIcon(picture);
}

} // namespace

// Later calls return at once, so it can be called early to load the pictures ahead of the first
// box or left to pictureOf().
void LoadMessageIcons()
{
    MessageIcons &i = icons();
    if (i.loaded)
        return;
    i.information.load(QStringLiteral(":/res/icons/icoAlertInformation64.png"));
    i.question.load(QStringLiteral(":/res/icons/icoAlertQuestion64.png"));
    i.warning.load(QStringLiteral(":/res/icons/icoAlertWarning64.png"));
    i.critical.load(QStringLiteral(":/res/icons/icoAlertCritical64.png"));
    i.success.load(QStringLiteral(":/res/icons/icoAlertTick64.png"));
    i.loaded = true;
}

bool MessageIconsLoaded()
{
    return icons().loaded;
}

// Gives a null pixmap for MessagePicture_None, and for the other pictures as long as
// LoadMessageIcons() has not run.
QPixmap MessageIcon(MessagePicture picture)
{
    const MessageIcons &i = icons();
    switch (picture) {
    case MessagePicture_Information: return i.information;
    case MessagePicture_Question: return i.question;
    case MessagePicture_Warning: return i.warning;
    case MessagePicture_Critical: return i.critical;
    case MessagePicture_Success: return i.success;
    case MessagePicture_None: break;
    }
    return QPixmap();
}

bool ShowMessage(const QString &title, const QString &text, const QPixmap &picture, bool yesNo,
                 bool defaultYes, QWidget *parent)
{
    // Any nonzero answer of the script counts as Yes; a box without a question is only noted.
    if (DialogScript *script = DialogScript::active())
        return yesNo ? script->takeMessageAnswer(QStringLiteral("question"), title, text, 0) != 0
                     : script->note(title, text);
    QMessageBox box(defaultParent(parent));
    prepareBox(box, title, text, picture);
    // A box with only an OK button answers true however it is closed, so the result means
    // something only with yesNo.
    if (!yesNo) {
        box.addButton(QMessageBox::Ok);
        box.exec();
        return true;
    }
    QPushButton *yes = box.addButton(translate("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(translate("&No"), QMessageBox::NoRole);
    addKeyShortcut(box, Qt::Key_Y, yes);
    addKeyShortcut(box, Qt::Key_N, no);
    box.setDefaultButton(defaultYes ? yes : no);
    // Escape and the close button count as No, whichever button is the default for Enter.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

bool ShowTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                          const QPixmap &picture, bool defaultOk, QWidget *parent)
{
    if (DialogScript *script = DialogScript::active())
        return script->takeMessageAnswer(QStringLiteral("message"), title, text, 0) != 0;
    QMessageBox box(defaultParent(parent));
    prepareBox(box, title, text, picture);
    QPushButton *ok = box.addButton(translate("&Ok"), QMessageBox::AcceptRole);
    QPushButton *other = box.addButton(otherText, QMessageBox::RejectRole);
    // The caller's text gets 20 pixels more than the button asks for: a hint of 90 gives a minimum
    // width of 110.
    other->setMinimumWidth(other->sizeHint().width() + 20);
    // Only the first button has a letter key, since the text of the other one comes from the
    // caller.
    addKeyShortcut(box, Qt::Key_O, ok);
    box.setDefaultButton(defaultOk ? ok : other);
    // Escape and the close button count as Ok here and return true, unlike in ShowMessage(), where
    // they give the negative answer.
    box.setEscapeButton(ok);
    setMinimumBoxWidth(box, 400);
    box.exec();
    return box.clickedButton() == ok;
}

namespace {

// A box of accepting buttons only ignores Escape and its close button and holds the keyboard;
// this one lets both end it without a choice.
class ChoiceBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // reject() ends the box without a clicked button, which ShowChoice() reports as -1.
        if (event->matches(QKeySequence::Cancel))
            reject();
        else
            QMessageBox::keyPressEvent(event);
    }
    // Goes past QMessageBox::closeEvent(), which ignores the event when the box has no escape
    // button.
    void closeEvent(QCloseEvent *event) override { QDialog::closeEvent(event); }
};

} // namespace

int ShowChoice(const QString &title, const QString &text, const QString &first, const QString &second,
               const QString &third, int defaultIndex, const QPixmap &picture, QWidget *parent)
{
    // With a script active its answer is returned unchanged as the index.
    if (DialogScript *script = DialogScript::active())
        return script->takeMessageAnswer(QStringLiteral("choice"), title, text, -1);
    ChoiceBox box(defaultParent(parent));
    prepareBox(box, title, text, picture);
    // An empty third text makes a box of two buttons.
    QPushButton *buttons[3] = {box.addButton(first, QMessageBox::AcceptRole),
                               box.addButton(second, QMessageBox::AcceptRole),
                               third.isEmpty() ? nullptr : box.addButton(third, QMessageBox::AcceptRole)};
    // Index 1 names the third button and 2 the second, as callers have always passed them.
    if (defaultIndex == 0)
        box.setDefaultButton(buttons[0]);
    else if (defaultIndex == 1)
        box.setDefaultButton(buttons[2]);
    else if (defaultIndex == 2)
        box.setDefaultButton(buttons[1]);
    setMinimumBoxWidth(box, 500);
    box.exec();
    // The result counts the buttons in the order they were added, unlike defaultIndex: the third
    // button answers 2 but is made the default by 1. The null test matters in a box of two
    // buttons, where Escape leaves clickedButton() null; without it the missing third button would
    // match and the answer would be 2 instead of -1.
    for (int k = 0; k < 3; ++k)
        if (buttons[k] && box.clickedButton() == buttons[k])
            return k;
    return -1;
}

namespace {

// A box of one of the program's pictures; a dialog script records which picture it would show.
bool showPictured(const QString &title, const QString &text, MessagePicture picture, bool yesNo, bool defaultYes,
                  QWidget *parent)
{
    // The script is asked here although ShowMessage() asks it too, because ShowMessage() receives
    // only a pixmap and cannot tell which picture it is. With a script active the pictures are not
    // loaded either.
    if (DialogScript *script = DialogScript::active())
        return yesNo ? script->takeMessageAnswer(QStringLiteral("question"), title, text, 0, picture) != 0
                     : script->note(title, text, picture);
    return ShowMessage(title, text, pictureOf(picture), yesNo, defaultYes, parent);
}

} // namespace

bool ShowInfoMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_Information, yesNo, defaultYes, parent);
}

bool ShowQuestionMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_Question, yesNo, defaultYes, parent);
}

bool ShowWarningMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_Warning, yesNo, defaultYes, parent);
}

bool ShowCriticalMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_Critical, yesNo, defaultYes, parent);
}

bool ShowSuccessMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_Success, yesNo, defaultYes, parent);
}

// MessagePicture_None leads to a null pixmap, so the box shows text only.
bool ShowPlainMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes, QWidget *parent)
{
    return showPictured(title, text, MessagePicture_None, yesNo, defaultYes, parent);
}

// Does not go through showPictured(), so a script is not told the picture, and the pictures are
// loaded even when a script answers.
bool ShowWarningTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                                 bool defaultOk, QWidget *parent)
{
    return ShowTwoButtonMessage(title, text, otherText, pictureOf(MessagePicture_Warning), defaultOk, parent);
}

bool ShowCriticalTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                                  bool defaultOk, QWidget *parent)
{
    return ShowTwoButtonMessage(title, text, otherText, pictureOf(MessagePicture_Critical), defaultOk, parent);
}

// The default index passes through unchanged, so 1 makes the third button the default and 2 the
// second, while the answer counts in button order.
int ShowQuestionChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                       const QString &third, int defaultIndex, QWidget *parent)
{
    return ShowChoice(title, text, first, second, third, defaultIndex, pictureOf(MessagePicture_Question), parent);
}

int ShowWarningChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                      const QString &third, int defaultIndex, QWidget *parent)
{
    return ShowChoice(title, text, first, second, third, defaultIndex, pictureOf(MessagePicture_Warning), parent);
}

int ShowCriticalChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                       const QString &third, int defaultIndex, QWidget *parent)
{
    return ShowChoice(title, text, first, second, third, defaultIndex, pictureOf(MessagePicture_Critical), parent);
}

QString AskText(const QString &title, const QString &label, const QString &text, QWidget *parent)
{
    // The script gets the title and label but not the starting text.
    if (DialogScript *script = DialogScript::active())
        return script->takeTextAnswer(title, label);
    bool ok = false;
    const QString typed = QInputDialog::getText(defaultParent(parent), title, label, QLineEdit::Normal, text, &ok);
    // Cancelling discards what was typed. A caller that tests only isEmpty() cannot tell this from
    // an accepted blank line.
    return ok ? typed : QString();
}
