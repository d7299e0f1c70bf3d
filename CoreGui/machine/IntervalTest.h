#pragma once

#include <QDialog>
#include <QVector>

class CutSetting;
class DeviceProfile;
class PatternOutputHost;
class Rect2;
class Shape;
class QShowEvent;

namespace Ui {
class IntervalTest;
}

// The "Interval Test" dialog: a grid of filled squares, each scanned at another line interval
// and labelled with it, built outside the project document and handed to the window's job
// output or framing.
class IntervalTest : public QDialog
{
    Q_OBJECT

public:
    explicit IntervalTest(QWidget *parent = nullptr);
    ~IntervalTest() override;

    void setDevice(DeviceProfile *d) { m_device = d; }
    void setHost(PatternOutputHost *h) { m_host = h; }

    // Replaces the pattern; returns the union of its shapes' bounds.
    Rect2 generatePattern();
    void outputPattern(int mode);
    void clearPattern();

    // Owned by the dialog; square i at 2i, its label at 2i + 1.
    const QVector<Shape *> &shapes() const { return m_shapes; }
    const QVector<CutSetting *> &cutSettings() const { return m_cutSettings; }

protected:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_IntervalTest_accepted();
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbSend_clicked();

private:
    void loadSettings();

    Ui::IntervalTest *ui;
    DeviceProfile *m_device = nullptr;
    PatternOutputHost *m_host = nullptr;
    bool m_firstShow = true;
    QVector<Shape *> m_shapes;
    QVector<CutSetting *> m_cutSettings;
};
