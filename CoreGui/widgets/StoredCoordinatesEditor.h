#pragma once

#include "DeviceProfile.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QTreeWidgetItem;
namespace Ui { class StoredCoordinatesEditor; }

// Edits a device's saved head positions on a working copy; the profile's list changes only on
// OK. The fields show display units, the entries keep millimetres.
class StoredCoordinatesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit StoredCoordinatesEditor(QWidget *parent = nullptr);
    ~StoredCoordinatesEditor() override;

    // Set by the opener before exec(). The head position is where new entries start (mm).
    DeviceProfile *profile = nullptr; // not owned; may be null
    float headX = 0.0f, headY = 0.0f, headZ = 0.0f;
    bool zAvailable = false;

    const QVector<UserCoord> &workingList() const { return m_list; }
    int selectedRow() const { return m_row; }

public slots:
    void on_twList_itemClicked(QTreeWidgetItem *item, int column);
    void on_twList_itemMoved(int from, int to);
    void on_pbAddNew_clicked();
    void on_pbDelete_clicked();
    void on_pbSortByName_clicked();
    void on_buttonBox_accepted();
    void on_leName_textChanged(const QString &arg1);
    void on_sbXPos_valueChanged(double value);
    void on_sbYPos_valueChanged(double value);
    void on_sbZPos_valueChanged(double value);
    void on_cbIncludeZ_stateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadList();
    void setItemTexts(QTreeWidgetItem *item, const UserCoord &coord) const;
    void selectItem(QTreeWidgetItem *item);
    void clearSelection();
    // The selected entry, or null while the fields are being filled or nothing is selected.
    UserCoord *editedEntry();
    void refreshEditedItem();

    std::unique_ptr<Ui::StoredCoordinatesEditor> ui;
    QVector<UserCoord> m_list;
    int m_row = -1;
    bool m_updating = false;
    bool m_firstShow = true;
};
