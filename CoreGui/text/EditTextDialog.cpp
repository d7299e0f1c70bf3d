/*
 * Keeps a text shape in step with a multi-line editor. Each change in the editor is written to the
 * shape at once with canvasEditActive on, and a timer repeats the write with the flag off once
 * typing rests. setTextShape binds the shape and comes first; without one the slots write no text.
 * The flag is global, so the constructor saves it and the destructor puts it back.
 */
#include "EditTextDialog.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "ZTTextEdit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

EditTextDialog::EditTextDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditTextDialog"));
    resize(762, 320);
    setWindowTitle(tr("Edit Text Shape"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(3, 3, 3, 3);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addLayout(row);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    row->addWidget(group);
    auto *inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(3);
    inner->setContentsMargins(3, 3, 3, 3);
    textEdit = new ZTTextEdit(group);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    QFont editorFont = textEdit->font();
    editorFont.setPointSize(12);
    textEdit->setFont(editorFont);
    inner->addWidget(textEdit);
    txtOptions = new QTextOptions(group);
    txtOptions->setObjectName(QStringLiteral("txtOptions"));
    txtOptions->setFrameShape(QFrame::StyledPanel);
    txtOptions->setFrameShadow(QFrame::Raised);
    inner->addWidget(txtOptions);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSizeConstraint(QLayout::SetMinimumSize);
    buttons->setContentsMargins(-1, 3, -1, 3);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, group);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttons->addWidget(buttonBox);
    inner->addLayout(buttons);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Pairs the on_object_signal slots with the child widgets by object name, so the names must be
    // set by now, and renaming a widget silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(Qt::Window);
    savedQuickPreview = canvasEditActive;
    txtOptions->hideVariableTextControls(true);
    renderTimer = new QTimer(this);
    connect(renderTimer, &QTimer::timeout, this, &EditTextDialog::on_render_timer);
    textEdit->installEventFilter(this);
}

EditTextDialog::~EditTextDialog()
{
    // A render that had not run yet must not leave the quick layout on.
    canvasEditActive = savedQuickPreview;
    delete savedCopy;
}

void EditTextDialog::setTextShape(TextShape *text)
{
    shape = text;
    delete savedCopy;
    // The copy is cloned before the editor is filled, because a change in the editor writes to the
    // bound shape.
    savedCopy = text ? static_cast<TextShape *>(text->clone()) : nullptr;
    if (!text)
        return;
    openingText = text->text;
    textEdit->setPlainText(openingText);
    txtOptions->updateUnits();
    txtOptions->setEnabled(true);
    // False makes the option bar write straight into the text, without an undo step for each
    // change.
    txtOptions->setTextShape(text, false);
    txtOptions->refreshControls();
}

void EditTextDialog::on_textEdit_textChanged()
{
    if (!shape)
        return;
    shape->setText(textEdit->toPlainText());
    canvasEditActive = true;
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Repaint);
    // Starting a running timer begins its wait again: changes at 0, 300 and 600 ms give one
    // render, at 1000 ms.
    renderTimer->start(400);
}

void EditTextDialog::on_render_timer()
{
    // The timer repeats by default, so it has to be stopped here to fire once for each pause.
    renderTimer->stop();
    if (shape)
        shape->setText(textEdit->toPlainText());
    canvasEditActive = false;
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Repaint);
}

void EditTextDialog::on_buttonBox_accepted()
{
    if (shape) {
        const QString typed = textEdit->toPlainText();
        // An emptied editor gives the text its opening string again, so OK does not leave it
        // blank.
        shape->setText(typed.isEmpty() ? openingText : typed);
    }
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_Repaint);
}

// Does not touch the shape, which still holds what was typed; it only asks for a refresh.
void EditTextDialog::on_buttonBox_rejected()
{
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Repaint);
}

// Returning true swallows the key press. Qt reports Shift+Tab as Key_Backtab, so it passes this
// test.
bool EditTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Tab neither types nor moves the focus; Shift+Tab still does.
    if (watched == textEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        return true;
    return QDialog::eventFilter(watched, event);
}
