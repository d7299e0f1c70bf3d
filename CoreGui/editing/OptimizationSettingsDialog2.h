#pragma once

#include "OptimizeSettings.h"

#include <QDialog>
#include <QVector>

#include <memory>

class Prefs;
class QRadioButton;

namespace Ui {
class OptimizationSettingsDialog2;
}

// Edits the project's cut optimisation record: the order of the grouping criteria and the
// switches that steer how the planner orders and enters the cuts. It can also store the
// choices as the user's defaults and load them, or the built-in ones, back.
class OptimizationSettingsDialog2 : public QDialog
{
    Q_OBJECT

public:
    enum Kind {
        Kind_Group = 0,
        Kind_Layer = 1,
        Kind_Priority = 2,
    };

    // record is the project's; prefs holds the defaults and the help site. Either may be null.
    OptimizationSettingsDialog2(OptimizeSettings *record, Prefs *prefs, QWidget *parent = nullptr);
    ~OptimizationSettingsDialog2() override;

    // The order kinds in list order.
    QVector<int> order() const { return m_order; }

    // The page F1 opens, below the documentation site.
    static QString helpPage();

private slots:
    void on_OptimizationSettingsDialog2_accepted();
    void on_pbOrderByGroup_clicked();
    void on_pbOrderByLayer_clicked();
    void on_pbOrderByPriority_clicked();
    void on_pbRemove_clicked();
    void on_cbByDirection_stateChanged(int arg1);
    void on_cbChooseBestStart_stateChanged(int arg1);
    void on_pbSetAsDefaults_clicked();
    void on_pbResetToDefaults_clicked();
    void on_cbHideBacklash_stateChanged(int arg1);
    void on_cbRemoveOverlaps_stateChanged(int arg1);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(const OptimizeSettings &values);
    // The dialog's choices written over values; the fields it does not edit stay.
    void store(OptimizeSettings *values) const;
    void addOrRaise(int kind);
    void clearOrder();
    QRadioButton *directionButton(int direction) const;

    std::unique_ptr<Ui::OptimizationSettingsDialog2> ui;
    OptimizeSettings *m_record;
    Prefs *m_prefs;
    QVector<int> m_order;
    // The ranks as read and the list they gave: an untouched list writes them back, so equal
    // ranks read from a file are not renumbered.
    QVector<int> m_loadedOrder;
    int m_loadedRanks[3] = {-1, -1, -1};
};
