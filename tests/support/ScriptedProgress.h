#pragma once

#include "ProgressReporter.h"

#include <QStringList>

#include <atomic>
#include <memory>

// A progress reporter for tests: records what it was told and presses Cancel once the value
// reaches cancelAt (never when negative). Installed for the lifetime of one ScriptedProgress.
// cancelNow() and polls() may be called from any thread (a scripted peer pressing Cancel).
class ScriptedProgress
{
public:
    struct Record
    {
        int made = 0;
        int lastValue = -1;
        int lastMaximum = -1;
        QStringList labels; // every stage named, in order
        ProgressReporter::Options options;
    };

    explicit ScriptedProgress(int cancelAt = -1)
    {
        state() = Record();
        pollCount() = 0;
        cancelValue() = cancelAt;
        ProgressReporter::setFactory(&make);
    }
    ~ScriptedProgress() { ProgressReporter::setFactory(nullptr); }
    // Cancel as soon as asked, whatever the value.
    static void cancelNow() { cancelValue() = 0; }
    const Record &record() const { return state(); }
    // How often Cancel was asked for so far.
    static int polls() { return pollCount().load(); }

private:
    class Reporter : public ProgressReporter
    {
    public:
        void setValue(int value) override { state().lastValue = value; }
        void setMaximum(int maximum) override { state().lastMaximum = maximum; }
        void setLabelText(const QString &text) override { state().labels << text; }
        bool wasCanceled() const override
        {
            // Counted before Cancel is read: a thread that pressed Cancel and then sees the
            // count move knows this poll saw it.
            ++pollCount();
            const int at = cancelValue();
            return at >= 0 && state().lastValue >= at;
        }
    };
    static std::unique_ptr<ProgressReporter> make(const ProgressReporter::Options &options)
    {
        ++state().made;
        state().options = options;
        state().lastValue = options.minimum;
        return std::make_unique<Reporter>();
    }
    static Record &state()
    {
        static Record r;
        return r;
    }
    static std::atomic<int> &cancelValue()
    {
        static std::atomic<int> v{-1};
        return v;
    }
    static std::atomic<int> &pollCount()
    {
        static std::atomic<int> n{0};
        return n;
    }
};
