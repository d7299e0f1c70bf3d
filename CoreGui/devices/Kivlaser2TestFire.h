#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class DeviceProfile;
class Protocol;
class QDoubleSpinBox;
class QPushButton;
class QShowEvent;

// Fires a Kivlaser's laser continuously at a chosen power, and runs seven G-code macros kept in
// the device profile ("MacroA" to "MacroG", each with "_Label" and "_Content"). However it is
// closed, the laser is switched off.
class Kivlaser2TestFire : public QDialog
{
    Q_OBJECT

public:
    explicit Kivlaser2TestFire(QWidget *parent = nullptr);
    ~Kivlaser2TestFire() override;

    // Not owned; both must outlive the dialog.
    void setProtocol(Protocol *protocol) { m_protocol = protocol; }
    void setDevice(DeviceProfile *device) { m_device = device; }

    // Edits a macro's label and content; false when cancelled. Replaceable for tests.
    std::function<bool(QWidget *parent, QString &label, QString &content)> editMacroText;

    void fireLaser(float power);
    void runMacro(const QString &name);
    void editMacro(const QString &name);
    void refreshMacroButtons();

    static constexpr int MacroCount = 7;
    // "MacroA" to "MacroG".
    static QString macroName(int index);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pbFireLaser_clicked(bool checked);
    void on_sbLaserValue_valueChanged(double arg1);
    void on_pbMacroA_clicked();
    void on_pbMacroB_clicked();
    void on_pbMacroC_clicked();
    void on_pbMacroD_clicked();
    void on_pbMacroE_clicked();
    void on_pbMacroF_clicked();
    void on_pbMacroG_clicked();
    void on_pbMacroA_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroB_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroC_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroD_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroE_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroF_customContextMenuRequested(const QPoint &pos);
    void on_pbMacroG_customContextMenuRequested(const QPoint &pos);

private:
    QString setting(const QString &name, const char *suffix, bool &found) const;

    Protocol *m_protocol = nullptr;
    DeviceProfile *m_device = nullptr;
    QPushButton *m_fire = nullptr;
    QDoubleSpinBox *m_power = nullptr;
    QPushButton *m_macros[MacroCount] = {};
};
