#pragma once

#include <QComboBox>

class QTreeWidgetItem;

// The Mode cell of a cut-layer row: Line, Fill or Offset Fill. A choice is an undo step; the
// mouse wheel scrolls the list instead of changing the mode.
class CutComboBox : public QComboBox
{
    Q_OBJECT
public:
    CutComboBox(QTreeWidgetItem *item, int column, QWidget *parent = nullptr);

    QTreeWidgetItem *item;
    int column;
    bool blocked = true;   // the program sets the box; the handler does nothing

public slots:
    void changeItem(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
