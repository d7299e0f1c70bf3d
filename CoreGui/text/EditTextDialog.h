#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QGroupBox;
class QTextOptions;
class QTimer;
class TextShape;
class ZTTextEdit;

// Edits one text's string over several lines with its font and layout options while the canvas
// follows. The main window makes the one undo step of the edit (OK) or restores the text from
// savedCopy (Cancel) when the dialog finishes.
class EditTextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditTextDialog(QWidget *parent = nullptr);
    ~EditTextDialog() override;

    // Binds the text to edit; called once before the dialog is shown.
    void setTextShape(TextShape *shape);

    bool eventFilter(QObject *watched, QEvent *event) override;

    TextShape *shape = nullptr;
    TextShape *savedCopy = nullptr; // owned
    QString openingText;
    ZTTextEdit *textEdit = nullptr;
    QTextOptions *txtOptions = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QTimer *renderTimer = nullptr;

public slots:
    void on_buttonBox_accepted();
    void on_textEdit_textChanged();
    void on_buttonBox_rejected();
    void on_render_timer();

private:
    bool savedQuickPreview = false;
};
