#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVariant>

class Prefs;
class Protocol;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;

// Turns a commanded and a travelled distance into corrected per-axis calibration values of the
// controller, queued for several axes and written together.
class CalibrateAxis : public QDialog
{
    Q_OBJECT

public:
    CalibrateAxis(const QMap<int, QVariant> &settingsValues, const QMap<QString, quint16> &axisMap,
                  const QMap<QString, QString> &settingNames, Protocol *protocol, QWidget *parent = nullptr);

    // The run-time memory of the last axis and distances; without one the global preferences.
    void setPrefs(Prefs *prefs);

    double newValue(const QString &axis) const { return m_newValues.value(axis); }

public slots:
    void on_cbAxis_currentIndexChanged(int index);
    void on_dsReqDist_valueChanged(double);
    void on_dsActDist_valueChanged(double);
    void on_pbWrite_clicked();
    void on_pbCancel_clicked();

private:
    void selectAxis(const QString &name);
    void updateNewValue();
    void updateDisplay();
    Prefs *prefs() const;

    QMap<int, QVariant> m_settings;
    QMap<QString, quint16> m_axisMap;
    QMap<QString, QString> m_names;
    QMap<QString, double> m_currentValues;
    QMap<QString, double> m_newValues;
    QMap<QString, double> m_actualDistances;
    QString m_axis;
    double m_current = 0.0;
    Protocol *m_protocol;
    Prefs *m_prefs = nullptr;
    bool m_selecting = false;

    QComboBox *cbAxis;
    QLabel *lblCurStepsHeader;
    QLabel *lblCurSteps;
    QDoubleSpinBox *dsReqDist;
    QDoubleSpinBox *dsActDist;
    QLabel *lblNewStepsHeader;
    QLabel *lblNewSteps;
    QListWidget *listChanges;
    QPushButton *pbWrite;
    QPushButton *pbCancel;
};
