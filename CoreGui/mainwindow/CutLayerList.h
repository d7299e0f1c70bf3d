#pragma once

#include <QStringList>
#include <QVector>

#include <functional>

class CutSetting;
struct LayerPanelState;
class Protocol;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class Shape;

// The list of layers in use (the tree tvCutSettings): one row per layer in cut order, with
// its name, colour, mode, speed and power and the switches edited in place as undo steps.
class CutLayerList
{
public:
    struct Context
    {
        QTreeWidget *tree = nullptr;
        LayerPanelState *state = nullptr;
        QWidget *actionOwner = nullptr;               // holds the header menu's actions
        std::function<void()> redrawQuickSettings;
        std::function<void(int slot)> refreshPaletteTip;
        std::function<void(CutSetting *)> flashLayer;
        // The active device's protocol; none: the cells show no device defaults.
        std::function<Protocol *()> protocol;
    };
    explicit CutLayerList(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    static QStringList columnTitles();
    // Seven columns with their titles and start widths; custom header menu.
    void setupColumns();
    // Hides the Air column unless the state shows it.
    void fitToDevice();

    // Orders the layers in use (unordered ones last, duplicates moved behind) and makes one
    // row per layer; the selected layer stays selected.
    void rebuild();
    // Refreshes the row of one layer, which stands at the row of its priority.
    void refreshRow(CutSetting *setting);
    CutSetting *selectedSetting() const;
    void selectFirstRow();
    // Selects the row of the layer all the shapes share; nothing without a common layer.
    void selectLayerOf(const QVector<Shape *> &shapes);
    // The layers of the rows, top to bottom.
    QVector<CutSetting *> rowSettings() const;

    // The reactions of the list's own signals.
    void selectionChanged();
    void itemMoved(int from, int to);
    void contextMenuRequested();
    // The header menu of the column under pos; null with no rows. The caller owns it.
    QMenu *buildHeaderMenu(const QPoint &pos);

    // "speed / power" in display units, "---" for a value the device defaults; "Multi" for a
    // layer of several passes.
    static QString speedPowerText(const CutSetting *setting, Protocol *protocol);
    // The machine switches its air between high and low; false without a protocol.
    static bool highLowAir(Protocol *protocol);
    // The order a rebuild gives the layers in use; renumbers their priorities 0..n-1.
    static QVector<CutSetting *> orderLayersInUse();

private:
    Protocol *protocol() const;
    void fillRow(QTreeWidgetItem *item, CutSetting *setting, bool highLow);
    void addCheckBox(QTreeWidgetItem *item, int column, bool checked, const QString &text, const QString &tip);

    Context m_context;
};
