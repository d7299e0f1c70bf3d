#pragma once

#include <QKeySequenceEdit>
#include <QPalette>

class QLineEdit;

// Key-sequence editor whose field turns light green while it has the focus.
class QKeySequenceEditCustom : public QKeySequenceEdit
{
    Q_OBJECT
public:
    explicit QKeySequenceEditCustom(QWidget *parent = nullptr);

    QLineEdit *innerEdit() const { return m_edit; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QPalette m_savedPalette;
};
