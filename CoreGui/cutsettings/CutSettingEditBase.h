#pragma once

#include "CutSetting.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QVector>

class DeviceProfile;
class Prefs;
class Protocol;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QDoubleSpinBox;
class QSpinBox;
class QTabBar;
class QToolButton;

// What the line and the galvo cut settings editors share: the working copies of the edited
// layers, the layer palette, the sub-layer tabs, the library link lock and the tab plumbing.
// Each editor has its own form and fills and stores its own controls.
class CutSettingEditBase : public QDialog
{
    Q_OBJECT

public:
    // The preferences say whether the editor runs in beginner mode; null: it does not.
    CutSettingEditBase(const Prefs *prefs, QWidget *parent);
    ~CutSettingEditBase() override;

    // Edits layers of the document, showing layers[index] first. Not owned; only their shape
    // tab settings change while the editor is open.
    void setLayers(QVector<CutSetting *> layers, int index, Protocol *protocol);
    // Edits one setting that belongs to no layer list (a library entry); no palette, no link.
    void setCutSetting(CutSetting *setting, Protocol *protocol);

    void loadCurrent(const CutSetting &copy);
    void fillPalette();
    void rebuildSubLayerTabs(int select);
    void setLinkLocked(bool enabled);
    // The source layers' shape tab settings follow the layer and sub-layer shown.
    void updateTabRecords();

    virtual void loadControls() = 0;
    // Shows the parameter page of the shown sub-layer's type.
    virtual void updateTypePane() = 0;
    // Previews and explains the image mode chosen.
    void updateDitherPreview();

    bool hideOutputAndDefaults = false;
    QVector<CutSetting> cutSettings;
    QVector<CutSetting *> sourceSettings;
    int currentIndex = 0;
    bool loading = false;
    CutSetting current;
    Protocol *protocol = nullptr;
    QPixmap ditherPreviewPixmap;
    QImage ditherPreviewImage;
    QList<QWidget *> linkLockedWidgets;
    bool singleSetting = false;
    bool tabsRebuilding = false;
    int currentSubLayer = 0;
    bool tabMoved = false;
    QIcon iconLine;
    QIcon iconFill;
    QIcon iconOffsetFill;

public slots:
    // Stores every control into current and its sub-layer, then into cutSettings.
    void on_buttonBox_accepted();
    bool ClearTabs();

    void on_lwPalette_currentRowChanged(int currentRow);
    void on_tabCuts_currentChanged(int index);
    void on_tabMoved(int from, int to);
    void on_btnAddSubLayer_clicked();
    void on_btnRemoveSubLayer_clicked();
    void on_btnCloneSubLayer_clicked();
    void on_txtSubLayerName_textChanged(const QString &arg1);
    void on_cbSubOutput_toggled(bool checked);
    void on_pbClearAllTabs_clicked();
    void on_pbUnlink_clicked();

    void on_cbCutMode_currentIndexChanged(int index);
    void on_sbImgDPI_valueChanged(int DPI);
    void on_sbImgInterval_valueChanged(double interval);
    void on_sbLinesPerInch_valueChanged(double arg1);
    void on_sbInterval_valueChanged(double arg1);
    void on_cbImgBiDir_clicked();
    void on_sbImgAngle_valueChanged(int);
    void UpdateScanPattern(bool IsImageScan, bool IsOffset);
    void on_sbAngle_valueChanged(int arg1);
    void on_cbBiDirectional_clicked();
    void on_cbCrossHatch_clicked();
    void on_sbMaxPower_editingFinished();
    void on_sbMinPower_editingFinished();
    void on_cbImgMode_currentIndexChanged(int index);
    void on_sbKerf_valueChanged(double arg1);
    void UpdateKerfLabel(float value);
    void on_cbPassThrough_clicked(bool checked);
    void on_sbRampLength_valueChanged(double arg1);
    void on_sbHalftoneCells_valueChanged(double arg1);
    void on_sbHalftoneAngle_valueChanged(double arg1);

    void UpdateTabsUI();
    void TabsTypeChanged();
    void TabGenChanged(bool tabsEnabled, bool manualTabs, bool clearingTabs = false);
    void TabsUpdateLimits();
    void on_rbTabsAuto_clicked(bool checked);
    void on_rbTabsManual_clicked(bool checked);
    void on_rbTabUseSpacing_clicked();
    void on_rbTabUseCount_clicked();
    void on_sbTabSize_valueChanged(double arg1);
    void on_sbTabSpacing_valueChanged(double arg1);
    void on_sbTabCount_valueChanged(int arg1);
    void on_sbTabCountMax_valueChanged(int arg1);
    void on_cbSkipInner_clicked(bool checked);
    void on_cbTabsLimitMax_clicked(bool checked);
    void on_grp_Tabs_clicked(bool checked);

    void on_pbResetToDefault_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbMakeDefaultForAll_clicked();

protected:
    const Prefs *m_prefs = nullptr;

    // The controls both forms have under the same names; found after the form is set up.
    struct Shared
    {
        QListWidget *lwPalette = nullptr;
        QTabBar *tabCuts = nullptr;
        QToolButton *btnAddSubLayer = nullptr;
        QToolButton *btnCloneSubLayer = nullptr;
        QToolButton *btnRemoveSubLayer = nullptr;
        QLabel *lblSubLayerName = nullptr;
        QLineEdit *txtSubLayerName = nullptr;
        QCheckBox *cbSubOutput = nullptr;
        QGroupBox *grp_Tabs = nullptr;
        QRadioButton *rbTabsAuto = nullptr;
        QRadioButton *rbTabsManual = nullptr;
        QRadioButton *rbTabUseSpacing = nullptr;
        QRadioButton *rbTabUseCount = nullptr;
        QDoubleSpinBox *sbTabSize = nullptr;
        QDoubleSpinBox *sbTabSpacing = nullptr;
        QSpinBox *sbTabCount = nullptr;
        QSpinBox *sbTabCountMax = nullptr;
        QCheckBox *cbTabsLimitMax = nullptr;
        QCheckBox *cbSkipInner = nullptr;
        QLabel *lblMinTabs = nullptr;
        QSpinBox *sbTabCutPower = nullptr;
        QLabel *lblTabWarning = nullptr;
        QLabel *lblTabSize = nullptr;
        QCheckBox *cbPerforationMode = nullptr;
        QDoubleSpinBox *sbPerfCut = nullptr;
        QDoubleSpinBox *sbPerfSkip = nullptr;

        QLabel *lblLinkPath = nullptr;
        QPushButton *pbUnlink = nullptr;
        QFrame *frColor = nullptr;
        QLineEdit *leLayerName = nullptr;
        QComboBox *cbCutMode = nullptr;
        QLabel *lblMinPower = nullptr;
        QDoubleSpinBox *sbMinPower = nullptr;
        QDoubleSpinBox *sbMaxPower = nullptr;
        QDoubleSpinBox *sbKerf = nullptr;
        QDoubleSpinBox *sbSpeed = nullptr;
        QSpinBox *sbNumPasses = nullptr;
        QSpinBox *sbNumPasses_Scan = nullptr;
        QCheckBox *cbFloodFill = nullptr;
        QLabel *lblKerfDir = nullptr;

        QDoubleSpinBox *sbInterval = nullptr;
        QDoubleSpinBox *sbLinesPerInch = nullptr;
        QSpinBox *sbAngle = nullptr;
        QCheckBox *cbBiDirectional = nullptr;
        QCheckBox *cbCrossHatch = nullptr;
        QLabel *lblScanVecPattern = nullptr;
        QLabel *lblRampLength = nullptr;
        QDoubleSpinBox *sbRampLength = nullptr;
        QCheckBox *cbRampOuter = nullptr;
        QRadioButton *rbIndependent = nullptr;
        QRadioButton *rbMergeGroups = nullptr;
        QRadioButton *rbMergeAll = nullptr;

        QCheckBox *cbNegative = nullptr;
        QCheckBox *cbPassThrough = nullptr;
        QComboBox *cbImgMode = nullptr;
        QSpinBox *sbImgDPI = nullptr;
        QDoubleSpinBox *sbImgInterval = nullptr;
        QSpinBox *sbImgAngle = nullptr;
        QCheckBox *cbImgBiDir = nullptr;
        QSpinBox *sbNumPasses_Image = nullptr;
        QLabel *lblScanImgPattern = nullptr;
        QLabel *lblRampLength_Image = nullptr;
        QDoubleSpinBox *sbRampLength_Image = nullptr;
        QRadioButton *rbIndependent_Image = nullptr;
        QRadioButton *rbMergeGroups_Image = nullptr;
        QRadioButton *rbMergeAll_Image = nullptr;
        QLabel *lblDitherPreview = nullptr;
        QLabel *lblDitherDesc = nullptr;
        QLabel *lblHalftoneCells = nullptr;
        QDoubleSpinBox *sbHalftoneCells = nullptr;
        QLabel *lblHalftoneAngle = nullptr;
        QDoubleSpinBox *sbHalftoneAngle = nullptr;
    };

    // Construction steps common to both editors, run after setupUi.
    void finishConstruction();
    void showEvent(QShowEvent *event) override;
    // F1 opens the cut settings help page; every other key as in any dialog.
    void keyPressEvent(QKeyEvent *event) override;

    virtual void storeControls() = 0;
    // The galvo editor gives image sub-layers a tab as well.
    virtual bool hasSubLayerTab(int type) const;
    virtual bool subLayerTabsMovable() const;
    virtual QIcon subLayerIcon(int type) const;

    QString subLayerTabText(int index) const;
    // A layer has at most this many sub-layers.
    static constexpr int MaxSubLayers = 11;
    // The shown sub-layer of current, with currentSubLayer brought into range.
    SubLayer &shownSubLayer();
    // The entry of the device's defaults for current's kind and layer index, or null.
    const CutSetting *deviceDefault() const;
    CutSetting *sourceLayer() const;
    // The device's default list of current's kind (image or vector layers).
    QVector<CutSetting *> &deviceDefaults(DeviceProfile &profile) const;
    static void replaceDeviceDefaults(QVector<CutSetting *> &list, QVector<CutSetting *> replacement);
    void markSourceShapesChanged();

    // Hooks of the reactions both editors share.
    virtual void cutTypeChosen(int type);
    virtual void imageModeChosen(int mode);
    // Enables what the image mode's own parameters need (halftone cells and angle).
    virtual void showImageModeParameters(int mode) = 0;
    virtual bool scanPatternMirrored() const;
    virtual QColor scanPatternBackground() const;
    QString ditherModeText(int mode) const;
    template <typename Box, typename Value>
    void setPartner(Box *box, Value value)
    {
        loading = true;
        box->setValue(value);
        loading = false;
    }
    // Keeps min <= max of a power pair, writing both into the shown pass at once.
    void followPowerPair(QDoubleSpinBox *changed, QDoubleSpinBox *partner, float &changedField, float &partnerField,
                         bool changedIsMax);

    // Load and store steps the editors share; each works on the controls of the same names.
    // Shows the link, locks the controls and picks the shown sub-layer; returns whether the
    // layer is linked to a library entry.
    bool beginLoad();
    bool loadLinkLabel();
    void loadLayerHeader();
    void loadTabValues(const SubLayer &sub);
    void loadCutModes(const SubLayer &sub);
    void loadScanGrouping(int scanOpt);
    void loadIntervalAndRamp(const SubLayer &sub);
    void loadImageValues(const SubLayer &sub);
    void loadTabSpacing();
    void loadSubLayerOutput(const SubLayer &sub);
    void storeCommonValues(SubLayer &sub);
    void storePassTypeAndCount(SubLayer &sub, int pageType);
    void storeScanValues(SubLayer &sub, bool image);
    void storeImageLayerValues(bool imagePage);
    void storeTabValues();
    void storeTabsAndPerforation(SubLayer &sub);
    void storeRampAndGrouping(SubLayer &sub, bool image);
    void storeImageInterval(SubLayer &sub);
    void storeShownSubLayer(const SubLayer &sub);

    // The galvo editor's 3D sliced mode, which has no dither of its own to preview.
    int slicedImageMode = -1;

    Shared m_shared;
};
