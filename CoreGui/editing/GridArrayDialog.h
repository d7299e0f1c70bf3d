#pragma once

#include "ArrayParams.h"
#include "Rect2.h"

#include <QDialog>

#include <memory>

class ArrayShape;
class Prefs;

namespace Ui {
class GridArrayDialog;
}

// Arranges copies of the selection in columns and rows, as real copies or as one virtual
// array, or edits an existing virtual array. The result is shown live in the document; the
// dialog owns that preview until the window's close callback turns it into undo steps.
class GridArrayDialog : public QDialog
{
    Q_OBJECT

public:
    // The preferences give the starting values and keep the accepted ones; null: the defaults.
    GridArrayDialog(QWidget *parent, bool virtualByDefault, ArrayShape *editArray, Prefs *prefs);
    ~GridArrayDialog() override;

    Prefs *prefs() const { return m_prefs; }

    bool isVirtual() const { return m_virtual; }
    bool isEditing() const { return m_editing; }
    // The edited array, or the temporary one of a new array; null once let go.
    ArrayShape *arrayShape() const { return m_array; }
    ArrayShape *editedArray() const { return m_edited; }
    // The edited array's parameters as they were at opening.
    const ArrayParams &savedParams() const { return m_saved; }
    // The parameters of real copies: the shapes to copy and the preview copies.
    ArrayParams &copyParams() { return m_copies; }
    ArrayParams *activeParams() const { return m_active; }

    // Removes the preview: a virtual array's instances, or the copies from the document.
    void on_GridArrayDialog_cancelled();
    // Lets go of the array in use, taking it out of the document first when asked.
    void commitVirtualArray(bool remove);
    void restoreVirtualArray();
    // Removes and deletes the temporary array of a new array; nothing when editing.
    void discardTemporaryArray();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_GridArrayDialog_accepted();
    void on_sbCols_valueChanged(int);
    void on_sbTotalWidth_valueChanged(double);
    void on_sbTotalHeight_valueChanged(double);
    void on_sbColSpacing_valueChanged(double);
    void on_rbColSpaceCenters_clicked(bool checked);
    void on_rbColSpaceEdges_clicked(bool checked);
    void on_cbColReverse_clicked();
    void on_cbColMirrorAltsX_clicked();
    void on_cbColMirrorAltsY_clicked();
    void on_sbRows_valueChanged(int);
    void on_sbRowSpacing_valueChanged(double);
    void on_rbRowSpaceCenters_clicked(bool checked);
    void on_rbRowSpaceEdges_clicked(bool checked);
    void on_cbRowReverse_clicked();
    void on_cbRowMirrorAltsX_clicked();
    void on_cbRowMirrorAltsY_clicked();
    void on_sbColShift_valueChanged(double);
    void on_sbRowShift_valueChanged(double);
    void on_cbIncVariableText_clicked(bool checked);
    void on_sbVariableInc_valueChanged(int);
    void on_cbVirtualArray_clicked();
    void on_cbColShiftHalf_stateChanged(int state);
    void on_cbRowShiftHalf_stateChanged(int state);
    void on_cbRandomOrientation_stateChanged(int state);
    void on_sbRandomSeed_valueChanged(int);

private:
    void setupMode(bool init);
    void updatePreview();
    void countsFromTotals();
    void setColumnSpacingMode(bool centres);
    void setRowSpacingMode(bool centres);
    void fillFromParams(const ArrayParams &p);
    void fillFromPrefs();
    void writeParams(ArrayParams *p) const;
    QVector<Shape *> activeSources() const;

    std::unique_ptr<Ui::GridArrayDialog> ui;
    ArrayShape *m_edited = nullptr;
    ArrayShape *m_array = nullptr;
    ArrayParams m_copies;
    ArrayParams *m_active = nullptr;
    ArrayParams m_saved;
    Prefs *m_prefs = nullptr;
    bool m_editing = false;
    bool m_virtual = false;
    bool m_updating = false;
    bool m_followTotals = true;
    Rect2 m_sourceBounds;
    bool m_colCentres = false;
    bool m_rowCentres = false;
};

// The column (or row) count that fills a total length, from the sources' length, the spacing
// and whether it runs between centres.
int gridCountForTotal(float total, float sourceLength, float spacing, bool fromCentre);
