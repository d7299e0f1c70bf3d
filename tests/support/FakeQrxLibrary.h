/*
 * Stands in for the board library behind a QrxApi table. fill() points the table at the free
 * functions in fakeqrx, and each of those records itself in the one shared FakeQrxLibrary, then
 * answers from its fields. A few calls also change that state, so later answers follow: starting a
 * list makes the next status reads report it running, and pausing shows until a restart. The state
 * outlives a single test, so call reset() before scripting a new one.
 */
#pragma once

#include "QrxApi.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

// Recorded calls print as text in test failures.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << qPrintable(list.join(QStringLiteral(" | "))) << '}';
}

// The board library for tests: records each call, with its arguments, as "name(a, b)" and
// answers from a script. A board runs a started list for runPolls status reads. Two calls that
// are in the library at once set overlapped: the library takes no lock of its own.
class FakeQrxLibrary
{
public:
    // Scripted answers.
    int initResult = 0;
    int cardsFound = 1;         // what search_cards finds
    int cardsAssigned = 0;      // what count_cards answers
    int acquireResult = 0;
    int statusResult = 0;       // get_status
    int boardState = 0x3 | (2 << 24); // ready, valid, 8 KiB free cache
    int executed = 0;
    int readStatusResult = 0;
    int listBits = 0;           // besides the running and paused bits the board sets itself
    int inputWord = 0;
    int axisBits = 1;           // bit 0: axis 0 stands still
    int inputPointer = 1000;
    int runPollsPerList = 3;    // read_status reads that find a started list running
    int callMicros = 0;         // every call takes this long, to widen any overlap
    int executeResult = 0;      // execute_list's answer; a refused list does not run

    // Atomic because the fake calls write these outside the mutex, possibly from several threads.
    std::atomic<int> runPolls{0};
    std::atomic<int> lastError{0}; // get_last_error; reset_error stores its value
    std::atomic<bool> paused{false};
    std::atomic<bool> overlapped{false};

    static FakeQrxLibrary &get()
    {
        // Created on first use and shared by everything in the process; the language makes that
        // first creation thread-safe.
        static FakeQrxLibrary f;
        return f;
    }
    void reset()
    {
        // Repeats the initial values of the fields, so a new scripted answer has to be added here
        // as well or it leaks into the next test. The inside counter is left out on purpose of
        // balance: zeroing it during a call would let that call's decrement take it below zero.
        QMutexLocker l(&mutex);
        initResult = 0;
        cardsFound = 1;
        cardsAssigned = 0;
        acquireResult = 0;
        statusResult = 0;
        boardState = 0x3 | (2 << 24);
        executed = 0;
        readStatusResult = 0;
        listBits = 0;
        inputWord = 0;
        axisBits = 1;
        inputPointer = 1000;
        runPollsPerList = 3;
        callMicros = 0;
        executeResult = 0;
        lastError = 0;
        runPolls = 0;
        paused = false;
        overlapped = false;
        calls.clear();
    }
    QStringList recorded()
    {
        // The list is returned by value while the lock is held, so a caller can walk its copy
        // while other threads go on recording.
        QMutexLocker l(&mutex);
        return calls;
    }
    void clearCalls()
    {
        QMutexLocker l(&mutex);
        calls.clear();
    }
    // Calls named name (with any arguments).
    int count(const QString &name)
    {
        // The opening parenthesis ends the name: counting "set_delay_mode" does not pick up
        // "set_delay_mode_list(...)". Each match adds true as 1.
        int n = 0;
        for (const QString &c : recorded())
            n += c.startsWith(name + QLatin1Char('('));
        return n;
    }
    // The recorded calls whose names are among names, in order.
    QStringList only(const QStringList &names)
    {
        // Each entry is cut at its first parenthesis and the whole name compared, so
        // "assign_card(0, 1)" matches "assign_card" and nothing shorter.
        QStringList out;
        for (const QString &c : recorded())
            if (names.contains(c.left(c.indexOf(QLatin1Char('(')))))
                out << c;
        return out;
    }

    // Defined at the end of the header, since it takes the addresses of functions that themselves
    // need this class complete.
    static void fill(QrxApi &api);

    template <typename... A>
    void record(const char *name, A... args)
    {
        // fetch_add returns the count before this call, so a second caller arriving early sees 1
        // and sets the flag, which stays set until reset(). The window closes at the fetch_sub
        // below; what a fake function does after record() returns is not covered.
        if (inside.fetch_add(1) > 0)
            overlapped = true;
        // Sleeps inside the counted window and before taking the mutex, so the fake's own lock
        // does not keep overlapping callers apart.
        if (callMicros > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(callMicros));
        // The fold turns each argument into text from left to right; a call without arguments
        // leaves the list empty and is recorded as "name()".
        QStringList parts;
        ((void)(parts << text(args)), ...);
        {
            QMutexLocker l(&mutex);
            calls << QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(QStringLiteral(", ")));
        }
        inside.fetch_sub(1);
    }

    QMutex mutex;

private:
    // One overload for each argument type the calls use. The small unsigned types go through int
    // to print as numbers, and doubles keep up to 10 significant digits, so 0.5 is recorded as
    // "0.5".
    static QString text(int v) { return QString::number(v); }
    static QString text(unsigned v) { return QString::number(v); }
    static QString text(unsigned char v) { return QString::number(int(v)); }
    static QString text(unsigned short v) { return QString::number(int(v)); }
    static QString text(double v) { return QString::number(v, 'g', 10); }
    std::atomic<int> inside{0};
    QStringList calls;
};

namespace fakeqrx {

inline FakeQrxLibrary &F()
{
    return FakeQrxLibrary::get();
}

// Defines a call that is recorded and answers 0 with no other effect. The parameter list comes
// with its parentheses and the arguments follow again by name: select_card(2) records
// "select_card(2)". The ## drops the comma before an empty argument list.
#define FAKEQRX_PLAIN(name, params, ...)                                                            \
    inline int name params                                                                          \
    {                                                                                               \
        F().record(#name, ##__VA_ARGS__);                                                           \
        return 0;                                                                                   \
    }

inline int init_dll()
{
    F().record("init_dll");
    return F().initResult;
}
FAKEQRX_PLAIN(free_dll, ())
inline int get_last_error()
{
    F().record("get_last_error");
    return F().lastError;
}
inline int reset_error(int value)
{
    // Recorded like any other call; the value is then what get_last_error answers until it is
    // changed again.
    F().record("reset_error", value);
    F().lastError = value;
    return 0;
}
inline int count_cards()
{
    F().record("count_cards");
    return F().cardsAssigned;
}
inline int search_cards()
{
    F().record("search_cards");
    return F().cardsFound;
}
inline int assign_card(int index, int card)
{
    // Counts every assignment, whatever the index and card, so count_cards answers one more
    // afterwards.
    F().record("assign_card", index, card);
    ++F().cardsAssigned;
    return 0;
}
inline int remove_card(int card)
{
    F().record("remove_card", card);
    return 0;
}
inline int acquire_card(int card)
{
    F().record("acquire_card", card);
    return F().acquireResult;
}
FAKEQRX_PLAIN(release_card, (int card), card)
FAKEQRX_PLAIN(select_card, (int card), card)
FAKEQRX_PLAIN(set_start_list, (int list), list)
inline int get_input_pointer()
{
    F().record("get_input_pointer");
    return F().inputPointer;
}
inline int execute_list(int list)
{
    F().record("execute_list", list);
    // Only an answer of 0 loads the countdown that read_status uses up; a refused start leaves an
    // earlier countdown as it was.
    const int result = F().executeResult;
    if (result == 0)
        F().runPolls = F().runPollsPerList;
    // A list start waits for the card's worker: rounds of a frame trace are paced by it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return result;
}
FAKEQRX_PLAIN(auto_change, ())
FAKEQRX_PLAIN(start_loop, ())
FAKEQRX_PLAIN(quit_loop, ())
inline int pause_list()
{
    // Sets a flag only: status reads during a pause still use up the countdown of the running
    // list.
    F().record("pause_list");
    F().paused = true;
    return 0;
}
inline int restart_list()
{
    F().record("restart_list");
    F().paused = false;
    return 0;
}
inline int stop_execution()
{
    // Ends the countdown at once, so the next status read no longer reports a running list. The
    // paused flag is not touched.
    F().record("stop_execution");
    F().runPolls = 0;
    return 0;
}
inline int read_status(int *bits)
{
    F().record("read_status");
    // With runPollsPerList at 3, the three reads after a start carry 0x100 and the fourth does
    // not. Time plays no part: a list nobody polls stays running. A paused running list gives
    // 0x110 on top of listBits.
    int b = F().listBits;
    if (F().runPolls > 0) {
        --F().runPolls;
        b |= 0x100;
    }
    if (F().paused)
        b |= 0x10;
    *bits = b;
    // The bits are written even when the scripted result reports a failure.
    return F().readStatusResult;
}
inline int get_status(int *state, int *progress)
{
    // Both outputs are filled from the script whatever statusResult is, and neither follows the
    // list countdown.
    F().record("get_status");
    *state = F().boardState;
    *progress = F().executed;
    return F().statusResult;
}
FAKEQRX_PLAIN(write_io_port_mask, (int value, int mask), value, mask)
inline int read_io_port()
{
    F().record("read_io_port");
    return F().inputWord;
}
FAKEQRX_PLAIN(disable_laser, ())
FAKEQRX_PLAIN(enable_laser, ())
FAKEQRX_PLAIN(set_qswitch_delay, (int delay), delay)
FAKEQRX_PLAIN(set_laser_mode, (int mode, unsigned char red), mode, red)
FAKEQRX_PLAIN(set_laser_control, (unsigned char on), on)
FAKEQRX_PLAIN(home_position, (double x, double y), x, y)
FAKEQRX_PLAIN(goto_xy, (double x, double y), x, y)
FAKEQRX_PLAIN(set_delay_mode, (unsigned char on, int minDelay, int maxDelay, double dist), on, minDelay, maxDelay,
              dist)
FAKEQRX_PLAIN(set_delay_mode_list, (unsigned char on, int minDelay, int maxDelay, double dist), on, minDelay,
              maxDelay, dist)
FAKEQRX_PLAIN(long_delay, (int delay), delay)
FAKEQRX_PLAIN(set_end_of_list, ())
FAKEQRX_PLAIN(write_io_port_mask_list, (int value, int mask), value, mask)
FAKEQRX_PLAIN(write_da_x_list, (int index, int value), index, value)
FAKEQRX_PLAIN(laser_on_list, (int ticks), ticks)
FAKEQRX_PLAIN(set_laser_delays, (int on, int off), on, off)
FAKEQRX_PLAIN(set_laser_pulses, (unsigned period, int length, unsigned short mopa), period, length, mopa)
FAKEQRX_PLAIN(mark_abs, (double x, double y), x, y)
FAKEQRX_PLAIN(jump_abs, (double x, double y), x, y)
FAKEQRX_PLAIN(set_mark_speed, (double speed), speed)
FAKEQRX_PLAIN(set_jump_speed, (double speed), speed)
FAKEQRX_PLAIN(set_scanner_delays, (int end, int corner), end, corner)
FAKEQRX_PLAIN(set_manual_correction_params,
              (double sx, double sy, double bx, double by, double px, double py, double tx, double ty), sx, sy, bx,
              by, px, py, tx, ty)
FAKEQRX_PLAIN(set_scanahead_params,
              (double size, unsigned char flip, unsigned char xInv, unsigned char yInv, double angle, double ox,
               double oy),
              size, flip, xInv, yInv, angle, ox, oy)
FAKEQRX_PLAIN(set_laser_power, (unsigned char power), power)
FAKEQRX_PLAIN(set_axis_move,
              (int axis, double distance, unsigned char reverse, double s1, double s2, unsigned short accel), axis,
              distance, reverse, s1, s2, accel)
inline int get_axis_status(int *bits, int *p0, int *p1)
{
    // Only the bits can be scripted; both positions read 0, and set_axis_move changes neither, so
    // a test of a moving axis has to clear the bit itself.
    F().record("get_axis_status");
    *bits = F().axisBits;
    *p0 = *p1 = 0;
    return 0;
}

#undef FAKEQRX_PLAIN

} // namespace fakeqrx

// Inline because the header defines it outside the class and several sources may include it.
inline void FakeQrxLibrary::fill(QrxApi &api)
{
    // Clears what the table held before, so an entry missing from the list below does not keep an
    // earlier pointer.
    api = QrxApi();
// The macro carries its own semicolon, so entries follow one another without separators. A fake
// whose signature differs from the table's entry fails to compile here, and a new fake is reached
// through the table only once it is listed.
#define FAKEQRX_SET(name) api.name = &fakeqrx::name;
    FAKEQRX_SET(init_dll) FAKEQRX_SET(free_dll) FAKEQRX_SET(get_last_error) FAKEQRX_SET(reset_error)
    FAKEQRX_SET(count_cards) FAKEQRX_SET(search_cards)
    FAKEQRX_SET(assign_card) FAKEQRX_SET(remove_card) FAKEQRX_SET(acquire_card) FAKEQRX_SET(release_card)
    FAKEQRX_SET(select_card) FAKEQRX_SET(set_start_list) FAKEQRX_SET(get_input_pointer)
    FAKEQRX_SET(execute_list) FAKEQRX_SET(auto_change) FAKEQRX_SET(start_loop) FAKEQRX_SET(quit_loop)
    FAKEQRX_SET(pause_list) FAKEQRX_SET(restart_list) FAKEQRX_SET(stop_execution) FAKEQRX_SET(read_status)
    FAKEQRX_SET(get_status) FAKEQRX_SET(write_io_port_mask) FAKEQRX_SET(read_io_port)
    FAKEQRX_SET(disable_laser) FAKEQRX_SET(enable_laser) FAKEQRX_SET(set_qswitch_delay)
    FAKEQRX_SET(set_laser_mode) FAKEQRX_SET(set_laser_control) FAKEQRX_SET(home_position)
    FAKEQRX_SET(goto_xy) FAKEQRX_SET(set_delay_mode) FAKEQRX_SET(set_delay_mode_list) FAKEQRX_SET(long_delay)
    FAKEQRX_SET(set_end_of_list)
    FAKEQRX_SET(write_io_port_mask_list) FAKEQRX_SET(write_da_x_list) FAKEQRX_SET(laser_on_list)
    FAKEQRX_SET(set_laser_delays) FAKEQRX_SET(set_laser_pulses) FAKEQRX_SET(mark_abs) FAKEQRX_SET(jump_abs)
    FAKEQRX_SET(set_mark_speed) FAKEQRX_SET(set_jump_speed) FAKEQRX_SET(set_scanner_delays)
    FAKEQRX_SET(set_manual_correction_params) FAKEQRX_SET(set_scanahead_params) FAKEQRX_SET(set_laser_power)
    FAKEQRX_SET(set_axis_move) FAKEQRX_SET(get_axis_status)
#undef FAKEQRX_SET
}
