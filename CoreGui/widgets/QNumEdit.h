#pragma once

#include <QFrame>

#include <memory>

class QNumEditChange;
namespace Ui {
class QNumEdit;
}

// A caption and a spin box in a small frame that reports finished edits to its listener.
class QNumEdit : public QFrame
{
    Q_OBJECT
public:
    explicit QNumEdit(QWidget *parent = nullptr, QNumEditChange *listener = nullptr);
    ~QNumEdit() override;

    void setListener(QNumEditChange *listener) { m_listener = listener; }
    void setCaption(const QString &text);
    void setDecimals(int decimals);
    void setRange(double minimum, double maximum);
    void setValue(double value);
    double value() const;

private slots:
    void on_sbValue_editingFinished();
    void on_sbValue_valueChanged(double arg1);

private:
    std::unique_ptr<Ui::QNumEdit> ui;
    QNumEditChange *m_listener = nullptr;
    QString m_recordedText;
    bool m_updating = false;
};
