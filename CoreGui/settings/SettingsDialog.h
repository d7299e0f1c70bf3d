#pragma once

#include <QDialog>

#include <functional>

class Prefs;
class QDoubleSpinBox;
class Ui_SettingsDialog;

// The preferences dialog: fills its tabs from the program's preferences and writes them back on
// OK; units, move increments, node and icon size, the font size and the SHX folder act at once.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // What the dialog asks of the main window while it is open.
    struct WindowActions
    {
        std::function<void(int step)> setToolbarIconSize;
        std::function<void(float pixels)> applyUiFontSize;
        std::function<bool()> reloadShxFonts;
    };

    // Shows and edits the given preferences.
    SettingsDialog(Prefs *prefs, QWidget *parent = nullptr, WindowActions window = WindowActions());
    ~SettingsDialog() override;

    Ui_SettingsDialog *form() const { return ui; }

    // The slider position of a curve tolerance in millimetres and back.
    static int curveQualityPosition(float toleranceMm);
    static float curveQualityTolerance(int position);

private slots:
    void on_hsCurveQuality_valueChanged(int value);
    void on_buttonBox_accepted();
    void on_rbMmMin_clicked();
    void on_rbMmSec_clicked();
    void on_rbInSec_clicked();
    void on_rbInMin_clicked();
    void on_rbMixedUnitsSec_clicked();
    void on_rbMixedUnitsMin_clicked();
    void UpdateUnits(int newUnit);
    void on_sbControlIncrement_valueChanged(double arg1);
    void on_sbNormalIncrement_valueChanged(double arg1);
    void on_sbShiftIncrement_valueChanged(double arg1);
    void on_hsNodeSize_valueChanged(int value);
    void on_hsIconSize_valueChanged(int value);
    void on_hsFontSize_valueChanged(int value);
    void on_hsFontSize_sliderReleased();
    void on_pbSetSHXPath_clicked();
    void on_pbClearSHXFonts_clicked();

private:
    // A stored value and what its control showed once filled. While the control still shows
    // that, OK stores the stored value itself: a value shown in other units or rounded to the
    // control's steps comes back unchanged. A stored value outside the control's range is not
    // kept, so the control's clamp stands.
    struct KeptValue
    {
        float stored = 0.0f;
        double shown = 0.0;
        bool kept = false;
    };

    void fill();
    void store();
    void setupGridBoxes();
    void fillKept(QDoubleSpinBox *box, KeptValue &keep, float stored, float scale);
    float keptResult(QDoubleSpinBox *box, const KeptValue &keep, float scale) const;
    void rescale(QDoubleSpinBox *box, KeptValue &keep, double oldShown, float oldScale);
    void fillFontHeight();
    void fillIncrements();
    void storeIncrement(float &member, double shown);
    void showShxPath();
    void reloadShxFonts();

    Ui_SettingsDialog *ui = nullptr;
    Prefs *m_prefs = nullptr;
    WindowActions m_window;
    int m_nodeCursorSize = 0;
    bool m_filling = false;
    KeptValue m_autoSave, m_fontHeight, m_gridSpacing, m_gridSnap, m_clickSel, m_objSnap, m_autoClose, m_outputTol;
};
