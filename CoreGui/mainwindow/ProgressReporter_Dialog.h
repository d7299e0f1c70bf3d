#pragma once

#include "ProgressReporter.h"

#include <memory>

class QProgressDialog;

// A long shape operation's progress as a modal dialog over the main window.
class ProgressReporter_Dialog : public ProgressReporter
{
public:
    explicit ProgressReporter_Dialog(const Options &options);
    ~ProgressReporter_Dialog() override;

    void setValue(int value) override;
    void setMaximum(int maximum) override;
    bool wasCanceled() const override;
    void setLabelText(const QString &text) override;
    void hide() override;
    void show() override;

    QProgressDialog *dialog() const { return progress.get(); }

    // The factory the program installs with ProgressReporter::setFactory; null off the GUI thread.
    static std::unique_ptr<ProgressReporter> make(const Options &options);

private:
    std::unique_ptr<QProgressDialog> progress;
    int valueWhenHidden = 0;
};
