/*
 * Turns a fatal signal into a log file, a marker file and a line in the debug log, then ends the
 * process with status 1. install allocates the shared buffers and registers the handler; setTail
 * refreshes the log's last part and does nothing before install has run. The handler only reads
 * those buffers. It finishes the log before the marker, because the marker states whether the log
 * was completely written.
 */
#include "CrashSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int MaxFrames = 16;
constexpr size_t AltStackSize = 256 * 1024;

// Kept for the life of the process: the handler reads them without locks.
QByteArray *paths[2];       // log, marker
QByteArray *headerText;
QByteArray *tails[2];
// Names the tail the handler would read now; the other one is free to be rewritten.
std::atomic<int> tailIndex{0};
std::atomic<int (*)()> debugFdSource{nullptr};
// Never cleared, since the handler always ends in _exit.
std::atomic<bool> handling{false};

// write may take only part of the data or be interrupted by a signal, so this goes on until all is
// out. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeText(int fd, const char *text)
{
    return writeAll(fd, text, std::strlen(text));
}

// One line per frame, up to the program's "main": the function's name as the program holds it
// (demangling would allocate), or a placeholder. dladdr reads the loaded objects' tables only.
bool writeFrames(int fd)
{
    void *frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        if (!frames[i]) {
            ok = writeText(fd, "(No Symbols: PC == 0)") && ok;
            continue;
        }
        Dl_info info{};
        const char *name = dladdr(frames[i], &info) && info.dli_sname ? info.dli_sname : nullptr;
        // The call stands left of && so that it runs even after an earlier failure; ok only
        // remembers that something went wrong.
        ok = writeText(fd, name ? name : "<couldn't map PC to fn name>") && ok;
        ok = writeText(fd, "\n") && ok;
        if (name && std::strcmp(name, "main") == 0)
            break;
    }
    return ok;
}

void handler(int sig)
{
    // A second fault while writing the log ends the program at once.
    if (handling.exchange(true))
        _exit(1);
    bool written = false;
    const int fd = ::open(paths[0]->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // A full disk must not be reported as a written log.
        bool ok = writeAll(fd, headerText->constData(), size_t(headerText->size()));
        ok = writeText(fd, "Signal: ") && ok;
        ok = writeText(fd, CrashSignals::signalName(sig)) && ok;
        ok = writeText(fd, "\n") && ok;
        ok = writeFrames(fd) && ok;
        // The index is read once, so that the pointer and the size below belong to the same text.
        const QByteArray *t = tails[tailIndex.load()];
        ok = writeAll(fd, t->constData(), size_t(t->size())) && ok;
        // close comes first in the condition, so the descriptor is closed even after a failed
        // write, and an error from close also counts as not written.
        written = ::close(fd) == 0 && ok;
    }
    CrashSignals::writeMarker(written);
    char line[96] = "Crash: ";
    // At most 80 characters are added to the 7 of "Crash: ", which with the terminator makes 88 of
    // the 96 bytes.
    std::strncat(line, CrashSignals::signalName(sig), sizeof line - 16);
    CrashSignals::writeDebugLine(line);
    // Unlike exit, _exit runs no atexit functions or static destructors, which might use a damaged
    // heap.
    _exit(1);
}

} // namespace

const char *CrashSignals::signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "unknown signal";
    }
}

void CrashSignals::install(const QByteArray &logPath, const QByteArray &markerPath, const QByteArray &header)
{
    // Only the first call allocates; later ones replace the texts in the same objects.
    if (!headerText) {
        paths[0] = new QByteArray;
        paths[1] = new QByteArray;
        headerText = new QByteArray;
        tails[0] = new QByteArray;
        tails[1] = new QByteArray;
    }
    *paths[0] = logPath;
    *paths[1] = markerPath;
    *headerText = header;

    // backtrace() loads libgcc on its first call, which would allocate inside the handler.
    void *warm[2];
    backtrace(warm, 2);

    // After a stack overflow the normal stack has no room left for the handler. sigaltstack keeps
    // using this block, so it is never freed, and it applies to the calling thread.
    static char *altStack = nullptr;
    if (!altStack) {
        altStack = new char[AltStackSize];
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = AltStackSize;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // SA_ONSTACK makes the handler use the block above. SA_RESETHAND restores the default action
    // on entry, so each signal gets here once per install.
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

void CrashSignals::setTail(const QByteArray &tail)
{
    if (!headerText)
        return;
    // The spare text is filled before the index moves: with index 0 the new text goes into
    // tails[1], and only then does the index become 1. Calls must not overlap, or both would write
    // the same spare.
    const int next = 1 - tailIndex.load();
    *tails[next] = tail;
    tailIndex.store(next);
}

void CrashSignals::setDebugLogFdSource(int (*source)())
{
    debugFdSource.store(source);
}

QByteArray CrashSignals::logPath() { return paths[0] ? *paths[0] : QByteArray(); }
QByteArray CrashSignals::markerPath() { return paths[1] ? *paths[1] : QByteArray(); }
QByteArray CrashSignals::header() { return headerText ? *headerText : QByteArray(); }
QByteArray CrashSignals::tail() { return headerText ? *tails[tailIndex.load()] : QByteArray(); }

QByteArray CrashSignals::markerText(bool written, const QByteArray &logPath)
{
    return QByteArray(written ? "1\n" : "0\n") + logPath;
}

// Produces the same bytes as markerText, but in two writes and without building a QByteArray,
// which would allocate in the handler.
void CrashSignals::writeMarker(bool written)
{
    if (!paths[1] || paths[1]->isEmpty())
        return;
    const int fd = ::open(paths[1]->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeText(fd, written ? "1\n" : "0\n");
    writeAll(fd, paths[0]->constData(), size_t(paths[0]->size()));
    ::close(fd);
}

void CrashSignals::writeDebugLine(const char *text)
{
    int (*source)() = debugFdSource.load();
    const int fd = source ? source() : -1;
    if (fd < 0)
        return;
    writeText(fd, text);
    writeText(fd, "\n");
}
