/*
 * Plays one input buffer as the controller side of a G-code link and pushes it through the reply
 * handling of three dialects. ReplayConnection serves the bytes to the GRBL thread twice, once for
 * the idle poll and, after a rewind, once for the stream accounting. The same bytes are then split
 * at newlines and handed straight to the parsers. The settings readers come last because they work
 * on what the threads gathered from those lines.
 */
#include "Connection.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "Protocol_GCode_Thread_Smoothie.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"
#include "Protocol_Smoothie.h"

#include <QList>
#include <QMap>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

// Hands out the fuzz input as controller bytes, line by line; writes go nowhere.
class ReplayConnection : public Connection
{
public:
    explicit ReplayConnection(const QByteArray &bytes) : data(bytes) {}
    int Kind() const override { return 3; }
    bool IsOpen() override { return true; }
    bool Open(int) override { return true; }
    void OpenPort() override {}
    void Close() override {}
    int Write(const char *, int length) override { return length; }
    bool Read(QByteArray &buffer) override
    {
        // Appends to the caller's buffer and hands over the whole rest at once, so the next call
        // returns false until rewind().
        buffer += data.mid(pos);
        const bool any = pos < data.size();
        pos = data.size();
        return any;
    }
    bool ReadLine(QByteArray &line) override
    {
        line.clear();
        int end = pos;
        while (end < data.size() && data.at(end) != '\r' && data.at(end) != '\n')
            ++end;
        // An unterminated tail is held back: pos stays put and line is left empty.
        if (end >= data.size())
            return false;
        // The whole run of line ends goes with the line: "ok\r\n\r\nok\n" gives "ok\r\n\r\n" and
        // then "ok\n".
        while (end < data.size() && (data.at(end) == '\r' || data.at(end) == '\n'))
            ++end;
        line = data.mid(pos, end - pos);
        pos = end;
        return true;
    }
    void rewind() { pos = 0; }

private:
    QByteArray data;
    int pos = 0;
};

class Discard : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override {}
};

} // namespace

// Controller replies through every dialect's line handler, status parser, the idle poll and the
// stream's reply accounting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Declared before the protocols and threads that keep its address, so it is destroyed after
    // them; the same goes for sink.
    ReplayConnection connection(bytes);
    Discard sink;

    Protocol_GRBL grbl;
    grbl.msgCallback = &sink;
    grbl.connection = &connection;
    Protocol_GCode_Thread_Grbl grblThread(&grbl);
    grblThread.connection = &connection;
    grblThread.state = Protocol_GCode_Thread::Ready;
    grblThread.collectReplies = true;
    if (!bytes.isEmpty())
        grblThread.PollReplies();

    connection.rewind();
    QList<int> lengths{20, 30, 40};
    // Matches the sum of the pending lengths, 20 + 30 + 40.
    int inFlight = 90;
    int replyCount = 0;
    int okCount = 0;
    QByteArray line;
    grblThread.ReadStreamReplies(line, lengths, inFlight, replyCount, okCount);

    Protocol_Marlin marlin;
    marlin.msgCallback = &sink;
    Protocol_GCode_Thread_Marlin marlinThread(&marlin);
    Protocol_Smoothie smoothie;
    Protocol_GCode_Thread_Smoothie smoothieThread(&smoothie);
    // Unlike ReadLine, split also yields empty lines and an unterminated tail, and leaves any '\r'
    // in place.
    for (QByteArray l : bytes.split('\n')) {
        marlinThread.ParseStatusReport(l);
        smoothieThread.ParseStatusReport(l);
        grblThread.ParseStatusReport(l);
        marlinThread.HandleLine(l, true);
        QByteArray settingLine = "$" + l; // "$n=" settings lines of a "$$" report
        grblThread.HandleLine(settingLine, false);
    }
    // The reported settings as the settings dialog gets them, and the input as an M503 report.
    QMap<int, QVariant> values;
    Protocol_GRBL::SettingsValues(grblThread.GrblSettings(), values);
    Protocol_Marlin::ParseSettingsReport(bytes, values);
    Protocol_Marlin::ParseSettingsReport(marlinThread.CollectedReplies(), values);
    return 0;
}
