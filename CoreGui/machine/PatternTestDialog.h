#pragma once

#include <QDialog>
#include <QVector>

class CutSetting;
class DeviceProfile;
class PatternOutputHost;
class Prefs;
class Shape;
class QShowEvent;

// What the test-pattern dialogs share: the device that keeps their settings, the window that
// runs or frames their pattern, and the pattern itself, whose shapes and layers the dialog owns
// and builds outside the project document. Settings are loaded at the first show.
class PatternTestDialog : public QDialog
{
    Q_OBJECT

public:
    ~PatternTestDialog() override;

    void setDevice(DeviceProfile *d) { m_device = d; }
    void setHost(PatternOutputHost *h) { m_host = h; }
    // The window's preferences: the beginner mode and mirror flags, and the output options the
    // pattern turns off while it goes out.
    void setPrefs(Prefs *p) { m_prefs = p; }

    void clearPattern();
    const QVector<Shape *> &shapes() const { return m_shapes; }
    const QVector<CutSetting *> &cutSettings() const { return m_cutSettings; }

protected:
    explicit PatternTestDialog(QWidget *parent);

    void showEvent(QShowEvent *ev) override;
    virtual void loadSettings() = 0;

    DeviceProfile *m_device = nullptr;
    PatternOutputHost *m_host = nullptr;
    Prefs *m_prefs = nullptr;
    QVector<Shape *> m_shapes;
    QVector<CutSetting *> m_cutSettings;

private:
    bool m_firstShow = true;
};
