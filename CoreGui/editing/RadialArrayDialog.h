#pragma once

#include "RadialArrayParams.h"

#include <QDialog>

#include <memory>

class Prefs;

namespace Ui {
class RadialArrayDialog;
}

// Repeats the selection around a centre over a full circle or an arc. The copies are real
// shapes shown live in the document; the window's close callback turns an accepted preview
// into undo steps, and Cancel or destruction takes it out again.
class RadialArrayDialog : public QDialog
{
    Q_OBJECT

public:
    // The preferences give the starting values and keep the accepted ones; null: the defaults.
    explicit RadialArrayDialog(Prefs *prefs, QWidget *parent = nullptr);
    ~RadialArrayDialog() override;

    Prefs *prefs() const { return m_prefs; }

    // The sources and the copies of the last preview, which the close callback takes over.
    RadialArrayParams &params() { return m_params; }

public slots:
    void accept() override;
    // Takes the preview copies out of the document and deletes them.
    void on_buttonBox_rejected();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_sbStart_valueChanged(double);
    void on_sbEnd_valueChanged(double end);
    void on_sbStep_valueChanged(double);
    void on_sbCopies_valueChanged(int);
    void on_sbCenterX_valueChanged(double);
    void on_sbCenterY_valueChanged(double);
    void on_cbUseLastSelected_clicked(bool);
    void on_cbRotateObjects_clicked(bool);
    void on_cbIncVariableText_stateChanged(int);
    void on_sbIncrementBy_valueChanged(int);

private:
    void loadSettings();
    void updatePreview();
    // The step box follows start, end and count without rebuilding anything.
    void showStep();

    std::unique_ptr<Ui::RadialArrayDialog> ui;
    RadialArrayParams m_params;
    Prefs *m_prefs = nullptr;
    bool m_updating = false;
};
