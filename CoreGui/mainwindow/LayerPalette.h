#pragma once

#include <QVector>

class ProjectDocument;
class QAction;
class QFont;
class QToolBar;

// The palette tool bar: one action per slot with its icon and tip, the current slot's check
// mark, and the use counts of the layers behind the slots.
class LayerPalette
{
public:
    explicit LayerPalette(QToolBar *bar) : m_bar(bar) {}

    // The bar's actions without separators, index = slot.
    void collectActions();
    const QVector<QAction *> &actions() const { return m_actions; }
    // Draws every slot's icons (tool bar and layer lists).
    void updateIcons(bool labels, const QFont &font);
    // Makes a slot current: unchecks the old one, checks the new one.
    void setCurrentIndex(int slot);
    // The slot's tool bar button shows the name of its vector layer.
    void refreshActionTip(int slot);
    void refreshActionTips();

    // Recounts the shapes of every layer from the document (groups walked, virtual arrays
    // skipped); nothing without a document.
    static void resetLayerUseFlags(ProjectDocument *document);
    // The same count, only compared and logged; answers the number of mismatches.
    static int checkLayerRefCounts(ProjectDocument *document);
    // Every layer unused, as after a project is closed.
    static void clearLayerUseCounts();

private:
    QToolBar *m_bar;
    QVector<QAction *> m_actions;
};
