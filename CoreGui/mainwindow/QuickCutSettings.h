#pragma once

#include <functional>

class CutSetting;
class DeviceProfile;
struct LayerPanelState;
class Prefs;
class ProjectDocument;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QNumEntry;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QWidget;
class SubLayer;

// The panel below the cut-layer list: the most used values of the selected layer, each change
// one undo step on the sub-layer shown; a linked layer shows its library entry instead.
class QuickCutSettings
{
public:
    struct Context
    {
        QWidget *form = nullptr;                      // holds the panel's widgets by name
        LayerPanelState *state = nullptr;
        bool *suppressEdits = nullptr;                // the window fills widgets itself
        bool *intervalEditing = nullptr;              // the row refresh waits meanwhile
        std::function<CutSetting *()> selected;
        std::function<ProjectDocument *()> document;
        Prefs *prefs = nullptr;
        // The active device's protocol and profile; none: no device limits apply.
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
    };
    explicit QuickCutSettings(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void redraw();
    void reloadTabs(CutSetting *setting);
    // The interval box's range for the device kind.
    void fitToDevice();

    void speedChanged();
    void minPowerChanged();
    void maxPowerChanged();
    void minPowerFinished();
    void maxPowerFinished();
    void passesChanged();
    void intervalFinished();
    void frequencyChanged();
    void pulseWidthChanged();
    void laserEnabledChanged(int state);
    void materialHeightChanged();
    void supportHeightChanged();
    void laserChosen(bool checked);
    void tabChanged(int index);
    void tabMoved(int from, int to);

private:
    Protocol *protocol() const;
    bool editsIgnored() const;
    int editedIndex(const CutSetting *s) const;
    const SubLayer &edited(const CutSetting *s) const;
    void applyMinPower(float value);
    void applyMaxPower(float value);
    bool secondLaserShown() const;
    void showLaserValues(const SubLayer &sub);
    void showInterval(float intervalMm);
    float intervalMm() const;

    Context m_context;
    QDoubleSpinBox *sbSpeed, *sbMinPower, *sbMaxPower, *sbFrequency, *sbQPulseWidth;
    QDoubleSpinBox *sbMaterialHeight, *sbSupportHeight;
    QSpinBox *sbNumberOfPasses;
    QNumEntry *sbInterval;
    QCheckBox *cbLaserEnabled;
    QRadioButton *rbLaser1, *rbLaser2;
    QTabBar *tabCuts;
    QStackedWidget *stackCutInfo;
    QGroupBox *gbCutInfoBox;
    QLabel *lblCutColor, *lblMinPower, *lblInterval, *lblLinkPath;
};
