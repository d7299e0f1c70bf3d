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

    // A new reporter from the installed factory, or null when none is installed.
    static std::unique_ptr<ProgressReporter> create(const Options &options);
    static void setFactory(Factory factory);
};
