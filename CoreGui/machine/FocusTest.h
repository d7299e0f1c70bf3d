#pragma once

#include <QDialog>
#include <QVector>

class CutSetting;
class DeviceProfile;
class PatternOutputHost;
class Protocol;
class Rect2;
class Shape;
class QShowEvent;

namespace Ui {
class FocusTest;
}

// The "Focus Test" dialog: a row of short lines, each cut at another Z height and labelled with
// it, built outside the project document and handed to the window's job output or framing.
class FocusTest : public QDialog
{
    Q_OBJECT

public:
    explicit FocusTest(QWidget *parent = nullptr);
    ~FocusTest() override;

    void setProtocol(Protocol *p) { m_protocol = p; }
    void setDevice(DeviceProfile *d) { m_device = d; }
    void setHost(PatternOutputHost *h) { m_host = h; }

    // Replaces the pattern; returns the union of its shapes' bounds.
    Rect2 generatePattern();
    void outputPattern(const Rect2 &bounds, int mode);
    void clearPattern();

    // Owned by the dialog; line i at 2i, its label at 2i + 1.
    const QVector<Shape *> &shapes() const { return m_shapes; }
    const QVector<CutSetting *> &cutSettings() const { return m_cutSettings; }

protected:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_pbPreview_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbFrame_clicked();
    void on_FocusTest_accepted();
    void on_cbHighPowerLaser_stateChanged(int arg1);

private:
    void loadSettings();
    // High power labels are perforated, so a non-G-code controller's layer count limits the steps.
    void applyStepLimit();

    Ui::FocusTest *ui;
    Protocol *m_protocol = nullptr;
    DeviceProfile *m_device = nullptr;
    PatternOutputHost *m_host = nullptr;
    bool m_firstShow = true;
    QVector<Shape *> m_shapes;
    QVector<CutSetting *> m_cutSettings;
};
