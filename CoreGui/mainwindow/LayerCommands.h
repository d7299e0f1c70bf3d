#pragma once

#include <QString>
#include <QVector>

#include <functional>

class CutLayerList;
class CutSetting;
class LayerPalette;
struct LayerPanelState;
class Prefs;
class Protocol;
class ProjectDocument;
class Shape;

// The commands on cut layers: putting shapes on a palette slot, the cut order, switching all
// layers, copy and paste of settings, unlinking, deleting a layer and recording what the cut
// settings editor changed. Each works through undo steps.
class LayerCommands
{
public:
    // Runs the cut settings editor over layers with the given current position; fills copies
    // with the edited settings (one per layer) and answers whether it was accepted.
    using EditorRunner = std::function<bool(const QVector<CutSetting *> &layers, int current,
                                            QVector<CutSetting> &copies)>;
    struct Context
    {
        LayerPanelState *state = nullptr;
        LayerPalette *palette = nullptr;
        CutLayerList *list = nullptr;
        std::function<QVector<Shape *>()> selection;
        std::function<ProjectDocument *()> document;
        Prefs *prefs = nullptr;
        std::function<void()> redrawQuickSettings;
        EditorRunner runEditor;     // none until the editor is built: nothing opens
        // The active device's protocol; none: no layer settings can be edited.
        std::function<Protocol *()> protocol;
    };
    explicit LayerCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void assignLayer(int slot);
    void decPriority();
    void incPriority();
    void sortCutsLast();

    enum Switch { Switch_On, Switch_Off, Switch_Invert };
    // Output (field 17), visibility (18) or air (19) of every listed layer, one group.
    void switchAll(int field, Switch how);

    void copyCut();
    void pasteCut();
    void unlinkLayer();
    void deleteLayer();
    void openEditor(int row);

    // The undo group that makes layers equal to the editor's copies: field steps for a few
    // plain changes, one replacing step for tab or sub-layer changes, then the whole copy.
    static void recordEditorChanges(const QVector<CutSetting *> &layers, const QVector<CutSetting> &copies,
                                    ProjectDocument *document);
    // The order Sort Cuts Last gives: scans and images, then cuts (lighter first), then tools.
    static QVector<CutSetting *> sortedForCutsLast(QVector<CutSetting *> layers);

private:
    void restorePalette(int refusedSlot);

    Context m_context;
};
