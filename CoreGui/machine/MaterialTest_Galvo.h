#pragma once

#include "MaterialTestGenerator.h"
#include "PatternTestDialog.h"

#include <QVariantMap>

#include <array>
#include <functional>

class CutSetting;
class CutSettingEditBase;
class GroupShape;
class Protocol;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class UndoManager;

// The "Material Test Generator": a grid of cells in which two cut parameters vary, labelled
// with their values, built outside the project document and handed to the window's output or
// framing; its set-ups are kept as presets.
class MaterialTest_Galvo : public PatternTestDialog
{
    Q_OBJECT

public:
    explicit MaterialTest_Galvo(QWidget *parent = nullptr);
    ~MaterialTest_Galvo() override;

    void setProtocol(Protocol *p) { m_protocol = p; }
    // The program-wide base settings of the cells, the texts and the border; not owned.
    void setBaseSettings(CutSetting *material, CutSetting *text, CutSetting *border);
    // Null: the program's undo history.
    void setUndoManager(UndoManager *u) { m_undo = u; }

    void generateTest();
    void clearGenerated();
    void runTest(int mode);
    void outputTest(const Rect2 &bounds, int mode);
    GroupShape *result() const { return m_result; }
    MaterialTestLayout layout() const;

    bool loadPresets();
    void fillPresetList();
    bool saveUserPresets();
    QVariantMap userPresets() const { return m_userPresets; }
    QVariantMap builtInPresets() const { return m_builtInPresets; }
    // Where the user presets live; the presets folder unless set.
    QString userPresetPath;

    // Runs a cut settings editor modally; tests answer it in place of a user.
    std::function<int(CutSettingEditBase &)> runEditor;

private slots:
    void on_cbYParam_currentIndexChanged(int index);
    void on_cbXParam_currentIndexChanged(int index);
    void on_sbYSize_valueChanged(double);
    void on_sbXSize_valueChanged(double);
    void on_sbYCount_valueChanged(int);
    void on_sbXCount_valueChanged(int);
    void on_sbYMin_valueChanged(double);
    void on_sbYMax_valueChanged(double);
    void on_sbXMin_valueChanged(double);
    void on_sbXMax_valueChanged(double);
    void on_sbSupportHeight_valueChanged(double value);
    void on_sbMaterialHeight_valueChanged(double value);
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbEditMat_clicked();
    void on_pbEditTextMat_clicked();
    void on_pbEditBorderMat_clicked();
    void on_cbEnableText_stateChanged(int state);
    void on_cbEnableBorder_stateChanged(int state);
    void on_cmbPreset_activated(int index);
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_pbExport_clicked();
    void on_pbImport_clicked();

private:
    void buildForm();
    void loadSettings() override;
    void trimParameter(int number);
    void paramChosen(QComboBox *box, QComboBox *other, QDoubleSpinBox *min, QDoubleSpinBox *max);
    void applyParamRange(const MaterialTestParam &param, QDoubleSpinBox *min, QDoubleSpinBox *max);
    void editCutSetting(CutSetting *setting, bool hide);
    void replaceBase(CutSetting *base, const CutSetting &edited);
    bool isGalvo() const;
    void setBorderLineKind();
    UndoManager &undo() const;
    int paramOf(const QComboBox *box) const;
    QVariantMap currentPreset() const;

    struct Form;
    Form *ui;
    Protocol *m_protocol = nullptr;
    UndoManager *m_undo = nullptr;
    CutSetting *m_material = nullptr;
    CutSetting *m_text = nullptr;
    CutSetting *m_border = nullptr;
    GroupShape *m_result = nullptr;
    bool m_galvoEditor = true;
    bool m_updating = true;
    QVariantMap m_userPresets;
    QVariantMap m_builtInPresets;
};
