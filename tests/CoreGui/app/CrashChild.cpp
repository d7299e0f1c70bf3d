// A program that crashes on purpose under the crash guard: "signal" raises SIGSEGV,
// "terminate" lets an exception escape.
#include "CrashLog.h"
#include "DebugLog.h"
#include "UndoManager.h"
#include "UndoNode.h"

#include <QCoreApplication>
#include <QDebug>

#include <csignal>
#include <cstring>
#include <stdexcept>

namespace {

class NamedStep : public UndoNode
{
public:
    explicit NamedStep(const char *name) : m_name(QString::fromUtf8(name)) {}
    QString name() const override { return m_name; }
    void undo() override {}
    void redo() override {}

private:
    QString m_name;
};

int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrepareCrashLog();
    InstallLogMessageHandler();
    SetDebugLogging(true);
    // Adding two steps and undoing one leaves "Move Shapes Ümlaut" on the undo list and "Delete
    // Shapes" on the redo list, so each list in the log has one entry.
    GlobalUndoManager.addUndo(new NamedStep("Move Shapes Ümlaut"));
    GlobalUndoManager.addUndo(new NamedStep("Delete Shapes"));
    GlobalUndoManager.undo();
    qDebug() << "last line before the fault";
    // The exception leaves childMain uncaught, for RunMainGuarded to handle; with no argument or a
    // different one the signal is raised instead.
    if (argc > 1 && std::strcmp(argv[1], "terminate") == 0)
        throw std::runtime_error("test fault");
    std::raise(SIGSEGV);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // With a call still to come after the guarded one, it can't become a tail call that drops
    // main's frame, which the trace must end with.
    const int code = RunMainGuarded(argc, argv, childMain);
    KeepCallerFrame();
    return code;
}
