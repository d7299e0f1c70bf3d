#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class HelpDialog;
}

// The "Help and Notes" window: the canvas gestures, usage notes and the About page.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget *parent = nullptr);
    ~HelpDialog() override;

    void showUsagePage();
    void showAboutPage();

    // The About page's document for a build made at the given time (seconds since 1970, UTC).
    static QString aboutHtml(qint64 buildTimeSecs);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::HelpDialog> ui;
};
