#pragma once

#include <QString>

#include <memory>

// The progress dialog of a long shape operation, seen from code that knows no widgets. The
// program installs a factory that makes modal dialogs; without one operations run silently.
class ProgressReporter
{
public:
    struct Options
    {
        QString label;
        int minimum = 0;
        int maximum = 0;
        int minimumDurationMs = 0;
        int minimumWidth = 300;
        bool cancellable = true;
    };
    using Factory = std::unique_ptr<ProgressReporter> (*)(const Options &options);

    virtual ~ProgressReporter() = default;
    virtual void setValue(int value) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual bool wasCanceled() const = 0;
    // The text above the bar, for operations that name their stages.
    virtual void setLabelText(const QString &text) { (void)text; }
    // Steps out of the way while a question is asked; show brings it back at the value it had,
    // not cancelled.
    virtual void hide() {}
    virtual void show() {}

    // A new reporter from the installed factory, or null when none is installed.
    static std::unique_ptr<ProgressReporter> create(const Options &options);
    static void setFactory(Factory factory);
};
