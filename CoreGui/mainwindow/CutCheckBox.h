#pragma once

#include <QCheckBox>

class QTreeWidgetItem;

// A switch cell of a cut-layer row: Frame (column 3, tool layers), Output (4), Show (5) or
// Air (6). A change is an undo step on the row's layer.
class CutCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CutCheckBox(QTreeWidgetItem *item, int column, QWidget *parent = nullptr);

    QTreeWidgetItem *item;
    int column;
    bool blocked = true;

    // The check box inside a container the list shows centred in the cell.
    static CutCheckBox *inCell(QWidget *container);
    QWidget *makeContainer();

public slots:
    void checkChanged(int state);
};
