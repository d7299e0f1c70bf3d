#pragma once

#include "CutSetting.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QVector>

class DeviceProfile;
class Protocol;
class QCheckBox;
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
    explicit CutSettingEditBase(QWidget *parent);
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

    Shared m_shared;
};
