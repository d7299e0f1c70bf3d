/*
 * Declares a widget that joins two numeric entries and keeps its own copy of both values beside
 * the rounded text in the fields. Callers fill it through the setters and hear of finished edits
 * through the listener.
 */
#pragma once

#include <QWidget>

#include <memory>

class QNumEntry;
class QXYControlChange;
namespace Ui {
class QXYControl;
}

// A pair of numeric entries for an X and a Y value with clickable captions and unit suffixes.
class QXYControl : public QWidget
{
    Q_OBJECT
public:
    explicit QXYControl(QWidget *parent = nullptr, QXYControlChange *listener = nullptr);
    ~QXYControl() override;

    void setListener(QXYControlChange *listener) { m_listener = listener; }
    void setRange(float minimum, float maximum, float step, int decimals, int which);
    void setUnits(int mode);
    void setSuffix(const QString &text);
    void setLabels(const QString &xText, const QString &yText);
    void setValues(float x, float y, int units);
    void setComponent(float value, bool isY);

    // The last value set or reported, so text still being typed does not show here.
    float xValue() const { return m_x; }
    float yValue() const { return m_y; }
    // The entry belongs to this control; callers must not delete it.
    QNumEntry *xEntry() const;
    QNumEntry *yEntry() const;

public slots:
    void XClicked();
    void YClicked();

private slots:
    void on_sbX_editingFinished();
    void on_sbY_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void entryFinished(QNumEntry *entry, bool isX);

    std::unique_ptr<Ui::QXYControl> ui;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_updating = false;
    // Not owned: it must outlive the control or be replaced through setListener().
    QXYControlChange *m_listener = nullptr;
    bool m_firstShow = true;
};
