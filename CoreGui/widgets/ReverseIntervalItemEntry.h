#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ReverseIntervalItemEntry;
}

// Modal editor of one scanning offset. The values are mm/s and mm; the boxes show them in the
// current display units.
class ReverseIntervalItemEntry : public QDialog
{
    Q_OBJECT
public:
    explicit ReverseIntervalItemEntry(QWidget *parent = nullptr);
    ~ReverseIntervalItemEntry() override;

    float speed = 100.0f;
    float lineShift = 0.0f;
    float startOffset = 0.0f;

protected slots:
    void showEvent(QShowEvent *event) override;
    void on_buttonBox_accepted();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::ReverseIntervalItemEntry> ui;
    // What each box was filled with, so an untouched value comes back exactly.
    double m_shown[3] = {0, 0, 0};
    bool m_takenBack = false;
};
