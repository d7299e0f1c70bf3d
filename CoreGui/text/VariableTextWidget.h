#pragma once

#include <QDockWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Variable Text" dock: the serial-number sequence, the CSV data file, stepping by hand, a
// held preview of the evaluated content, auto-advance and baking. It edits the program-wide
// variable-text settings directly and keeps no copy of them.
class VariableTextWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit VariableTextWidget(QWidget *parent = nullptr);

    // Shows the program-wide values without reporting them as changes.
    void refresh();
    void retranslate();

    QSpinBox *sbStart = nullptr;
    QSpinBox *sbEnd = nullptr;
    QSpinBox *sbCurrent = nullptr;
    QSpinBox *sbIncrement = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *lblFilename = nullptr;
    QPushButton *pbClear = nullptr;
    QPushButton *pbBrowse = nullptr;
    QPushButton *pbPrev = nullptr;
    QPushButton *pbNext = nullptr;
    QPushButton *pbReset = nullptr;
    QPushButton *pbTest = nullptr;
    QCheckBox *cbAutoAdvance = nullptr;
    QPushButton *pbBake = nullptr;

public slots:
    void on_sbCurrent_valueChanged(int arg1);
    void on_sbStart_valueChanged(int arg1);
    void on_sbEnd_valueChanged(int arg1);
    void on_sbIncrement_valueChanged(int arg1);
    void on_pbPrev_clicked();
    void on_pbNext_clicked();
    void on_pbReset_clicked();
    void on_pbClear_clicked();
    void on_pbBrowse_clicked();
    void on_pbTest_pressed();
    void on_pbTest_released();
    void on_cbAutoAdvance_stateChanged(int arg1);
    void on_pbBake_clicked();

private:
    void showCurrent();
    void showState();

    bool muted = false;
    QLabel *startLabel = nullptr;
    QLabel *endLabel = nullptr;
    QLabel *currentLabel = nullptr;
    QLabel *incrementLabel = nullptr;
};
